// The optional high-score server library: loading, set-up and unloading.
#include "framework/core/Settings.h"
#include "web/TQvHiscores.h"
#include "web/TQvHiscoresPrivate.h"

namespace {
const char kModeNameSetting[] = "qvgamemodename";

// Writes null to *out when the export is missing, so optional entry points can be tested later by
// their pointer.
template <typename T>
bool Resolve(void* module, const char* name, T* out) {
    *out = reinterpret_cast<T>(FindHiscoreServerExport(module, name));
    return *out != nullptr;
}
}  // namespace

// Everything is gathered in a local structure and stored in p.library only once a server exists.
// On each earlier exit the member keeps its value, and the module, if loaded, has been freed.
void TQvHiscores::LoadServerLibrary() {
    TQvHiscoresPrivate& p = *mPrivate;
    void* module = LoadHiscoreServerModule(VELM_HISCORE_SERVER_LIBRARY);
    if (module == nullptr) return;
    THiscoreServerLibrary library;
    library.module = module;
    bool complete = Resolve(module, VELM_HISCORE_EXPORT_CREATE, &library.create);
    // Resolve stands left of && so that it runs even after an earlier export was missing.
    complete = Resolve(module, VELM_HISCORE_EXPORT_CATEGORIES, &library.requestCategories) && complete;
    complete = Resolve(module, VELM_HISCORE_EXPORT_SCORES, &library.requestScores) && complete;
    complete = Resolve(module, VELM_HISCORE_EXPORT_SUBMIT_SCORE, &library.submitScore) && complete;
    complete = Resolve(module, VELM_HISCORE_EXPORT_SUBMIT_MEDALS, &library.submitMedals) && complete;
    complete = Resolve(module, VELM_HISCORE_EXPORT_STATUS, &library.getStatus) && complete;
    complete = Resolve(module, VELM_HISCORE_EXPORT_CONTENTS, &library.getContents) && complete;
    complete = Resolve(module, VELM_HISCORE_EXPORT_FREE, &library.freeServer) && complete;
    // These two are optional: their results are not counted, and each pointer is checked before
    // its call.
    Resolve(module, VELM_HISCORE_EXPORT_LOAD_DEF, &library.loadDefFile);
    Resolve(module, VELM_HISCORE_EXPORT_SET_INFO, &library.setServerInfo);
    if (!complete) {
        FreeHiscoreServerModule(module);
        return;
    }
    library.server = library.create();
    if (library.server == nullptr) {
        // No server to hand requests to: the client works over HTTP.
        FreeHiscoreServerModule(module);
        return;
    }
    p.library = library;
    // The setting only picks the route: without it the library reads its definition file, with it
    // the client passes its own handle, key and mode names.
    if (GetSetting("qvgamehandle", "").IsEmpty()) {
        if (library.loadDefFile) library.loadDefFile(library.server);
        return;
    }
    std::vector<str> names;
    // Names are numbered from 1 and end at the first gap: with qvgamemodename1, 2 and 4 set, only
    // the first two are taken.
    for (int32_t i = 1;; ++i) {
        str name = GetSetting(str::Format("%s%d", kModeNameSetting, i), "");
        if (name.IsEmpty()) break;
        names.push_back(name);
    }
    if (names.empty() || library.setServerInfo == nullptr) return;
    // These pointers borrow from names, so they are collected only after that vector has stopped
    // growing.
    std::vector<const char*> texts;
    for (const str& name : names) texts.push_back(name.CStr());
    library.setServerInfo(library.server, p.gameHandle.CStr(), p.key.CStr(), texts.data(),
                          static_cast<int32_t>(texts.size()));
}

void TQvHiscores::UnloadServerLibrary() {
    THiscoreServerLibrary& library = mPrivate->library;
    if (library.module == nullptr) return;
    // The server goes first, because freeServer is code inside the module about to be unloaded.
    if (library.server) library.freeServer(library.server);
    FreeHiscoreServerModule(library.module);
    // Resetting the structure clears the stale function pointers and makes a second call return at
    // once.
    library = THiscoreServerLibrary();
}
