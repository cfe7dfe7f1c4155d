// Metamethod lookup and the per-type metatables.
#include "framework/script/lua/lua_tm.h"

#include <cstring>

#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"

const char *const luaT_typenames[LUA_TWSTRING + 1] = {
    "nil", "boolean", "userdata", "number", "string",
    "table", "function", "userdata", "thread", "wstring"};

namespace {

// Event names, indexed by TMS.
constexpr const char *kEventNames[TM_N] = {
    "__index", "__newindex", "__gc", "__mode", "__eq", "__add", "__sub", "__mul",
    "__div", "__pow", "__unm", "__lt", "__le", "__concat", "__call"};

// Names of the metatable fields of LuaMetaField, indexed by it.
constexpr const char *kMetaFieldNames[LUA_METAFIELD_COUNT] = {"__metatable", "__tostring"};

// The metatable slot of a table or full userdata; null for other values.
inline Table *const *ownmetatable(const TObject *o) {
  if (ttistable(o)) return &hvalue(o)->metatable;
  if (ttisuserdata(o)) return &uvalue(o)->metatable;
  return nullptr;
}

}  // namespace

void luaT_init(lua_State *L) {
  global_State *const globals = G(L);
  for (int e = 0; e < TM_N; e++) {
    TString *name = luaS_new(L, kEventNames[e]);
    luaS_fix(name);
    globals->tmname[e] = name;
  }
  for (int f = 0; f < LUA_METAFIELD_COUNT; f++) {
    TString *name = luaS_new(L, kMetaFieldNames[f]);
    luaS_fix(name);
    globals->metafieldname[f] = name;
  }
}

const TObject *luaT_gettm(Table *mt, TMS event, TString *ename) {
  const TObject *handler = luaH_getstr(mt, ename);
  if (!ttisnil(handler)) return handler;
  if (luaT_hasabsentbit(event)) mt->flags |= static_cast<lu_byte>(1u << event);
  return nullptr;
}

const TObject *luaT_gettmbyobj(lua_State *L, const TObject *o, TMS event) {
  global_State *const globals = G(L);
  if (Table *const *slot = ownmetatable(o)) {
    Table *mt = *slot;
    if (mt == nullptr) return &luaO_nilobject;
    return luaH_getstr(mt, globals->tmname[event]);
  }
  return &globals->typemt[ttype(o)];
}

Table *luaT_getmetatable(lua_State *L, const TObject *o) {
  if (Table *const *slot = ownmetatable(o)) return *slot;
  const TObject &typeslot = G(L)->typemt[ttype(o)];
  return ttistable(&typeslot) ? hvalue(&typeslot) : nullptr;
}
