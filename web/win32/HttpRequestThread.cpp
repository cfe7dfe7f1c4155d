// The HTTP worker over WinINet and the process-wide session it shares.
#include <windows.h>
#include <wininet.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/files/TFile.h"
#include "framework/core/TraceLog.h"
#include "web/HttpRequest.h"

namespace {
const char kUserAgent[] = "qvlib";
const char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded";
// These flags apply to requests opened by ConnectRoute; AddressRoute builds its own from the
// record.
const DWORD kSecureFlags =
    INTERNET_FLAG_DONT_CACHE | INTERNET_FLAG_SECURE | INTERNET_FLAG_PRAGMA_NOCACHE;
const DWORD kPostFlags = INTERNET_FLAG_DONT_CACHE | INTERNET_FLAG_PRAGMA_NOCACHE;
// Pause between availability checks, and between checks of the release flag
// once the request has ended.
const DWORD kReadLoopSleep = 1;
const DWORD kReleaseWaitSleep = 100;

// The shared session. Read without the lock; replaced only under it.
std::atomic<HINTERNET> gSession{nullptr};
// Set when the session was closed behind the requests' back (tests): the
// replacement must not close it a second time.
bool gSessionClosed = false;
// Guards replacement of gSession and every access to gSessionClosed.
std::mutex gSessionLock;

// The shared session is no longer valid: Windows reports a dropped handle as
// ERROR_INVALID_HANDLE; some WinINet versions report a stale handle as not a
// session handle at all.
bool IsSessionGone(DWORD error) {
    return error == ERROR_INVALID_HANDLE || error == ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
}

// PRECONFIG takes the proxy settings configured in Windows. The result may be null;
// OpenHttpSession then tries again at its next call.
HINTERNET NewSession() {
    return InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

// The session a worker found invalid is replaced, once: a worker that comes
// second takes the replacement another one made.
HINTERNET ReplaceSession(HINTERNET stale) {
    std::lock_guard<std::mutex> lock(gSessionLock);
    HINTERNET current = gSession.load();
    // A handle other than the stale one means another worker has already replaced it. Closing it
    // here would break the requests now running on it.
    if (current != nullptr && current != stale) return current;
    if (current != nullptr && !gSessionClosed) InternetCloseHandle(current);
    gSessionClosed = false;
    HINTERNET fresh = NewSession();
    gSession.store(fresh);
    return fresh;
}

// The address as ConnectRoute needs it: the host and port for the connection, the rest as the
// object to request. The host is also what the allow check sees.
struct TAddressParts {
    std::string host;
    std::string pathAndQuery;
    INTERNET_PORT port = 0;
};

// Buffers as long as the address itself: any part of an address fits.
bool CrackAddress(const char* url, TAddressParts* parts) {
    // The upper bound keeps length + 1 within a DWORD.
    const size_t length = std::strlen(url);
    if (length == 0 || length >= 0x7FFFFFFF) return false;
    const DWORD size = static_cast<DWORD>(length + 1);
    std::vector<char> host(size), path(size), extra(size);
    URL_COMPONENTSA components;
    std::memset(&components, 0, sizeof(components));
    components.dwStructSize = sizeof(components);
    components.lpszHostName = host.data();
    // Each length is the buffer size on entry and the number of characters, without the NUL, on
    // return; the assignments below rely on the latter.
    components.dwHostNameLength = size;
    components.lpszUrlPath = path.data();
    components.dwUrlPathLength = size;
    components.lpszExtraInfo = extra.data();
    components.dwExtraInfoLength = size;
    if (!InternetCrackUrlA(url, 0, 0, &components)) return false;
    parts->host.assign(host.data(), components.dwHostNameLength);
    parts->pathAndQuery.assign(path.data(), components.dwUrlPathLength);
    parts->pathAndQuery.append(extra.data(), components.dwExtraInfoLength);
    parts->port = components.nPort;
    return !parts->host.empty();
}

// Where the reply goes: a growing NUL-terminated buffer or a file.
class TReplySink {
public:
    // Borrows the record, which must outlive the sink, but owns the file; the destructor closes it
    // if an exception cuts the request short.
    explicit TReplySink(HttpRequest* record) : mRecord(record), mFile(nullptr) {}
    ~TReplySink() { CloseFile(); }

    // false: the output file cannot be opened.
    bool Open() {
        // An empty name selects memory. The pointer itself must not be null.
        if (mRecord->outputFile[0] != '\0') {
            mFile = FileOpen(mRecord->outputFile, kFileWriteBinary);
            return mFile != nullptr;
        }
        // Starting with a terminated empty buffer makes a reply without a body a valid "" and
        // gives Append a NUL to carry along.
        mRecord->reply = new char[1];
        mRecord->reply[0] = '\0';
        mRecord->capacity = 1;
        return true;
    }

    // false: over the cap, out of memory or a failed write.
    bool Append(const char* data, uint32_t count) {
        // Summed in 64 bits so that a large count cannot wrap round and slip under the cap.
        const uint64_t total = static_cast<uint64_t>(mRecord->received) + count;
        if (total > GetHttpReplyCap()) return false;
        if (mFile != nullptr) {
            if (FileWrite(mFile, data, static_cast<int32_t>(count)) != static_cast<int32_t>(count)) {
                return false;
            }
        } else {
            // The extra byte is for the NUL. Doubling keeps the copying low: from capacity 1, a
            // first piece of 1000 bytes needs 1001 and gets 1024.
            if (total + 1 > mRecord->capacity) {
                uint64_t capacity = mRecord->capacity ? mRecord->capacity : 1;
                while (capacity < total + 1) capacity *= 2;
                if (capacity > 0xFFFFFFFFull) return false;
                // Without an exception a failed allocation simply returns false, and the record
                // still holds its old, intact buffer.
                char* grown = new (std::nothrow) char[static_cast<size_t>(capacity)];
                if (grown == nullptr) return false;
                std::memcpy(grown, mRecord->reply, mRecord->received + 1);
                delete[] mRecord->reply;
                mRecord->reply = grown;
                mRecord->capacity = static_cast<uint32_t>(capacity);
            }
            std::memcpy(mRecord->reply + mRecord->received, data, count);
            mRecord->reply[total] = '\0';
        }
        // Advanced only after the bytes are stored, and for files as well, because RunRequest
        // compares it with the announced length.
        mRecord->received = static_cast<uint32_t>(total);
        return true;
    }

    void CloseFile() {
        if (mFile != nullptr) FileClose(mFile);
        mFile = nullptr;
    }

private:
    HttpRequest* mRecord;
    TFile* mFile;
};

// The Content-Length header, when the reply has one.
bool QueryContentLength(HINTERNET request, uint32_t* length) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The NUMBER flag asks for a binary DWORD instead of header text. The query fails when the
    // reply announces no length, as with chunked transfer.
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &size,
                        nullptr)) {
        return false;
    }
    *length = value;
    return true;
}

