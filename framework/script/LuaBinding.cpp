/*
 * Converts between script values and C++ types for bound functions: the LuaArg specialisations
 * read arguments from the stack, and the LuaPushResult ones push one result each. Missing
 * arguments are caught before Lua is asked, so they act as nil.
 */
#include "framework/script/LuaBinding.h"

#include <cmath>
#include <cstdint>

#include "framework/script/ScriptMessages.h"
#include "framework/script/TLuaTable.h"
#include "framework/script/lua/lauxlib.h"

namespace {

// An index above the stack top holds no argument; it converts as nil.
inline bool IsMissing(lua_State* L, int index) {
    // Negative indices count from the top or name pseudo-indices, so they are never missing. With
    // two arguments on the stack, index 3 is missing and -1 is not.
    return index > 0 && index > lua_gettop(L);
}

}  // namespace

template <>
int LuaArg<int>(lua_State* L, int index) {
    if (IsMissing(L, index)) return 0;
    // Truncating before the range test lets 2147483647.9 pass as 2147483647. NaN fails both
    // comparisons, so the negated test catches it as well.
    double n = std::trunc(lua_tonumber(L, index));
    // What the processor's truncating conversion answers out of range.
    if (!(n >= -2147483648.0 && n <= 2147483647.0)) return INT32_MIN;
    return static_cast<int>(n);
}

template <>
unsigned LuaArg<unsigned>(lua_State* L, int index) {
    if (IsMissing(L, index)) return 0;
    return static_cast<unsigned>(luaL_num2int(lua_tonumber(L, index)));
}

template <>
float LuaArg<float>(lua_State* L, int index) {
    if (IsMissing(L, index)) return 0.0f;
    return static_cast<float>(lua_tonumber(L, index));
}

template <>
double LuaArg<double>(lua_State* L, int index) {
    if (IsMissing(L, index)) return 0.0;
    return lua_tonumber(L, index);
}

template <>
bool LuaArg<bool>(lua_State* L, int index) {
    if (IsMissing(L, index)) return false;
    return lua_toboolean(L, index) != 0;
}

template <>
str LuaArg<str>(lua_State* L, int index) {
    if (IsMissing(L, index)) return str();
    const char* text = lua_tostring(L, index);
    return text ? str(text) : str();
}

template <>
TLuaTable* LuaArg<TLuaTable*>(lua_State* L, int index) {
    // Both branches push exactly one value, because the wrapper is built from the stack; a missing
    // argument therefore still yields a table object.
    if (IsMissing(L, index))
        lua_pushnil(L);
    else
        lua_pushvalue(L, index);
    TLuaTable* table = new TLuaTable(L);
    // Ownership passes to the script here, so the bound function must not delete the table.
    table->GiveToScript();
    return table;
}

template <>
TMessage* LuaArg<TMessage*>(lua_State* L, int index) {
    if (IsMissing(L, index)) return nullptr;
    return ToMessage(L, index);
}

template <>
void LuaPushResult<int>(lua_State* L, int value) {
    lua_pushnumber(L, value);
}

template <>
void LuaPushResult<unsigned>(lua_State* L, unsigned value) {
    lua_pushnumber(L, static_cast<double>(value));
}

template <>
void LuaPushResult<float>(lua_State* L, float value) {
    lua_pushnumber(L, static_cast<double>(value));
}

template <>
void LuaPushResult<double>(lua_State* L, double value) {
    lua_pushnumber(L, value);
}

template <>
void LuaPushResult<bool>(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
}

template <>
void LuaPushResult<str>(lua_State* L, str value) {
    lua_pushstring(L, value.CStr());
}

template <>
void LuaPushResult<TMessage*>(lua_State* L, TMessage* value) {
    PushMessage(L, value);
}
