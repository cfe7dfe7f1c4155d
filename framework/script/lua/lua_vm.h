// The interpreter of compiled functions and its helpers.
#ifndef VELM_LUA_VM_H
#define VELM_LUA_VM_H

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_tm.h"

// A number converted to a string in place (narrow); strings stay.
#define tostring(L, o) ((ttype(o) == LUA_TSTRING) || (luaV_tostring(L, o)))
#define tonumber(o, n) (ttype(o) == LUA_TNUMBER || (((o) = luaV_tonumber(o, n)) != NULL))
#define equalobj(L, o1, o2) (ttype(o1) == ttype(o2) && luaV_equalval(L, o1, o2))

int luaV_lessthan(lua_State *L, const TObject *l, const TObject *r);
int luaV_lessequal(lua_State *L, const TObject *l, const TObject *r);
int luaV_equalval(lua_State *L, const TObject *t1, const TObject *t2);
// The number itself; a string or wide string that reads as a number (into
// n); else null.
const TObject *luaV_tonumber(const TObject *obj, TObject *n);
int luaV_tostring(lua_State *L, StkId obj);
int luaV_towstring(lua_State *L, StkId obj);
// Indexing with metamethods; loop counts steps ("loop in gettable"). The
// stack may be reallocated.
const TObject *luaV_gettable(lua_State *L, const TObject *t, TObject *key, int loop);
void luaV_settable(lua_State *L, const TObject *t, TObject *key, StkId val);
// Runs script frames from the current call record; returns after
// nexeccalls frames have returned (with the first result's slot) or null
// when the coroutine yields.
StkId luaV_execute(lua_State *L, int nexeccalls);
// Concatenates total values ending at register last (relative to L->base).
void luaV_concat(lua_State *L, int total, int last);

#endif
