// Closures, upvalues and prototypes.
#ifndef VELM_LUA_FUNC_H
#define VELM_LUA_FUNC_H

#include "framework/script/lua/lua_object.h"

// Bytes of a closure with n upvalues (the structs declare room for one).
inline int sizeCclosure(int n) {
  return static_cast<int>(sizeof(CClosure) + sizeof(TObject) * (n - 1));
}
inline int sizeLclosure(int n) {
  return static_cast<int>(sizeof(LClosure) + sizeof(TObject *) * (n - 1));
}

// A prototype with empty vectors and no registers, linked to the collector.
Proto *luaF_newproto(lua_State *L);
// A native closure with nelems nil upvalues and no function yet.
Closure *luaF_newCclosure(lua_State *L, int nelems);
// A script closure over globals e with nelems empty upvalue slots and no
// prototype yet.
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
