/*
 * Builds a GET or POST request from an address and encoded parameters, then hands it to a worker
 * thread as a separate record. Begin resets the texts, AddParam extends the address or the body,
 * and Send copies them into the record and starts the worker. From then on the two sides meet only
 * in the record: the worker publishes a status, which GetStatus and GetData read, and Release
 * gives the record up. If no thread could start, this object deletes the record itself.
 */
#include "web/TSimpleHttp.h"

#include "web/HttpRequest.h"

namespace {
// Characters of text that form encoding replaces; control and high bytes are
// replaced as well (see UrlEncode).
const char kReservedCharacters[] = " \"#$%&+,/:;<=>?@[\\]^`{|}";
const char kHexDigits[] = "0123456789ABCDEF";

bool MustEncode(unsigned char c) {
    if (c < 0x20 || c >= 0x7F) return true;
    for (const char* p = kReservedCharacters; *p; ++p) {
        if (static_cast<unsigned char>(*p) == c) return true;
    }
    return false;
}
}  // namespace

// Works in two passes, one to measure and one to write. For "a b&" the first counts 1+3+1+3 = 8
// and the second produces "a%20b%26".
str UrlEncode(const char* text) {
    str out;
    if (text == nullptr) return out;
    // The encoded length first, so the chunks below append without regrowing.
    int64_t encoded = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        encoded += MustEncode(*p) ? 3 : 1;
    if (encoded == 0) return out;
    if (encoded < INT32_MAX) out.Reserve(static_cast<int32_t>(encoded + 1));
    char buffer[256];
    int32_t used = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // One byte can need three places, so the 256-byte buffer is flushed once used passes 252;
        // starting at 252, a triple still ends at 255.
        if (used > static_cast<int32_t>(sizeof(buffer)) - 4) {
            out += str(buffer, used);
            used = 0;
        }
        if (MustEncode(*p)) {
            buffer[used++] = '%';
            // High half first: "/" is 0x2F and gives "2", then "F".
            buffer[used++] = kHexDigits[*p >> 4];
            buffer[used++] = kHexDigits[*p & 0x0F];
        } else {
            buffer[used++] = static_cast<char>(*p);
        }
    }
    if (used) out += str(buffer, used);
    return out;
}

TSimpleHttp::TSimpleHttp() : mFirstParam(true), mPost(false), mRequest(nullptr) {}

TSimpleHttp::~TSimpleHttp() { Release(); }

// After the store the worker may delete the record at any moment, so it must not be touched again;
// hence the pointer is dropped at once.
void TSimpleHttp::Release() {
    if (mRequest == nullptr) return;
    if (mRequest->ownerFrees) {
        delete mRequest;
    } else {
        // The worker frees the record from here on.
        mRequest->release.store(true, std::memory_order_release);
    }
    mRequest = nullptr;
}

void TSimpleHttp::Begin(const char* url, bool post, const char* outputFile) {
    OpenHttpSession();
    mUrl = url ? url : "";
    mOutputFile = outputFile ? outputFile : "";
    mBody = "";
    mFirstParam = true;
    mPost = post;
    Release();
}

void TSimpleHttp::AddParam(const char* name, const char* value) {
    // Only the value is encoded; the name goes in as given, so it must already be fit for a query.
    str pair = str(name ? name : "") + "=" + UrlEncode(value);
    if (mPost) {
        if (!mFirstParam) mBody += "&";
        mBody += pair;
    } else {
        // An address that already has a query gets its first parameter
        // after "&".
        const bool startsQuery = mFirstParam && mUrl.FindChar('?', 0, 0) < 0;
        mUrl += startsQuery ? "?" : "&";
        mUrl += pair;
    }
    mFirstParam = false;
}

void TSimpleHttp::AddParam(const char* name, int32_t value) {
    AddParam(name, str::Format("%d", value).CStr());
}

HttpRequest* TSimpleHttp::Send(uint32_t flags) {
    Release();
    HttpRequest* record = new HttpRequest();
    // The record needs its own texts: a released worker may still be reading them while Begin
    // rewrites the members.
    record->url = CopyHttpText(mUrl.CStr());
    record->outputFile = CopyHttpText(mOutputFile.CStr());
    record->body = CopyHttpText(mBody.CStr());
    record->post = mPost;
    record->flags = flags;
    record->session = OpenHttpSession();
    mRequest = record;
    // All fields must be set before this call, as the worker may read them immediately. On failure
    // no worker exists to free the record, so Release has to.
    if (!StartHttpRequestThread(record)) {
        record->ownerFrees = true;
        record->status.store(kHttpFailed, std::memory_order_release);
    }
    return record;
}

int32_t TSimpleHttp::GetStatus() const {
    if (mRequest == nullptr) return kHttpFailed;
    return mRequest->status.load(std::memory_order_acquire);
}

const char* TSimpleHttp::GetData() const {
    if (mRequest == nullptr) return nullptr;
    // The acquire load pairs with the worker's release store: once done is seen, the complete
    // reply is visible too. The pointer should not be kept past the next Begin or Send, which give
    // the record up.
    if (mRequest->status.load(std::memory_order_acquire) != kHttpDone) return nullptr;
    // A reply written to an output file leaves no buffer, so a finished request of that kind
    // yields "".
    return mRequest->reply ? mRequest->reply : "";
}
