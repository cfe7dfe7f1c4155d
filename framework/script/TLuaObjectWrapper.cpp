#include "framework/script/TLuaObjectWrapper.h"

#include "framework/script/LuaBinding.h"
#include "framework/script/TScript.h"

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* L) : mState(L) {
    lua_pushlightuserdata(L, this);
    lua_insert(L, -2);
    lua_settable(L, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
    lua_pushlightuserdata(mState, this);
    lua_pushnil(mState);
    lua_settable(mState, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push() const {
    lua_pushlightuserdata(mState, const_cast<TLuaObjectWrapper*>(this));
    lua_gettable(mState, LUA_REGISTRYINDEX);
}

bool TLuaObjectWrapper::IsTable() const {
    TLuaStackGuard guard(mState);
    Push();
    return lua_istable(mState, -1);
}

bool TLuaObjectWrapper::GiveToScript() {
    TLuaStackGuard guard(mState);
    lua_pushstring(mState, kScriptGlobal);
    lua_gettable(mState, LUA_GLOBALSINDEX);
    if (!lua_islightuserdata(mState, -1)) return false;
    TScript* script = static_cast<TScript*>(lua_touserdata(mState, -1));
    if (!script) return false;
    script->AddOwnedObject(this);
    return true;
}

TLuaFunction::~TLuaFunction() {}
