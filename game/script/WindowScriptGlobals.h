// Script globals of the game's windows: the window script's state, numbers
// written into it, and closures bound to a window registered and removed by
// name. Every helper does nothing when there is no window manager or no
// window script (a window made outside the running program).
// Main thread only.
#ifndef VELM_GAME_SCRIPT_WINDOWSCRIPTGLOBALS_H
#define VELM_GAME_SCRIPT_WINDOWSCRIPTGLOBALS_H

#include <cstddef>

#include "framework/script/LuaBinding.h"

class TScript;

// The window manager's script, or null.
TScript* GetWindowScript();
// Its state, or null.
lua_State* GetWindowScriptState();

// Sets a number global of the window script.
void SetWindowScriptNumber(const char* name, double value);
// Sets each named global of the window script to nil.
void ClearWindowScriptGlobals(const char* const* names, size_t count);

template <size_t N>
void ClearWindowScriptGlobals(const char* const (&names)[N]) {
    ClearWindowScriptGlobals(names, N);
}

// Registers name as a closure of the window script bound to object's method
// (PushLuaMethod with the signature taken from the member).
template <class C, class M>
void SetWindowScriptMethod(const char* name, C* object, M method) {
    lua_State* L = GetWindowScriptState();
    if (L == nullptr) return;
    lua_pushstring(L, name);
    PushLuaMethod(L, object, method);
    lua_settable(L, LUA_GLOBALSINDEX);
}

#endif  // VELM_GAME_SCRIPT_WINDOWSCRIPTGLOBALS_H
