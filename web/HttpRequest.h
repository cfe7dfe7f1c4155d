// HttpRequest: the record that one HTTP worker thread runs, and the worker's
// platform entry points and test seams.
//
// Ownership: the worker owns the record. The owner (TSimpleHttp) reads the
// status (acquire) and, after status 1, the reply; when it no longer needs the
// record it sets release (release ordering) and never touches it again. The
// worker writes the reply and received before it publishes the status
// (release) and writes nothing to them afterwards; once release is set it
// frees the record itself.
#ifndef VELM_WEB_HTTPREQUEST_H
#define VELM_WEB_HTTPREQUEST_H

#include <atomic>
#include <cstdint>

// Request status.
enum THttpStatus {
    kHttpRunning = 0,
    kHttpDone = 1,
    kHttpFailed = 2,
    kHttpFileFailed = 3  // the output file could not be opened; nothing was read
};

// Flags of TSimpleHttp::Send: bit 0 keeps the reply out of the system's cache
// on the plain-GET route.
const uint32_t kHttpNoCache = 1;

// The largest reply kept in memory or written to a file; a longer one fails.
const uint32_t kHttpDefaultReplyCap = 16u * 1024u * 1024u;
// Bytes asked for per read.
const uint32_t kHttpReadPiece = 32768;

struct HttpRequest {
    HttpRequest();
    ~HttpRequest();  // frees the texts and the reply
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    char* url;         // heap copy, with the GET parameters
    char* outputFile;  // heap copy; empty: keep the reply in memory
    char* body;        // heap copy of the POST body
    void* session;     // the shared session at Send time (replaced if reopened)
    void* request;     // the open request, while the worker uses it
    uint32_t received;
    uint32_t capacity;
    uint32_t flags;
    char* reply;       // NUL-terminated reply when kept in memory
    std::atomic<bool> release;
    bool post;
    std::atomic<int32_t> status;
    bool ownerFrees;   // no worker runs it: the owner frees it at release
};

// Heap copy of a text (null reads as "").
char* CopyHttpText(const char* text);

// --- platform: defined by the Windows half (elsewhere requests fail) ---------
// The shared session, opened when there is none.
void* OpenHttpSession();
// Starts the worker thread on the record; the worker owns it from here on.
// false: no worker could be started and the caller keeps the record.
bool StartHttpRequestThread(HttpRequest* record);

// --- seams -------------------------------------------------------------------
// Records alive (made and not yet freed by their worker).
int32_t GetLiveHttpRequestCount();
// Checked on the host name of every address before connecting; false fails
// the request (status 2). null: every host passes. Tests allow only
// 127.0.0.1, so no test request can leave the machine.
typedef bool (*THttpHostCheck)(const char* host);
void SetHttpHostCheck(THttpHostCheck check);
bool IsHttpHostAllowed(const char* host);
// The reply cap (0 restores kHttpDefaultReplyCap).
void SetHttpReplyCap(uint32_t bytes);
uint32_t GetHttpReplyCap();
// Closes the shared session behind the requests' back, as when the system
// drops it: the next connection attempt meets an invalid handle.
void CloseHttpSessionForTest();

#endif  // VELM_WEB_HTTPREQUEST_H
