#include "framework/script/ScriptMessages.h"

#include "framework/script/LuaBinding.h"

const char kMessageMetatableKey[] = "qvMessageMetatable";

void PushMessage(lua_State* L, TMessage* message) {
    PushPointerBox(L, message);
    lua_pushstring(L, kMessageMetatableKey);
    lua_gettable(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

TMessage* ToMessage(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + 1 + index;
    TLuaStackGuard guard(L);
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_pushstring(L, kMessageMetatableKey);
    lua_gettable(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1) || !lua_rawequal(L, -1, -2)) return nullptr;
    return static_cast<TMessage*>(lua_touserdata(L, index));
}
