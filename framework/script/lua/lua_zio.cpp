// Buffered input streams and the growable byte buffer.
#include "framework/script/lua/lua_zio.h"

#include <string.h>

#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

void luaZ_init(ZIO *z, lua_Chunkreader reader, void *data, const char *name) {
  *z = Zio{0, nullptr, reader, data, name, 0};
}

namespace {

// Asks the reader for a block; false at the end of the stream. Readers get
// no state: a stream may be read outside any call.
bool pullBlock(ZIO *z) {
  size_t size = 0;
  const char *block = z->reader(nullptr, z->data, &size);
  if (block == nullptr || size == 0) return false;
  z->next = block;
  z->left = size;
  return true;
}

// Makes sure the current block has a byte left; false at the end.
bool ensureByte(ZIO *z) { return z->left > 0 || pullBlock(z); }

}  // namespace

int luaZ_fill(ZIO *z) {
  if (!pullBlock(z)) return EOZ;
  z->left--;
  return zbyte(*z->next++);
}

int luaZ_lookahead(ZIO *z) { return ensureByte(z) ? zbyte(*z->next) : EOZ; }

int luaZ_lookahead16(ZIO *z) {
  if (!ensureByte(z) || z->left < 2) return EOZ;
  return zbyte(z->next[0]) | zbyte(z->next[1]) << 8;
}

size_t luaZ_read(ZIO *z, void *b, size_t n) {
  char *out = static_cast<char *>(b);
  size_t missing = n;
  while (missing > 0) {
    if (!ensureByte(z)) break;
    size_t chunk = missing < z->left ? missing : z->left;
    memcpy(out, z->next, chunk);
    z->next += chunk;
    z->left -= chunk;
    out += chunk;
    missing -= chunk;
  }
  return missing;
}

void luaZ_resizebuffer(lua_State *L, Mbuffer *buff, size_t size) {
  luaM_reallocvector(L, buff->buffer, buff->size, size, char);
  buff->size = size;
}

char *luaZ_openspace(lua_State *L, Mbuffer *buff, size_t n) {
  if (n <= buff->size) return buff->buffer;
  size_t wanted = n < static_cast<size_t>(LUA_MINBUFFER) ? LUA_MINBUFFER : n;
  // The kind tells the allocation function that the shared buffer grows. A
  // memory error leaves through here; whoever catches it resets the kind.
  int kind = L->allockind;
  L->allockind = LUA_ALLOCKIND_BUFFER;
  luaZ_resizebuffer(L, buff, wanted);
  L->allockind = kind;
  return buff->buffer;
}
