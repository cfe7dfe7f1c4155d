/*
 * Answers the high-score screen by passing calls on to the options object or to the high-score
 * client it hands out. The service keeps no pointer of its own: Client() looks it up again each
 * time, so a client that appears or goes away later is noticed at the next call. Without one,
 * requests are dropped and queries give a neutral answer such as false, 0 or -1. The medal text
 * and the two settings do not depend on that lookup.
 */
#include "game/services/TGameHighScoreService.h"

#include "game/program/GameUtilities.h"
#include "game/program/TGameOptions.h"
#include "web/TQvHiscores.h"

namespace {
// The entry data the player-score query copies and the screen never reads.
const int32_t kPlayerDataSize = 64;
}  // namespace

TGameHighScoreService* TGameHighScoreService::Instance() {
    // Built on the first call and kept until the program ends; callers must not delete it.
    static TGameHighScoreService service;
    return &service;
}

TQvHiscores* TGameHighScoreService::Client() {
    TGameOptions* options = TGameOptions::Instance();
    // Null means either no options object or one without a client; callers need to test only this
    // pointer.
    return options ? options->GetHiscores() : nullptr;
}

void TGameHighScoreService::RequestCategoryInformation() {
    if (TQvHiscores* client = Client()) client->RequestCategoryInformation();
}

void TGameHighScoreService::RequestScores(int32_t category) {
    if (TQvHiscores* client = Client()) client->RequestScores(category);
}

bool TGameHighScoreService::SubmitScore(const char* user, const char* password, bool remember) {
    TQvHiscores* client = Client();
    return client && client->SubmitScore(user, password, remember);
}

bool TGameHighScoreService::SubmitMedals(const char* medalXml, const char* user,
                                         const char* password, bool remember) {
    TQvHiscores* client = Client();
    return client && client->SubmitMedals(medalXml, user, password, remember);
}

int32_t TGameHighScoreService::Update(char* buffer, int32_t size, bool* placed) {
    TQvHiscores* client = Client();
    // A caller that polls gets a failure here, not an endless wait. The buffer is emptied so that
    // it shows no stale error text; with size 0 it is not touched, and placed is not written.
    if (!client) {
        if (size > 0) buffer[0] = '\0';
        return kHighScoreFailed;
    }
    return client->Update(buffer, size, placed);
}

int32_t TGameHighScoreService::GetCategoryCount() {
    TQvHiscores* client = Client();
    return client ? client->GetCategoryCount() : 0;
}

bool TGameHighScoreService::GetCategoryName(int32_t index, char* buffer, int32_t size) {
    TQvHiscores* client = Client();
    return client && client->GetCategoryName(index, buffer, size);
}

int32_t TGameHighScoreService::GetScoreCount(bool local) {
    TQvHiscores* client = Client();
    return client ? client->GetScoreCount(local) : 0;
}

bool TGameHighScoreService::GetScore(bool local, int32_t index, int32_t* rank, char* name,
                                     int32_t nameSize, bool* anonymous, int32_t* score,
                                     char* data, int32_t dataSize) {
    TQvHiscores* client = Client();
    // Without a client the && stops first, and none of the output arguments is written.
    return client &&
           client->GetScore(local, index, rank, name, nameSize, anonymous, score, data, dataSize);
}

bool TGameHighScoreService::GetPlayerScore(int32_t which, int32_t* score, int32_t* rank) {
    TQvHiscores* client = Client();
    if (client == nullptr) return false;
    // The client's query takes a data buffer as well; this one is local and its content is dropped
    // on return.
    char data[kPlayerDataSize] = {0};
    return client->GetPlayerScore(which, score, rank, data, kPlayerDataSize);
}

int32_t TGameHighScoreService::GetPlayerServerIndex() {
    TQvHiscores* client = Client();
    // The answer for no entry is -1 because 0 is a valid index.
    return client ? client->FindPlayerServerEntry() : -1;
}

bool TGameHighScoreService::GetAccount(str* username, str* password) {
    TQvHiscores* client = Client();
    return client && client->GetAccount(username, password);
}

void TGameHighScoreService::SetAccount(const char* username, const char* password) {
    if (TQvHiscores* client = Client()) client->SetAccount(username, password);
}

int32_t TGameHighScoreService::GetCurrentGameMode() {
    TGameOptions* options = TGameOptions::Instance();
    // Without options the answer is 0, the same value as story mode.
    return options ? options->GetCurrentGameMode() : 0;
}

void TGameHighScoreService::SetCurrentGameMode(int32_t mode) {
    if (TGameOptions* options = TGameOptions::Instance()) options->SetCurrentGameMode(mode);
}

str TGameHighScoreService::GetCurrentUserName() {
    TGameOptions* options = TGameOptions::Instance();
    return options ? options->GetCurrentUserName() : str();
}

int32_t TGameHighScoreService::GetNumUsers() {
    TGameOptions* options = TGameOptions::Instance();
    return options ? options->GetNumUsers() : 0;
}

// A static call, so it needs no options object.
str TGameHighScoreService::BuildMedalXml(uint32_t mask) { return TGameOptions::BuildMedalXml(mask); }

// Asked again at every call, so no copy kept here can go stale.
bool TGameHighScoreService::IsLocalOnly() { return kesCheckConfig("local"); }

bool TGameHighScoreService::IsAnonymous() { return kesCheckConfig("anonymous"); }
