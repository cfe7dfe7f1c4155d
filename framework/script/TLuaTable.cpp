#include "framework/script/TLuaTable.h"

#include "framework/script/LuaBinding.h"

TLuaTable::~TLuaTable() {}

bool TLuaTable::PushFieldOfKey() const {
    lua_State* L = GetState();
    Push();
    if (!lua_istable(L, -1)) {
        // Indexing a value without "__index" raises an error; a wrapper on a
        // non-table reads as empty instead.
        lua_pop(L, 2);
        return false;
    }
    lua_insert(L, -2);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool TLuaTable::PushField(const char* key) const {
    lua_pushstring(GetState(), key);
    return PushFieldOfKey();
}

bool TLuaTable::PushIndex(double index) const {
    lua_pushnumber(GetState(), index);
    return PushFieldOfKey();
}

str TLuaTable::TopText() const {
    const char* text = lua_tostring(GetState(), -1);
    return text ? str(text) : str();
}

str TLuaTable::GetString(const char* key, str defaultValue) const {
    TLuaStackGuard guard(GetState());
    return PushField(key) ? TopText() : defaultValue;
}

str TLuaTable::GetString(double index, str defaultValue) const {
    TLuaStackGuard guard(GetState());
    return PushIndex(index) ? TopText() : defaultValue;
}

double TLuaTable::GetNumber(const char* key, double defaultValue) const {
    TLuaStackGuard guard(GetState());
    return PushField(key) ? lua_tonumber(GetState(), -1) : defaultValue;
}

double TLuaTable::GetNumber(double index, double defaultValue) const {
    TLuaStackGuard guard(GetState());
    return PushIndex(index) ? lua_tonumber(GetState(), -1) : defaultValue;
}

bool TLuaTable::GetBool(const char* key, bool defaultValue) const {
    TLuaStackGuard guard(GetState());
    return PushField(key) ? lua_toboolean(GetState(), -1) != 0 : defaultValue;
}

TLuaFunction* TLuaTable::GetFunction(const char* key) const {
    TLuaStackGuard guard(GetState());
    if (!PushField(key) || !lua_isfunction(GetState(), -1)) return nullptr;
    return new TLuaFunction(GetState());
}

TLuaTable* TLuaTable::GetTable(const char* key) const {
    TLuaStackGuard guard(GetState());
    if (!PushField(key) || !lua_istable(GetState(), -1)) return nullptr;
    return new TLuaTable(GetState());
}

TLuaTable* TLuaTable::GetTable(double index) const {
    TLuaStackGuard guard(GetState());
    if (!PushIndex(index) || !lua_istable(GetState(), -1)) return nullptr;
    return new TLuaTable(GetState());
}

TVec4 TLuaTable::GetVec4(double index, TVec4 defaultValue) const {
    TLuaTable* table = GetTable(index);
    if (!table) return defaultValue;
    TVec4 result(static_cast<float>(table->GetNumber(1.0, defaultValue.x)),
                 static_cast<float>(table->GetNumber(2.0, defaultValue.y)),
                 static_cast<float>(table->GetNumber(3.0, defaultValue.z)),
                 static_cast<float>(table->GetNumber(4.0, defaultValue.w)));
    delete table;
    return result;
}

TLuaObjectWrapper* TLuaTable::Next(TLuaObjectWrapper*& key) const {
    lua_State* L = GetState();
    TLuaStackGuard guard(L);
    Push();
    if (key)
        key->Push();
    else
        lua_pushnil(L);
    delete key;
    key = nullptr;
    if (!lua_istable(L, -2) || lua_next(L, -2) == 0) return nullptr;
    // Stack: table, key, value.
    TLuaObjectWrapper* value = new TLuaObjectWrapper(L);
    key = new TLuaObjectWrapper(L);
    return value;
}
