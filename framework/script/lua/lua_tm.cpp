// Tag methods and per-type metatables.
#include "framework/script/lua/lua_tm.h"

#include <string.h>

#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"

const char *const luaT_typenames[] = {"nil",    "boolean", "userdata", "number",
                                      "string", "table",   "function", "userdata",
                                      "thread", "wstring"};

void luaT_init(lua_State *L) {
  static const char *const eventname[TM_N] = {
      "__index", "__newindex", "__gc", "__mode", "__eq",  "__add",    "__sub", "__mul",
      "__div",   "__pow",      "__unm", "__lt",  "__le",  "__concat", "__call"};
  for (int i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = luaS_new(L, eventname[i]);
    luaS_fix(G(L)->tmname[i]);  // never collected
  }
}

const TObject *luaT_gettm(Table *events, TMS event, TString *ename) {
  const TObject *tm = luaH_getstr(events, ename);
  if (ttisnil(tm)) {
    if (event <= TM_EQ) events->flags |= cast(lu_byte, 1u << event);  // cache the absence
    return NULL;
  }
  return tm;
}

const TObject *luaT_gettmbyobj(lua_State *L, const TObject *o, TMS event) {
  Table *mt;
  switch (ttype(o)) {
    case LUA_TTABLE:
      mt = hvalue(o)->metatable;
      break;
    case LUA_TUSERDATA:
      mt = uvalue(o)->metatable;
      break;
    default:  // every other kind is served by its per-type table itself
      return &G(L)->typemt[ttype(o)];
  }
  return (mt == NULL) ? &luaO_nilobject : luaH_getstr(mt, G(L)->tmname[event]);
}

Table *luaT_getmetatable(lua_State *L, const TObject *o) {
  switch (ttype(o)) {
    case LUA_TTABLE:
      return hvalue(o)->metatable;
    case LUA_TUSERDATA:
      return uvalue(o)->metatable;
    default: {
      const TObject *mt = &G(L)->typemt[ttype(o)];
      return ttistable(mt) ? hvalue(mt) : NULL;
    }
  }
}
