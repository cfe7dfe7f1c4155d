// Memory interface of the engine.
#include "framework/script/lua/lua_mem.h"

#include <stdlib.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_state.h"

#define MINSIZEARRAY 4

void *luaM_defaultalloc(void *ud, void *block, size_t osize, size_t nsize, int reserved,
                        int kind) {
  (void)ud;
  (void)osize;
  (void)reserved;
  (void)kind;
  if (nsize == 0) {
    free(block);
    return NULL;
  }
  return realloc(block, nsize);
}

lu_mem luaM_vectorbytes(lua_State *L, long long n, size_t elemsize) {
  if (n < 0 || cast(unsigned long long, n) > cast(unsigned long long, MAX_SIZET) / elemsize)
    luaG_runerror(L, "memory allocation error: block too big");
  return cast(lu_mem, n) * cast(lu_mem, elemsize);
}

void *luaM_growaux(lua_State *L, void *block, int *size, int size_elems, int limit,
                   const char *errormsg) {
  int newsize;
  if (*size >= limit / 2) {  // cannot double it
    if (*size < limit - MINSIZEARRAY)  // still have at least MINSIZEARRAY free places?
      newsize = limit;
    else
      luaG_runerror(L, "%s", errormsg);
  } else {
    newsize = (*size) * 2;
    if (newsize < MINSIZEARRAY) newsize = MINSIZEARRAY;
  }
  void *newblock = luaM_realloc(L, block, cast(lu_mem, *size) * cast(lu_mem, size_elems),
                                luaM_vectorbytes(L, newsize, cast(size_t, size_elems)));
  *size = newsize;  // update only after the allocation succeeded
  return newblock;
}

void *luaM_realloc(lua_State *L, void *block, lu_mem oldsize, lu_mem size) {
  if (size >= MAX_SIZET) luaG_runerror(L, "memory allocation error: block too big");
  global_State *g = G(L);
  void *result = g->frealloc(g->ud, block, oldsize, size, 0, L->allockind);
  if (size == 0) {
    result = NULL;
  } else if (result == NULL) {
    luaD_throw(L, LUA_ERRMEM);
  }
  g->nblocks -= oldsize;
  g->nblocks += size;
  return result;
}