// Used for HTTPS and for every POST. A dead session is replaced and the connection tried once
// more. The connection is handed back even when opening or sending the request fails, so the
// caller must close it in either case.
HINTERNET ConnectRoute(HttpRequest* record, const TAddressParts& parts, bool secure,
                       HINTERNET* connection) {
    HINTERNET session = static_cast<HINTERNET>(record->session);
    *connection = InternetConnectA(session, parts.host.c_str(), parts.port, nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, 0);
    if (*connection == nullptr && IsSessionGone(GetLastError())) {
        session = ReplaceSession(session);
        // Stored back so the record names the session really in use.
        record->session = session;
        *connection = InternetConnectA(session, parts.host.c_str(), parts.port, nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0);
    }
    if (*connection == nullptr) {
        // The address and parameters stay out of the log: they carry passwords.
        const int error = static_cast<int>(GetLastError());
        if (secure) {
            TraceLog("Error creating connection (HTTPS) %d", error);
        } else {
            // A plain GET goes through AddressRoute, so an insecure request that arrives here is a
            // POST.
            TraceLog("Error creating connection (POST) %d", error);
        }
        return nullptr;
    }
    const char* verb = record->post ? "POST" : "GET";
    HINTERNET request = HttpOpenRequestA(*connection, verb, parts.pathAndQuery.c_str(), nullptr,
                                         nullptr, nullptr, secure ? kSecureFlags : kPostFlags, 0);
    if (request == nullptr) return nullptr;
    if (record->post) {
        // A length of -1 tells WinINet to measure the NUL-terminated header itself.
        HttpAddRequestHeadersA(request, kFormContentType, static_cast<DWORD>(-1),
                               HTTP_ADDREQ_FLAG_ADD);
    }
    BOOL sent = record->post ? HttpSendRequestA(request, nullptr, 0, record->body,
                                                static_cast<DWORD>(std::strlen(record->body)))
                             : HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    if (!sent) {
        InternetCloseHandle(request);
        return nullptr;
    }
    return request;
}

// Used for plain GET requests: InternetOpenUrlA connects and sends in one call, so there is no
// separate connection handle for the caller to close. It has the same single retry on a dead
// session.
HINTERNET AddressRoute(HttpRequest* record) {
    const DWORD flags = (record->flags & kHttpNoCache) ? INTERNET_FLAG_DONT_CACHE : 0;
    HINTERNET session = static_cast<HINTERNET>(record->session);
    HINTERNET request = InternetOpenUrlA(session, record->url, nullptr, 0, flags, 0);
    if (request == nullptr && IsSessionGone(GetLastError())) {
        session = ReplaceSession(session);
        record->session = session;
        request = InternetOpenUrlA(session, record->url, nullptr, 0, flags, 0);
    }
    if (request == nullptr) {
        TraceLog("Error creating connection (InternetOpenUrl) %d", static_cast<int>(GetLastError()));
    }
    return request;
}

