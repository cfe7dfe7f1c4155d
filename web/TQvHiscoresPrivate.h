// The private record of TQvHiscores.
#ifndef VELM_WEB_TQVHISCORESPRIVATE_H
#define VELM_WEB_TQVHISCORESPRIVATE_H

#include <map>
#include <memory>
#include <vector>

#include "framework/core/TBlowfish.h"
#include "framework/core/str.h"
#include "web/HiscoreServerAbi.h"
#include "web/HiscoreTypes.h"
#include "web/TSimpleHttp.h"

// Which reply the next Update expects.
enum THiscorePending {
    kPendingSubmission = 0,
    kPendingScores = 1,
    kPendingCategories = 2
};

// Which submission is in flight (a medal reply never marks local records).
enum THiscoreSubmission {
    kSubmissionNone = 0,
    kSubmissionScore = 1,
    kSubmissionMedals = 2
};

// The server library's entry points, resolved at load.
struct THiscoreServerLibrary {
    void* module = nullptr;
    void* server = nullptr;
    THiscoreServerCreateLocalServer create = nullptr;
    THiscoreServerLoadServerDefFile loadDefFile = nullptr;
    THiscoreServerSetServerInfo setServerInfo = nullptr;
    THiscoreServerRequestCategoryInformation requestCategories = nullptr;
    THiscoreServerRequestScores requestScores = nullptr;
    THiscoreServerSubmitScore submitScore = nullptr;
    THiscoreServerSubmitMedals submitMedals = nullptr;
    THiscoreServerGetStatus getStatus = nullptr;
    THiscoreServerGetContents getContents = nullptr;
    THiscoreServerFreeLocalServer freeServer = nullptr;
};

struct TQvHiscoresPrivate {
    explicit TQvHiscoresPrivate(const str& keyText) : key(keyText), cipher(keyText) {}

    str gameHandle;
    str key;
    str language;
    str version;
    str playerName;
    str gameType;
    int32_t pending = kPendingSubmission;
    int32_t submission = kSubmissionNone;
    std::unique_ptr<TSimpleHttp> http;
    std::vector<HiscoreCategory> categories;
    str serverAddress;
    str message;
    str reply;
    str username;
    HiscoreTable serverList;
    int32_t ownIndex = -1;
    std::map<str, HiscoreTable> localTables;
    std::map<str, HiscoreAccount> accounts;
    str submitTable;   // type of the local table of the last score submission ("" none)
    str submitId;      // id of the record it sent
    bool languageLocked = false;
    str defaultError;
    TBlowfish cipher;
    bool persistent = false;
    THiscoreServerLibrary library;
};

#endif  // VELM_WEB_TQVHISCORESPRIVATE_H
