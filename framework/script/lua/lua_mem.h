// Memory interface: every block of the engine goes through luaM_realloc,
// which calls the state's allocation function and keeps the byte count.
#ifndef VELM_LUA_MEM_H
#define VELM_LUA_MEM_H

#include "framework/script/lua/lua_limits.h"

#define MEMERRMSG "not enough memory"

// Resizes a block (oldsize 0: new block; size 0: free). Raises "memory
// allocation error: block too big" for sizes of MAX_SIZET or more and the
// memory error when the allocator fails.
void *luaM_realloc(lua_State *L, void *oldblock, lu_mem oldsize, lu_mem size);
// Bytes of a vector of n elements; a count that is negative or whose byte
// size would not fit raises "memory allocation error: block too big" (on a
// 32-bit host the product would otherwise wrap to a small block). Inline:
// every table and vector allocation asks.
[[noreturn]] void luaM_toobig(lua_State *L);
inline lu_mem luaM_vectorbytes(lua_State *L, long long n, size_t elemsize) {
  const unsigned long long most = static_cast<unsigned long long>(MAX_SIZET) / elemsize;
  if (n < 0 || static_cast<unsigned long long>(n) > most) luaM_toobig(L);
  return static_cast<lu_mem>(n) * static_cast<lu_mem>(elemsize);
}
// Doubles a vector (at least 4 entries) up to limit; raises overflowMessage
// as a run-time error when the limit is reached.
void *luaM_growaux(lua_State *L, void *block, int *size, int size_elem, int limit, const char *overflowMessage);

#define luaM_free(L, b, s) luaM_realloc(L, (b), (s), 0)
#define luaM_freelem(L, b) luaM_realloc(L, (b), sizeof(*(b)), 0)
#define luaM_freearray(L, b, n, t) luaM_realloc(L, (b), cast(lu_mem, n) * cast(lu_mem, sizeof(t)), 0)

#define luaM_malloc(L, t) luaM_realloc(L, NULL, 0, (t))
#define luaM_new(L, t) cast(t *, luaM_malloc(L, sizeof(t)))
#define luaM_newvector(L, n, t) cast(t *, luaM_malloc(L, luaM_vectorbytes(L, n, sizeof(t))))

#define luaM_growvector(L, v, nelems, size, t, limit, e) \
  if (((nelems) + 1) > (size)) ((v) = cast(t *, luaM_growaux(L, v, &(size), sizeof(t), limit, e)))

#define luaM_reallocvector(L, v, oldn, n, t) \
  ((v) = cast(t *, luaM_realloc(L, v, cast(lu_mem, oldn) * cast(lu_mem, sizeof(t)), \
                                luaM_vectorbytes(L, n, sizeof(t)))))

// The default allocation function of lua_open: the runtime library's
// realloc and free.
void *luaM_defaultalloc(void *ud, void *block, size_t osize, size_t nsize, int reserved,
                        int kind);

#endif
