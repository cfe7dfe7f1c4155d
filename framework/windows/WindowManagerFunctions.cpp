#include "framework/windows/WindowManagerFunctions.h"

#include "framework/script/LuaBinding.h"
#include "framework/windows/TWindowManager.h"

const char kSetTopModalOnlyFunction[] = "SetTopModalOnly";

void RegisterWindowManagerFunctions(lua_State* L, TWindowManager* manager) {
    if (L == nullptr) return;
    lua_pushstring(L, kSetTopModalOnlyFunction);
    PushLuaMethod<void(bool)>(L, manager, &TWindowManager::SetTopModalOnly);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void UnregisterWindowManagerFunctions(lua_State* L) {
    if (L == nullptr) return;
    lua_pushstring(L, kSetTopModalOnlyFunction);
    lua_pushnil(L);
    lua_settable(L, LUA_GLOBALSINDEX);
}
