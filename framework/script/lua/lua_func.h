// Closures, upvalues and prototypes.
#ifndef VELM_LUA_FUNC_H
#define VELM_LUA_FUNC_H

#include "framework/script/lua/lua_object.h"

#define sizeCclosure(n) (cast(int, sizeof(CClosure)) + cast(int, sizeof(TObject) * ((n) - 1)))
#define sizeLclosure(n) (cast(int, sizeof(LClosure)) + cast(int, sizeof(TObject *) * ((n) - 1)))

Proto *luaF_newproto(lua_State *L);
Closure *luaF_newCclosure(lua_State *L, int nelems);
Closure *luaF_newLclosure(lua_State *L, int nelems, TObject *e);
// The open upvalue of stack slot level (created when absent).
UpVal *luaF_findupval(lua_State *L, StkId level);
// Closes every open upvalue at or above level.
void luaF_close(lua_State *L, StkId level);
void luaF_freeproto(lua_State *L, Proto *f);
void luaF_freeclosure(lua_State *L, Closure *c);
// Name of the local_number-th local variable active at pc, or null.
const char *luaF_getlocalname(const Proto *func, int local_number, int pc);

#endif
