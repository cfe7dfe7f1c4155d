// A stand-in high-score server library for the tests (never shipped): it
// records every call in a log file (path in the environment variable
// VELM_HISCORE_STUB_LOG), answers GetStatus from a sequence the test sets and
// GetContents with a canned reply. The test reaches the StubTest_ exports of
// the copy the client loaded.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "web/HiscoreServerAbi.h"

namespace {
// The handle itself holds nothing of use: the statuses and the reply are globals, so every server
// made by one loaded copy shares them.
struct TStubServer {
    int32_t unused = 0;
};

std::vector<int32_t> gStatuses;  // consumed one per GetStatus; the last repeats
std::string gReply;
// Kept apart from gReply because a std::string cannot hold null, and GetContents must be able to
// answer null as well as an empty text.
bool gNullReply = false;

// Building a std::string from a null pointer is undefined, so a null argument is logged as
// "(null)", which also tells it from an empty one.
const char* Text(const char* s) { return s ? s : "(null)"; }

// Opens, appends and closes on each call, so a line is readable by the test as soon as the call
// returns; binary mode keeps the line end a single byte.
void Log(const std::string& line) {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("VELM_HISCORE_STUB_LOG", path, sizeof(path));
    // The call returns 0 for an unset variable and the needed size, NUL included, when the buffer
    // is too small; in both cases path is unusable and the line is dropped.
    if (n == 0 || n >= sizeof(path)) return;
    FILE* file = std::fopen(path, "ab");
    if (file == nullptr) return;
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
}
}  // namespace

extern "C" {

void* VELM_HISCORE_CALL HiscoreServer_CreateLocalServer() {
    Log("CreateLocalServer");
    return new TStubServer();
}

#if !defined(VELM_STUB_WITHOUT_SETUP)
// A build with VELM_STUB_WITHOUT_SETUP exports neither this nor SetServerInfo, so a lookup of
// those two names fails.
void VELM_HISCORE_CALL HiscoreServer_LoadServerDefFile(void*) { Log("LoadServerDefFile"); }

void VELM_HISCORE_CALL HiscoreServer_SetServerInfo(void*, const char* game, const char* key,
                                                   const char** names, int32_t count) {
    std::string line = std::string("SetServerInfo(") + Text(game) + "," + Text(key) + ",";
    // The separator goes before every name but the first: names a and b with count 2 end the line
    // as "a|b,2)".
    for (int32_t i = 0; i < count; ++i) line += std::string(i ? "|" : "") + Text(names[i]);
    Log(line + "," + std::to_string(count) + ")");
}
#endif

void VELM_HISCORE_CALL HiscoreServer_RequestCategoryInformation(void*, const char* game) {
    Log(std::string("RequestCategoryInformation(") + Text(game) + ")");
}

void VELM_HISCORE_CALL HiscoreServer_RequestScores(void*, const char* game, const char* type,
                                                   const char* table, const char* user) {
    Log(std::string("RequestScores(") + Text(game) + "," + Text(type) + "," + Text(table) + "," +
        Text(user) + ")");
}

void VELM_HISCORE_CALL HiscoreServer_SubmitScore(void*, const char* game, const char* type,
                                                 const char* user, const char* pass,
                                                 const char* id, const char* version,
                                                 const char* data, int32_t score,
                                                 const char* key) {
    Log(std::string("SubmitScore(") + Text(game) + "," + Text(type) + "," + Text(user) + "," +
        Text(pass) + "," + Text(id) + "," + Text(version) + "," + Text(data) + "," +
        std::to_string(score) + "," + Text(key) + ")");
}

#if !defined(VELM_STUB_WITHOUT_MEDALS)
void VELM_HISCORE_CALL HiscoreServer_SubmitMedals(void*, const char* game, const char* type,
                                                  const char* user, const char* pass,
                                                  const char* medals, const char* key) {
    Log(std::string("SubmitMedals(") + Text(game) + "," + Text(type) + "," + Text(user) + "," +
        Text(pass) + "," + Text(medals) + "," + Text(key) + ")");
}
#endif

// Not logged, so polling leaves no trace in the file. Set to 0, 0, 1 it answers 0, 0, 1, 1 and so
// on; with no sequence set it reports finished at once.
int32_t VELM_HISCORE_CALL HiscoreServer_GetStatus(void*) {
    if (gStatuses.empty()) return 1;
    int32_t status = gStatuses.front();
    if (gStatuses.size() > 1) gStatuses.erase(gStatuses.begin());
    return status;
}

const char* VELM_HISCORE_CALL HiscoreServer_GetContents(void*) {
    // Points into gReply, so the text holds only until StubTest_SetReply changes it.
    return gNullReply ? nullptr : gReply.c_str();
}

void VELM_HISCORE_CALL HiscoreServer_FreeLocalServer(void* server) {
    Log("FreeLocalServer");
    // The cast back is needed because deleting through void* is undefined; the handle must come
    // from CreateLocalServer.
    delete static_cast<TStubServer*>(server);
}

// --- test controls ---
void VELM_HISCORE_CALL StubTest_SetReply(const char* text) {
    gNullReply = text == nullptr;
    gReply = text ? text : "";
}

void VELM_HISCORE_CALL StubTest_SetStatuses(const int32_t* statuses, int32_t count) {
    // Copies the values, so the caller's array may go away; a count of 0 brings back the default
    // answer of 1.
    gStatuses.assign(statuses, statuses + count);
}

}  // extern "C"
