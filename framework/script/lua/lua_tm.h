// Tag methods (metamethods) and per-type metatables.
#ifndef VELM_LUA_TM_H
#define VELM_LUA_TM_H

#include "framework/script/lua/lua_object.h"

// Events, in the order of their names; events up to TM_EQ are cached in a
// table's flags byte.
typedef enum {
  TM_INDEX,
  TM_NEWINDEX,
  TM_GC,
  TM_MODE,
  TM_EQ,  // last tag method with the fast absent cache
  TM_ADD,
  TM_SUB,
  TM_MUL,
  TM_DIV,
  TM_POW,
  TM_UNM,
  TM_LT,
  TM_LE,
  TM_CONCAT,
  TM_CALL,
  TM_N  // number of events
} TMS;

// Fast lookup of a cached event in metatable et (null when absent).
#define gfasttm(g, et, e) \
  (((et) == NULL) ? NULL : ((et)->flags & (1u << (e))) ? NULL : luaT_gettm(et, e, (g)->tmname[e]))
#define fasttm(l, et, e) gfasttm(G(l), et, e)

// Raw lookup of an event in events; sets the absent bit of a cached event.
const TObject *luaT_gettm(Table *events, TMS event, TString *ename);
// Handler of an event for any value (tables and userdata: their metatable;
// other values: the per-type table itself).
const TObject *luaT_gettmbyobj(lua_State *L, const TObject *o, TMS event);
// Metatable of any value (the per-type table for non-tables and non-userdata;
// null when that slot holds nil).
Table *luaT_getmetatable(lua_State *L, const TObject *o);
void luaT_init(lua_State *L);

// Names of the value types "nil" .. "wstring" (tags 0..9).
extern const char *const luaT_typenames[];

#endif
