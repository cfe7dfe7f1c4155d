// Buffered input streams (for the lexer and the chunk reader) and growable
// byte buffers.
#ifndef VELM_LUA_ZIO_H
#define VELM_LUA_ZIO_H

#include "framework/script/lua/lua_limits.h"

#define EOZ (-1)  // end of stream

struct Zio {
  size_t n;               // bytes still unread in the current block
  const char *p;          // current position in the block
  lua_Chunkreader reader;
  void *data;             // the reader's data
  const char *name;
  int wide;               // the text is UTF-16LE (two bytes per character)
};
typedef Zio ZIO;

#define char2int(c) cast(int, cast(unsigned char, (c)))
// Next byte of the stream, or EOZ.
#define zgetc(z) (((z)->n--) > 0 ? char2int(*(z)->p++) : luaZ_fill(z))
#define zname(z) ((z)->name)

void luaZ_init(ZIO *z, lua_Chunkreader reader, void *data, const char *name);
// Bytes missing at the end of the stream (0 when all n were read).
size_t luaZ_read(ZIO *z, void *b, size_t n);
// Next byte without consuming it, or EOZ.
int luaZ_lookahead(ZIO *z);
// Next two bytes as one little-endian 16-bit value without consuming them,
// or EOZ when fewer than two remain.
int luaZ_lookahead16(ZIO *z);
// Fetches the next block and returns its first byte (consumed), or EOZ.
int luaZ_fill(ZIO *z);

// Growable byte buffer.
struct Mbuffer {
  char *buffer;
  size_t size;
};

#define luaZ_initbuffer(L, buff) ((buff)->buffer = NULL, (buff)->size = 0)
#define luaZ_sizebuffer(buff) ((buff)->size)
#define luaZ_buffer(buff) ((buff)->buffer)
#define luaZ_resizebuffer(L, buff, sz) \
  (luaM_reallocvector(L, (buff)->buffer, (buff)->size, sz, char), (buff)->size = (sz))
#define luaZ_freebuffer(L, buff) luaZ_resizebuffer(L, buff, 0)

// Makes the buffer hold at least n bytes (at least LUA_MINBUFFER when it
// grows) and returns it. May raise a memory error.
char *luaZ_openspace(lua_State *L, Mbuffer *buff, size_t n);

#endif
