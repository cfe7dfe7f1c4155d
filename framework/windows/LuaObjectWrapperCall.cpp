// TLuaObjectWrapper::Call, the window system's way of running a command
// outside the coroutine (TWindowScript::DeliverMessage) and of running a
// kept script function.
#include "framework/script/TLuaObjectWrapper.h"

#include "framework/script/TScript.h"

void TLuaObjectWrapper::Call() {
    lua_State* L = mState;
    Push();
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, kAlertGlobal);
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_insert(L, -2);
    const int handler = lua_gettop(L) - 1;
    // An error has been reported by "_ALERT" and goes no further.
    lua_pcall(L, 0, 1, handler);
    lua_settop(L, handler - 1);
}
