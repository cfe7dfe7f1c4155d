// Metamethod events, their handlers and the metatables of the value types.
#ifndef VELM_LUA_TM_H
#define VELM_LUA_TM_H

#include "framework/script/lua/lua_object.h"

// The events, in the order of their "__" names (luaT_init interns them in
// this order). Up to TM_EQ an event has a bit in Table::flags that remembers
// "this metatable has no handler", so most lookups cost one test.
enum TMS : int {
  TM_INDEX,
  TM_NEWINDEX,
  TM_GC,
  TM_MODE,
  TM_EQ,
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
  TM_N
};

// Events whose absence the flags byte remembers.
constexpr bool luaT_hasabsentbit(TMS event) { return event <= TM_EQ; }

// The handler stored under ename in metatable mt (a raw read); null when the
// slot is nil, and then a remembered event gets its absent bit.
const TObject *luaT_gettm(Table *mt, TMS event, TString *ename);

// The handler of an event in metatable mt, null when there is none. Global
// is the global state (a template so that this header need not see it).
template <class Global>
inline const TObject *gfasttm(Global *g, Table *mt, TMS event) {
  if (mt == nullptr) return nullptr;
  if (mt->flags & (1u << event)) return nullptr;  // known to be absent
  return luaT_gettm(mt, event, g->tmname[event]);
}
template <class State>
inline const TObject *fasttm(State *L, Table *mt, TMS event) {
  return gfasttm(L->l_G, mt, event);
}

// The handler of an event for any value: for a table or full userdata the
// entry of its metatable (nil object when it has none); for every other type
// the slot of that type in the global per-type table, whatever the event.
const TObject *luaT_gettmbyobj(lua_State *L, const TObject *o, TMS event);
// The metatable of any value; null when it has none (for the other types:
// when the per-type slot does not hold a table).
Table *luaT_getmetatable(lua_State *L, const TObject *o);
// Interns the event names; they are never collected.
void luaT_init(lua_State *L);

// Type names by tag, "nil" .. "wstring" (LUA_TNIL .. LUA_TWSTRING).
extern const char *const luaT_typenames[LUA_TWSTRING + 1];

#endif
