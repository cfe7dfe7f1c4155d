// Garbage collector: stop-the-world mark and sweep with weak tables and
// userdata finalizers.
#ifndef VELM_LUA_GC_H
#define VELM_LUA_GC_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"

// Bits of the marked byte.
#define GCMARKBIT 0      // marked in this cycle
#define GCFINALBIT 1     // userdata: not yet finalized; table: weak keys
#define GCWEAKVALBIT 2   // table: weak values
#define GCFIXEDBIT 4     // never collected

// Collects when the byte count has reached the threshold (or always in the
// GC stress mode). May run finalizers.
#define luaC_checkGC(L) \
  { if (G(L)->nblocks >= G(L)->GCthreshold || (luaE_stressmode & LUA_STRESS_GC)) \
      luaC_collectgarbage(L); }

void luaC_separateudata(lua_State *L);
void luaC_callGCTM(lua_State *L);
void luaC_sweep(lua_State *L, int all);
void luaC_collectgarbage(lua_State *L);
// Links a new object at the head of rootgc, unmarked.
void luaC_link(lua_State *L, GCObject *o, lu_byte tt);

#endif
