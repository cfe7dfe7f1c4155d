/*
 * Publishes the high-score window's methods as script globals and hands the script the values of a
 * score submission. Registration and removal share one array of names, so what is set is also what
 * is cleared.
 */
#include "game/script/HighScoresFunctions.h"

#include "game/screens/THighScores.h"
#include "game/script/GameScriptGlobals.h"

namespace {
// Registration picks these names by index, so their order must match the methods listed there:
// index 6 is GetSubmitInfo. A name inserted in the middle would shift the later names onto the
// wrong methods.
const char* const kHighScoresFunctions[] = {
    "ViewLocal",     "ViewGlobal",   "NextCategory", "PreviousCategory",
    "NextMode",      "PreviousMode", "GetSubmitInfo", "SubmitScore",
    "SubmitMedals",  "ScrollUp",     "ScrollDown"};

void SetString(lua_State* L, const char* name, const str& value) {
    lua_pushstring(L, name);
    // The length is passed along, so a zero byte inside the value does not cut it short.
    lua_pushlstring(L, value.CStr(), static_cast<size_t>(value.Length()));
    lua_settable(L, LUA_GLOBALSINDEX);
}
}  // namespace

// The closures are bound to this window, so RemoveHighScoresFunctions has to run before the window
// is destroyed.
void RegisterHighScoresFunctions(THighScores* window) {
    SetGameScriptMethod(kHighScoresFunctions[0], window, &THighScores::ViewLocal);
    SetGameScriptMethod(kHighScoresFunctions[1], window, &THighScores::ViewGlobal);
    SetGameScriptMethod(kHighScoresFunctions[2], window, &THighScores::NextCategory);
    SetGameScriptMethod(kHighScoresFunctions[3], window, &THighScores::PreviousCategory);
    SetGameScriptMethod(kHighScoresFunctions[4], window, &THighScores::NextMode);
    SetGameScriptMethod(kHighScoresFunctions[5], window, &THighScores::PreviousMode);
    SetGameScriptMethod(kHighScoresFunctions[6], window, &THighScores::GetSubmitInfo);
    SetGameScriptMethod(kHighScoresFunctions[7], window, &THighScores::SubmitScore);
    SetGameScriptMethod(kHighScoresFunctions[8], window, &THighScores::SubmitMedals);
    SetGameScriptMethod(kHighScoresFunctions[9], window, &THighScores::ScrollUp);
    SetGameScriptMethod(kHighScoresFunctions[10], window, &THighScores::ScrollDown);
}

void RemoveHighScoresFunctions() { ClearGameScriptGlobals(kHighScoresFunctions); }

void SetSubmitGlobals(str name, str username, str password, bool remember, int32_t score) {
    lua_State* L = GameScriptState();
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
