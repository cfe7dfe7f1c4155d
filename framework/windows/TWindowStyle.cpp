#include "framework/windows/TWindowStyle.h"

#include "framework/core/TraceLog.h"

const char kDefaultStyleGlobal[] = "gCurrentDefaultStyle";

namespace {
const char kParentKey[] = "parent";

// Restores the stack height when it goes.
class TStackGuard {
public:
    explicit TStackGuard(lua_State* L) : mState(L), mTop(lua_gettop(L)) {}
    ~TStackGuard() { lua_settop(mState, mTop); }

private:
    lua_State* mState;
    int mTop;
};
}  // namespace

TWindowStyle::TWindowStyle(lua_State* L) : mDescription(L) {}

TWindowStyle::~TWindowStyle() {}

void TWindowStyle::PushSearch(int index, const char* key) {
    lua_State* L = GetState();
    const bool isTable = lua_istable(L, index);
    lua_pushstring(L, key);
    lua_gettable(L, isTable ? (index < 0 ? index - 1 : index) : LUA_GLOBALSINDEX);
}

bool TWindowStyle::Lookup(str key) {
    lua_State* L = GetState();
    if (L == nullptr) return false;
    const int base = lua_gettop(L);
    mDescription.Push();
    PushSearch(-1, key.CStr());
    if (!lua_isnil(L, -1)) {
        lua_replace(L, base + 1);
        lua_settop(L, base + 1);
        return true;
    }
    lua_settop(L, base);
    // Then the default style once, and its "parent" chain.
    lua_pushstring(L, kDefaultStyleGlobal);
    lua_gettable(L, LUA_GLOBALSINDEX);
    // A chain that loops back on itself ends after this many tables.
    const int kMaxChain = 64;
    for (int depth = 0; depth < kMaxChain && lua_istable(L, -1); ++depth) {
        PushSearch(-1, key.CStr());
        if (!lua_isnil(L, -1)) {
            lua_replace(L, base + 1);
            lua_settop(L, base + 1);
            return true;
        }
        lua_pop(L, 1);
        lua_pushstring(L, kParentKey);
        lua_gettable(L, -2);
        lua_remove(L, -2);
    }
    lua_settop(L, base);
    return false;
}

double TWindowStyle::GetNumber(str key, double defaultValue) {
    lua_State* L = GetState();
    if (L == nullptr) return defaultValue;
    TStackGuard guard(L);
    return Lookup(key) ? lua_tonumber(L, -1) : defaultValue;
}

int32_t TruncateToInt32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t TWindowStyle::GetInt(str key, int32_t defaultValue) {
    return TruncateToInt32(GetNumber(key, static_cast<double>(defaultValue)));
}

str TWindowStyle::GetString(str key, str defaultValue) {
    lua_State* L = GetState();
    if (L == nullptr) return defaultValue;
    TStackGuard guard(L);
    if (!Lookup(key)) return defaultValue;
    const char* text = lua_tostring(L, -1);
    return text ? str(text) : str();
}

TVec4 TWindowStyle::GetRect(str key, TVec4 defaultValue) {
    lua_State* L = GetState();
    if (L == nullptr) return defaultValue;
    TStackGuard guard(L);
    if (!Lookup(key)) return defaultValue;
    float v[4] = {0, 0, 0, 0};
    if (lua_istable(L, -1)) {
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, -1, i + 1);
            v[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }
    return TVec4(v[0], v[1], v[2], v[3]);
}

bool TWindowStyle::GetBool(str key, bool defaultValue) {
    lua_State* L = GetState();
    if (L == nullptr) return defaultValue;
    TStackGuard guard(L);
    if (!Lookup(key)) return defaultValue;
    switch (lua_type(L, -1)) {
        case LUA_TNIL: return false;
        case LUA_TBOOLEAN: return lua_toboolean(L, -1) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, -1) != 0;
        case LUA_TSTRING:
            TraceLog("PopBool used on lua string %s", lua_tostring(L, -1));
            return false;
        default:
            TraceLog("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)",
                     lua_type(L, -1));
            return false;
    }
}

TLuaTable* TWindowStyle::GetTable(str key) {
    lua_State* L = GetState();
    if (L == nullptr) return nullptr;
    TStackGuard guard(L);
    return Lookup(key) ? new TLuaTable(L) : nullptr;
}

TLuaFunction* TWindowStyle::GetFunction(str key) {
    lua_State* L = GetState();
    if (L == nullptr) return nullptr;
    TStackGuard guard(L);
    return Lookup(key) ? new TLuaFunction(L) : nullptr;
}
