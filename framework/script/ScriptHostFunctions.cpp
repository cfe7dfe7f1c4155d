#include "framework/script/ScriptHostFunctions.h"

#include "framework/core/TraceLog.h"
#include "framework/script/LuaBinding.h"
#include "framework/script/ScriptState.h"
#include "framework/script/TScript.h"

int ScriptAlert(lua_State* L) {
    // Called without a value: below the empty frame lies the function itself.
    if (lua_gettop(L) == 0) lua_pushnil(L);
    TraceLog("Lua error: %s", ScriptValueText(L, -1).CStr());
    return 0;
}

void ScriptDebugOut(str) {}

void RegisterScriptHostFunctions(lua_State* L) {
    lua_pushstring(L, kAlertGlobal);
    lua_pushcfunction(L, ScriptAlert);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, kDebugOutGlobal);
    PushLuaFunction<void(str)>(L, &ScriptDebugOut);
    lua_settable(L, LUA_GLOBALSINDEX);
}
