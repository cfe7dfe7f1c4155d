// A small HTTP server for the web tests: listens on 127.0.0.1 only, on a port
// the system picks, answers one connection at a time from a reply plan and
// records every request. Every wait is bounded; the server stops with its
// object.
#ifndef VELM_TESTS_WEB_WIN32_LOOPBACKHTTPSERVER_H
#define VELM_TESTS_WEB_WIN32_LOOPBACKHTTPSERVER_H

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Accepts connections on a thread of its own, reads one request, records it, asks the handler for
// a reply plan and sends that plan, before it takes the next connection. The handler runs on that
// thread, so whatever it captures by reference must outlive the server and must not be changed
// while a request is under way. Recorded requests are shared with the test through a lock and
// handed out as copies. Destroying the server raises a stop flag that the waiting loops check,
// then joins the thread.
struct TRecordedRequest {
    std::string requestLine;  // "GET /path?x HTTP/1.1"
    std::string headers;      // the header lines, as received
    std::string body;
};

struct TReplyPlan {
    std::string bytes;        // everything sent: status line, headers, body
    size_t sendAtMost = std::string::npos;  // then close (a cut-off reply)
    int trickleDelayMs = 0;   // > 0: one byte per delay from trickleFrom on
    size_t trickleFrom = 0;
};

// Builds a complete reply. Without the length header, the closing of the connection is the
// client's sole sign that the body has ended.
inline std::string HttpReply(int code, const std::string& body, bool withLength = true,
                             const char* reason = "OK") {
    std::string head = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n";
    head += "Content-Type: text/plain\r\nConnection: close\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

class LoopbackHttpServer {
public:
    typedef std::function<TReplyPlan(const TRecordedRequest&)> THandler;

    explicit LoopbackHttpServer(THandler handler) : mHandler(handler) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        mListener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname can report the choice once bind
        // has run.
        address.sin_port = 0;
        bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        // The socket listens before the constructor returns, so a client may connect at once even
        // if the thread has not yet reached accept.
        listen(mListener, 8);
        // Started last, when the port is known and all members exist, including those declared
        // after mThread.
        mThread = std::thread([this] { Serve(); });
    }

    // The thread must be joined before the listener is closed, since it may still be waiting on
    // that socket. WSACleanup balances the WSAStartup of the constructor.
    ~LoopbackHttpServer() {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        closesocket(mListener);
        WSACleanup();
    }

    int Port() const { return mPort; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(mPort); }

    std::vector<TRecordedRequest> Requests() {
        std::lock_guard<std::mutex> lock(mLock);
        return mRequests;
    }

    // A port on which nothing listens (bound once, then closed).
    static int ClosedPort() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        // The port must be read while the socket is still open; closing it is what leaves the port
        // without a listener.
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        closesocket(s);
        WSACleanup();
        return ntohs(address.sin_port);
    }

private:
    // Waits at most ms for the socket to become readable.
    static bool Readable(SOCKET s, int ms) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval wait = {ms / 1000, (ms % 1000) * 1000};
        return select(0, &set, nullptr, nullptr, &wait) > 0;
    }

    void Serve() {
        while (!mStop) {
            // The short wait lets the loop notice mStop within about 50 ms when no client comes.
            if (!Readable(mListener, 50)) continue;
            SOCKET client = accept(mListener, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            HandleClient(client);
            closesocket(client);
        }
    }

    // May return at any stage without closing the socket, because Serve closes it afterwards.
    void HandleClient(SOCKET client) {
        std::string data;
        size_t headerEnd = std::string::npos;
        char buffer[4096];
        // Bounded: 5 s of silence ends the wait.
        while (headerEnd == std::string::npos && !mStop && Readable(client, 5000)) {
            int got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) return;
            data.append(buffer, got);
            // Not HTTP (a TLS hello, say): nothing to answer.
            if (data[0] < 'A' || data[0] > 'Z') return;
            // The whole text is searched after each read, since the blank line may be split
            // between two of them.
            headerEnd = data.find("\r\n\r\n");
        }
        if (headerEnd == std::string::npos) return;
        TRecordedRequest request;
        size_t lineEnd = data.find("\r\n");
        request.requestLine = data.substr(0, lineEnd);
        // For "GET /x HTTP/1.1", CR LF, "Host: a" and the blank line, lineEnd is 15 and headerEnd
        // 24, so 24 - 15 - 2 = 7 characters are taken: "Host: a".
        request.headers = data.substr(lineEnd + 2, headerEnd - lineEnd - 2);
        size_t bodyLength = 0;
        std::string lower = request.headers;
        // Header names are case-insensitive, so the search uses a lower-case copy and the recorded
        // headers keep their spelling.
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        size_t at = lower.find("content-length:");
        // 15 is the length of "content-length:"; stoul skips the space after it and stops at the
        // line end.
        if (at != std::string::npos) bodyLength = std::stoul(lower.substr(at + 15));
        // Part of the body may have arrived with the headers; the loop reads what is still
        // missing.
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < bodyLength && !mStop && Readable(client, 5000)) {
            int got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            request.body.append(buffer, got);
        }
        {
            // Recorded before any reply is sent, so a client that has its reply can count on
            // finding its request in Requests(). The lock is released before the handler runs.
            std::lock_guard<std::mutex> lock(mLock);
            mRequests.push_back(request);
        }
        TReplyPlan plan = mHandler(request);
        size_t total = plan.bytes.size() < plan.sendAtMost ? plan.bytes.size() : plan.sendAtMost;
        if (plan.trickleDelayMs > 0) {
            // Everything before trickleFrom goes out in one piece, clamped to total; the rest
            // follows byte by byte.
            size_t head = plan.trickleFrom < total ? plan.trickleFrom : total;
            if (head > 0 && send(client, plan.bytes.data(), static_cast<int>(head), 0) != static_cast<int>(head)) {
                return;
            }
            for (size_t i = head; i < total && !mStop; ++i) {
                if (send(client, plan.bytes.data() + i, 1, 0) != 1) return;
                Sleep(plan.trickleDelayMs);
            }
        } else {
            size_t sent = 0;
            while (sent < total) {
                int n = send(client, plan.bytes.data() + sent, static_cast<int>(total - sent), 0);
                if (n <= 0) return;
                // send may accept less than it was offered, so the loop goes on from what was
                // taken.
                sent += n;
            }
        }
        // Ends the sending side alone. Closing at once with unread input could reset the
        // connection and cost the client the end of the reply.
        shutdown(client, SD_SEND);
        // Let the client read to the end before the socket goes.
        while (!mStop && Readable(client, 2000)) {
            if (recv(client, buffer, sizeof(buffer), 0) <= 0) break;
        }
    }

    THandler mHandler;
    SOCKET mListener;
    int mPort = 0;
    // Atomic because the destroying thread writes it while the server thread reads it.
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mLock;
    std::vector<TRecordedRequest> mRequests;
};

#endif  // VELM_TESTS_WEB_WIN32_LOOPBACKHTTPSERVER_H
