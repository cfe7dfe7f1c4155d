// TSimpleHttp: one HTTP or HTTPS request at a time, built from an address and
// form-encoded parameters and run on a short-lived worker thread (see
// HttpRequest.h). Nothing here waits on the network: every call returns at
// once, and the owner polls GetStatus and takes GetData. Main thread only.
#ifndef VELM_WEB_TSIMPLEHTTP_H
#define VELM_WEB_TSIMPLEHTTP_H

#include <cstdint>

#include "framework/core/str.h"

struct HttpRequest;

class TSimpleHttp {
public:
    TSimpleHttp();
    // Releases the request, if any.
    virtual ~TSimpleHttp();
    TSimpleHttp(const TSimpleHttp&) = delete;
    TSimpleHttp& operator=(const TSimpleHttp&) = delete;

    // Starts building a request; releases (and forgets) a running one, so
    // GetStatus answers 2 until the next Send. outputFile null or "": keep
    // the reply in memory.
    void Begin(const char* url, bool post, const char* outputFile);
    // One parameter, value form-encoded: in the body for a POST, after "?"
    // (first, unless the address has a query already) or "&" in the address
    // for a GET. Order is kept.
    void AddParam(const char* name, const char* value);
    void AddParam(const char* name, int32_t value);
    // Starts the request on a worker thread (releasing a previous one).
    HttpRequest* Send(uint32_t flags);
    // 2 without a request; else 0 running, 1 done, 2 failed, 3 output file.
    int32_t GetStatus() const;
    // The reply text once the status is 1; null otherwise.
    const char* GetData() const;

    const str& GetUrl() const { return mUrl; }
    const str& GetBody() const { return mBody; }

private:
    void Release();

    str mUrl;
    str mOutputFile;
    str mBody;
    bool mFirstParam;
    bool mPost;
    HttpRequest* mRequest;
};

// Form encoding of a value: "%" and two upper-case hexadecimal digits for
// space " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | }, for control bytes
// (below 0x20, and 0x7F) and for bytes from 0x80; every other byte as it is.
// Null or empty: "".
str UrlEncode(const char* text);

#endif  // VELM_WEB_TSIMPLEHTTP_H
