// The one way the game's script functions reach the script: globals of the
// game host's script (TGameHost::GetScript, the window manager's script in
// the program). A table of names with the code that pushes each function,
// set in table order, and the removal of the same names; single numbers,
// closures bound to an object's method, and (LiveBinding.h) closures bound
// to a window through a liveness token go the same way. Every helper does
// nothing while the host has no script (a window made outside the running
// program). Main thread only.
#ifndef VELM_GAME_SCRIPT_GAMESCRIPTGLOBALS_H
#define VELM_GAME_SCRIPT_GAMESCRIPTGLOBALS_H

#include <cstddef>

#include "framework/script/LuaBinding.h"

struct TGameGlobal {
    const char* name;
    // Pushes the value of the global (a closure bound to object).
    void (*push)(lua_State* L, void* object);
};

// The state of the game host's script, or null when there is none.
lua_State* GameScriptState();

// Sets each global of the table, in order, in the game host's script state.
void SetGameGlobals(const TGameGlobal* globals, size_t count, void* object);
// Sets each global of the table to nil.
void ClearGameGlobals(const TGameGlobal* globals, size_t count);

template <size_t N>
void SetGameGlobals(const TGameGlobal (&globals)[N], void* object) {
    SetGameGlobals(globals, N, object);
}
template <size_t N>
void ClearGameGlobals(const TGameGlobal (&globals)[N]) {
    ClearGameGlobals(globals, N);
}

// Sets a number global.
void SetGameScriptNumber(const char* name, double value);
// Sets each named global to nil.
void ClearGameScriptGlobals(const char* const* names, size_t count);

template <size_t N>
void ClearGameScriptGlobals(const char* const (&names)[N]) {
    ClearGameScriptGlobals(names, N);
}

// Sets name to a closure bound to object's method (PushLuaMethod with the
// signature taken from the member).
template <class C, class M>
void SetGameScriptMethod(const char* name, C* object, M method) {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    lua_pushstring(L, name);
    PushLuaMethod(L, object, method);
    lua_settable(L, LUA_GLOBALSINDEX);
}

#endif  // VELM_GAME_SCRIPT_GAMESCRIPTGLOBALS_H
