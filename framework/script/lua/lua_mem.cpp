// Memory interface of the engine.
#include "framework/script/lua/lua_mem.h"

#include <stdlib.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_state.h"

// A growing vector has room for at least this many entries.
constexpr int kLeastVectorSize = 4;

void *luaM_defaultalloc(void *, void *block, size_t, size_t nsize, int, int) {
  if (block == nullptr) return nsize != 0 ? malloc(nsize) : nullptr;
  if (nsize != 0) return realloc(block, nsize);
  free(block);
  return nullptr;
}

void luaM_toobig(lua_State *L) { luaG_runerror(L, "memory allocation error: block too big"); }

// Doubling stops at limit: a vector at half the limit or more takes the
// limit itself, unless that would add fewer than kLeastVectorSize entries.
void *luaM_growaux(lua_State *L, void *block, int *size, int size_elems, int limit,
                   const char *errormsg) {
  const int current = *size;
  int grown;
  if (current < limit / 2) {
    grown = current * 2 < kLeastVectorSize ? kLeastVectorSize : current * 2;
  } else if (limit - current > kLeastVectorSize) {
    grown = limit;
  } else {
    luaG_runerror(L, "%s", errormsg);
  }
  const lu_mem oldBytes = static_cast<lu_mem>(current) * static_cast<lu_mem>(size_elems);
  void *moved = luaM_realloc(L, block, oldBytes,
                             luaM_vectorbytes(L, grown, static_cast<size_t>(size_elems)));
  *size = grown;  // only once the block is there
  return moved;
}

void *luaM_realloc(lua_State *L, void *block, lu_mem oldsize, lu_mem size) {
  if (size >= MAX_SIZET) luaG_runerror(L, "memory allocation error: block too big");
  global_State *shared = G(L);
  // The default allocation function is called directly (and inlined here),
  // as nearly every state uses it.
  const lua_Alloc allocate = shared->frealloc;
  void *result = allocate == luaM_defaultalloc
                     ? luaM_defaultalloc(shared->ud, block, oldsize, size, 0, L->allockind)
                     : allocate(shared->ud, block, oldsize, size, 0, L->allockind);
  if (size == 0) {
    result = nullptr;  // whatever the allocation function gave back for a release
  } else if (result == nullptr) {
    luaD_throw(L, LUA_ERRMEM);
  }
  shared->nblocks += size - oldsize;  // wraps as intended when the block shrinks
  return result;
}
