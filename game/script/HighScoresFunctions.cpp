#include "game/script/HighScoresFunctions.h"

#include "game/screens/THighScores.h"
#include "game/script/WindowScriptGlobals.h"

namespace {
const char* const kHighScoresFunctions[] = {
    "ViewLocal",     "ViewGlobal",   "NextCategory", "PreviousCategory",
    "NextMode",      "PreviousMode", "GetSubmitInfo", "SubmitScore",
    "SubmitMedals",  "ScrollUp",     "ScrollDown"};

void SetString(lua_State* L, const char* name, const str& value) {
    lua_pushstring(L, name);
    lua_pushlstring(L, value.CStr(), static_cast<size_t>(value.Length()));
    lua_settable(L, LUA_GLOBALSINDEX);
}
}  // namespace

void RegisterHighScoresFunctions(THighScores* window) {
    SetWindowScriptMethod(kHighScoresFunctions[0], window, &THighScores::ViewLocal);
    SetWindowScriptMethod(kHighScoresFunctions[1], window, &THighScores::ViewGlobal);
    SetWindowScriptMethod(kHighScoresFunctions[2], window, &THighScores::NextCategory);
    SetWindowScriptMethod(kHighScoresFunctions[3], window, &THighScores::PreviousCategory);
    SetWindowScriptMethod(kHighScoresFunctions[4], window, &THighScores::NextMode);
    SetWindowScriptMethod(kHighScoresFunctions[5], window, &THighScores::PreviousMode);
    SetWindowScriptMethod(kHighScoresFunctions[6], window, &THighScores::GetSubmitInfo);
    SetWindowScriptMethod(kHighScoresFunctions[7], window, &THighScores::SubmitScore);
    SetWindowScriptMethod(kHighScoresFunctions[8], window, &THighScores::SubmitMedals);
    SetWindowScriptMethod(kHighScoresFunctions[9], window, &THighScores::ScrollUp);
    SetWindowScriptMethod(kHighScoresFunctions[10], window, &THighScores::ScrollDown);
}

void RemoveHighScoresFunctions() { ClearWindowScriptGlobals(kHighScoresFunctions); }

void SetSubmitGlobals(str name, str username, str password, bool remember, int32_t score) {
    lua_State* L = GetWindowScriptState();
    if (L == nullptr) return;
    SetString(L, "gName", name);
    SetString(L, "gUsername", username);
    SetString(L, "gPassword", password);
    lua_pushstring(L, "gRemember");
    lua_pushboolean(L, remember ? 1 : 0);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "gScore");
    lua_pushnumber(L, score);
    lua_settable(L, LUA_GLOBALSINDEX);
}
