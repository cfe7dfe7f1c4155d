/*
 * Reaches the script through the window manager, where GameScriptGlobals goes through the game
 * host. The check for a manager sits in GetWindowScript alone; the other helpers build on it and
 * test only for a null script or state.
 */
#include "game/script/WindowScriptGlobals.h"

#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"

TScript* GetWindowScript() {
    TWindowManager* manager = TWindowManager::Instance();
    return manager ? manager->GetScript() : nullptr;
}

lua_State* GetWindowScriptState() {
    TScript* script = GetWindowScript();
    return script ? script->GetState() : nullptr;
}

void SetWindowScriptNumber(const char* name, double value) {
    if (TScript* script = GetWindowScript()) script->SetGlobal(name, value);
}

void ClearWindowScriptGlobals(const char* const* names, size_t count) {
    lua_State* L = GetWindowScriptState();
    if (L == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushnil(L);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
}
