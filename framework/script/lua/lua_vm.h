// The interpreter of compiled functions and the value operations it shares
// with the API: conversions, indexing through handlers, comparison and
// concatenation.
#ifndef VELM_LUA_VM_H
#define VELM_LUA_VM_H

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_tm.h"

// The number o holds or reads as (a string or wide string of number text);
// written to n when converted. Null when o is no number.
const TObject *luaV_tonumber(const TObject *o, TObject *n);
// Replaces the number in stack slot o by its text (narrow or wide); 0 when
// o holds no number (the slot is left alone).
int luaV_tostring(lua_State *L, StkId o);
int luaV_towstring(lua_State *L, StkId o);

// True when o is a string, or a number now turned into one in place.
inline bool tostring(lua_State *L, StkId o) {
  return ttisstring(o) || luaV_tostring(L, o) != 0;
}
// True when o is a number or converts to one; o then points at the number
// (n holds the converted value).
inline bool tonumber(const TObject *&o, TObject *n) {
  if (ttisnumber(o)) return true;
  o = luaV_tonumber(o, n);
  return o != nullptr;
}

// Comparisons with the handlers of the order and equality events.
int luaV_lessthan(lua_State *L, const TObject *l, const TObject *r);
int luaV_lessequal(lua_State *L, const TObject *l, const TObject *r);
// Equality of two values of the same type.
int luaV_equalval(lua_State *L, const TObject *a, const TObject *b);
inline bool equalobj(lua_State *L, const TObject *a, const TObject *b) {
  return ttype(a) == ttype(b) && luaV_equalval(L, a, b) != 0;
}

// t[key] through __index handlers; depth is the number of handler steps
// already taken (more than MAXTAGLOOP: "loop in gettable"). The result may
// lie just above the stack top. The stack may be reallocated.
const TObject *luaV_gettable(lua_State *L, const TObject *t, TObject *key, int depth);
// t[key] = val through __newindex handlers. The stack may be reallocated.
void luaV_settable(lua_State *L, const TObject *t, TObject *key, StkId val);

// The handler chain after a raw miss: t is a table whose own entry for key
// is nil, or any other value. At most steps handler values are indexed.
const TObject *luaV_indexchain(lua_State *L, const TObject *t, TObject *key, int steps);

// Arithmetic event op (TM_ADD .. TM_POW, TM_UNM) on values that are not both
// numbers, result in res. The stack may be reallocated.
void luaV_arith(lua_State *L, StkId res, const TObject *b, const TObject *c, TMS op);

// Joins the total values that end at register last (relative to L->base)
// into the first of them.
void luaV_concat(lua_State *L, int total, int last);

// Runs script frames from the current call record; returns the first result
// of the frame whose return brings the count of nested frames (nexeccalls)
// to 0, or null when the coroutine yields.
StkId luaV_execute(lua_State *L, int nexeccalls);

#endif
