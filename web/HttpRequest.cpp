/*
 * Creates and frees the record of one request and holds the process-wide live count, host check
 * and reply cap, kept as atomics so that worker threads can read them while another thread sets
 * them.
 */
#include "web/HttpRequest.h"

#include <cstring>

namespace {
std::atomic<int32_t> gLiveRequests{0};
std::atomic<THttpHostCheck> gHostCheck{nullptr};
std::atomic<uint32_t> gReplyCap{kHttpDefaultReplyCap};
}  // namespace

HttpRequest::HttpRequest()
    : url(nullptr),
      outputFile(nullptr),
      body(nullptr),
      session(nullptr),
      request(nullptr),
      received(0),
      capacity(0),
      flags(0),
      reply(nullptr),
      release(false),
      post(false),
      status(kHttpRunning),
      ownerFrees(false) {
    gLiveRequests.fetch_add(1);
}

HttpRequest::~HttpRequest() {
    delete[] url;
    delete[] outputFile;
    delete[] body;
    delete[] reply;
    gLiveRequests.fetch_sub(1);
}

char* CopyHttpText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    // The extra byte carries the terminating NUL; the copy is freed with delete[], as the
    // destructor does.
    std::memcpy(copy, text, length + 1);
    return copy;
}

int32_t GetLiveHttpRequestCount() { return gLiveRequests.load(); }

void SetHttpHostCheck(THttpHostCheck check) { gHostCheck.store(check); }

bool IsHttpHostAllowed(const char* host) {
    // Loaded once, so a check cleared by another thread cannot turn null between the test and the
    // call.
    THttpHostCheck check = gHostCheck.load();
    return check == nullptr || check(host ? host : "");
}

void SetHttpReplyCap(uint32_t bytes) { gReplyCap.store(bytes ? bytes : kHttpDefaultReplyCap); }

uint32_t GetHttpReplyCap() { return gReplyCap.load(); }
