// Buffered input streams.
#include "framework/script/lua/lua_zio.h"

#include <string.h>

#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

int luaZ_fill(ZIO *z) {
  size_t size;
  const char *buff = z->reader(NULL, z->data, &size);
  if (buff == NULL || size == 0) return EOZ;
  z->n = size - 1;
  z->p = buff;
  return char2int(*(z->p++));
}

int luaZ_lookahead(ZIO *z) {
  if (z->n == 0) {
    int c = luaZ_fill(z);
    if (c == EOZ) return EOZ;
    z->n++;  // put the byte back
    z->p--;
  }
  return char2int(*z->p);
}

// Two bytes are only reported when they lie in the current block; a block
// of a single byte makes the text count as single-byte text.
int luaZ_lookahead16(ZIO *z) {
  if (luaZ_lookahead(z) == EOZ) return EOZ;
  if (z->n < 2) return EOZ;
  return char2int(z->p[0]) | (char2int(z->p[1]) << 8);
}

void luaZ_init(ZIO *z, lua_Chunkreader reader, void *data, const char *name) {
  z->reader = reader;
  z->data = data;
  z->name = name;
  z->n = 0;
  z->p = NULL;
  z->wide = 0;
}

size_t luaZ_read(ZIO *z, void *b, size_t n) {
  char *out = static_cast<char *>(b);
  while (n) {
    if (luaZ_lookahead(z) == EOZ) return n;  // bytes missing
    size_t m = (n <= z->n) ? n : z->n;     // take what the block has
    memcpy(out, z->p, m);
    z->n -= m;
    z->p += m;
    out += m;
    n -= m;
  }
  return 0;
}

char *luaZ_openspace(lua_State *L, Mbuffer *buff, size_t n) {
  if (n > buff->size) {
    if (n < LUA_MINBUFFER) n = LUA_MINBUFFER;
    int oldkind = L->allockind;
    L->allockind = LUA_ALLOCKIND_BUFFER;
    luaZ_resizebuffer(L, buff, n);  // on a memory error the kind is reset by the catcher
    L->allockind = oldkind;
  }
  return buff->buffer;
}
