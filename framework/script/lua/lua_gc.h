// The collector: a whole-heap mark and sweep that runs to completion each
// time it is triggered, with weak tables and __gc finalizers for userdata.
#ifndef VELM_LUA_GC_H
#define VELM_LUA_GC_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"

// Bit numbers in GCObject::marked.
constexpr int GCMARKBIT = 0;     // reached in the running collection
constexpr int GCFINALBIT = 1;    // userdata: finalizer not yet run; table: keys are weak
constexpr int GCWEAKVALBIT = 2;  // table: values are weak
constexpr int GCFIXEDBIT = 4;    // lives as long as the state

void luaC_collectgarbage(lua_State *L);

// Runs a collection when the state holds as many bytes as its threshold (on
// every call in the collector stress mode). Finalizers may run, so the
// stack may be reallocated.
inline void luaC_checkGC(lua_State *L) {
  const global_State *g = G(L);
  if (g->nblocks >= g->GCthreshold || (luaE_stressmode & LUA_STRESS_GC)) luaC_collectgarbage(L);
}

// Moves the unreachable userdata that have a __gc handler to the
// finalization list (used by the state's closing with nothing marked).
void luaC_separateudata(lua_State *L);
// Runs every pending __gc handler.
void luaC_callGCTM(lua_State *L);
// Frees what the last marking did not reach, or everything when all is set.
void luaC_sweep(lua_State *L, int all);
// Puts a new object of tag tt at the head of rootgc, unmarked.
void luaC_link(lua_State *L, GCObject *o, lu_byte tt);

#endif