// Runs the request; the result is the status to publish.
int32_t RunRequest(HttpRequest* record) {
    const bool secure = StartsWith(record->url, "https:");
    TAddressParts parts;
    if (!CrackAddress(record->url, &parts)) return kHttpFailed;
    // Checked before either route is chosen, so a refused host is never contacted.
    if (!IsHttpHostAllowed(parts.host.c_str())) return kHttpFailed;

    HINTERNET connection = nullptr;
    HINTERNET request = (secure || record->post) ? ConnectRoute(record, parts, secure, &connection)
                                                 : AddressRoute(record);
    record->request = request;
    int32_t status = kHttpFailed;
    if (request != nullptr) {
        TReplySink sink(record);
        uint32_t expected = 0;
        // Without an announced length a shortened reply cannot be told from a complete one, and
        // the end of data counts as done.
        const bool hasLength = QueryContentLength(request, &expected);
        if (!sink.Open()) {
            // Refuses an oversized reply before reading any of it; Append still enforces the cap
            // when the header is absent or too small.
            status = kHttpFileFailed;
        } else if (hasLength && expected > GetHttpReplyCap()) {
            status = kHttpFailed;
        } else {
            std::vector<char> piece(kHttpReadPiece);
            bool done = false;
            status = kHttpRunning;
            // The release flag is looked at once per turn, so an abandoned download stops after
            // the data already reported as available.
            while (!done && !record->release.load(std::memory_order_acquire)) {
                ::Sleep(kReadLoopSleep);
                DWORD available = 0;
                if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
                    status = kHttpFailed;
                    break;
                }
                if (available == 0) {
                    // The end: a reply cut short of its announced length failed.
                    status = (hasLength && record->received < expected) ? kHttpFailed : kHttpDone;
                    break;
                }
                // Reads what was reported in pieces no larger than the buffer, subtracting what
                // really arrived, since a read may return less than asked.
                while (available > 0) {
                    DWORD want = available < kHttpReadPiece ? available : kHttpReadPiece;
                    DWORD got = 0;
                    if (!InternetReadFile(request, piece.data(), want, &got) ||
                        !sink.Append(piece.data(), got)) {
                        status = kHttpFailed;
                        // The break leaves only the inner loop; done is what ends the outer one.
                        done = true;
                        break;
                    }
                    if (got == 0) break;  // the reply ended early; the next turn sees it
                    available -= got;
                }
            }
            if (status == kHttpRunning) status = kHttpFailed;  // released before the end
        }
        // Must happen before the thread publishes the status: an owner who sees the request done
        // may open the output file straight away.
        sink.CloseFile();
        InternetCloseHandle(request);
        record->request = nullptr;
    }
    // The connection is the parent of the request handle, so it is closed after it.
    if (connection != nullptr) InternetCloseHandle(connection);
    return status;
}

// The worker owns the record until its end: it runs the request, publishes the result, then waits
// until the owner lets go.
DWORD WINAPI HttpRequestThread(LPVOID parameter) {
    HttpRequest* record = static_cast<HttpRequest*>(parameter);
    int32_t status = kHttpFailed;
    // An exception, such as a failed vector allocation, must not leave the thread function; it
    // becomes an ordinary failed status.
    try {
        status = RunRequest(record);
    } catch (...) {
        status = kHttpFailed;
    }
    // Stored last with release order, so that whoever reads this status also sees the reply and
    // its length.
    record->status.store(status, std::memory_order_release);
    while (!record->release.load(std::memory_order_acquire)) ::Sleep(kReleaseWaitSleep);
    // Reached only after the owner's release, when nobody else uses the record; the wait can delay
    // this by about 100 ms.
    delete record;
    return 0;
}
}  // namespace

// The session is created on first use. The first look takes no lock; the second, under it, keeps
// two threads from each creating one.
void* OpenHttpSession() {
    HINTERNET session = gSession.load();
    if (session != nullptr) return session;
    std::lock_guard<std::mutex> lock(gSessionLock);
    session = gSession.load();
    if (session == nullptr) {
        session = NewSession();
        gSession.store(session);
    }
    return session;
}

// False means no thread took the record, so it remains the caller's to free.
bool StartHttpRequestThread(HttpRequest* record) {
    HANDLE thread = CreateThread(nullptr, 0, HttpRequestThread, record, 0, nullptr);
    if (thread == nullptr) return false;
    // Closing the handle does not stop the thread. Nobody joins it; it ends by itself once the
    // record is released.
    CloseHandle(thread);
    return true;
}

// The dead handle stays in gSession on purpose, so the next request fails on it and goes through
// ReplaceSession. The flag also makes a repeated call harmless.
void CloseHttpSessionForTest() {
    std::lock_guard<std::mutex> lock(gSessionLock);
    HINTERNET session = gSession.load();
    if (session == nullptr || gSessionClosed) return;
    InternetCloseHandle(session);
    gSessionClosed = true;
}
