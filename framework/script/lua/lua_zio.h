// Buffered input streams (read by the lexer and the chunk reader) and the
// growable byte buffer.
#ifndef VELM_LUA_ZIO_H
#define VELM_LUA_ZIO_H

#include "framework/script/lua/lua_limits.h"

// The value every read function gives at the end of the stream.
constexpr int EOZ = -1;

// A stream pulls blocks from a reader function and hands them out byte by
// byte. `left` bytes of the current block remain, starting at `next`.
struct Zio {
  size_t left;
  const char *next;
  lua_Chunkreader reader;
  void *data;        // passed back to the reader
  const char *name;  // chunk name, for messages
  int wide;          // the text is UTF-16LE (two bytes per character)
};
typedef Zio ZIO;

void luaZ_init(ZIO *z, lua_Chunkreader reader, void *data, const char *name);
// Pulls the next block and consumes its first byte; EOZ when the reader has
// no more (a null block or an empty one ends the stream for good).
int luaZ_fill(ZIO *z);
// The next byte, left in the stream; EOZ at the end.
int luaZ_lookahead(ZIO *z);
// The next two bytes as one little-endian 16-bit value, left in the stream;
// EOZ when the current block holds fewer than two (a one-byte block makes
// the text count as single-byte text).
int luaZ_lookahead16(ZIO *z);
// Copies n bytes into b across blocks; returns how many were missing when
// the stream ended first (0: all read).
size_t luaZ_read(ZIO *z, void *b, size_t n);

inline int zbyte(char c) { return static_cast<unsigned char>(c); }

// Consumes and returns the next byte, or EOZ.
inline int zgetc(ZIO *z) {
  if (z->left == 0) return luaZ_fill(z);
  z->left--;
  return zbyte(*z->next++);
}

inline const char *zname(const ZIO *z) { return z->name; }

// Growable byte buffer, owned by whoever embeds it; freed with
// luaZ_freebuffer.
struct Mbuffer {
  char *buffer;
  size_t size;
};

inline void luaZ_initbuffer(lua_State *, Mbuffer *buff) {
  buff->buffer = nullptr;
  buff->size = 0;
}
inline size_t luaZ_sizebuffer(const Mbuffer *buff) { return buff->size; }
inline char *luaZ_buffer(const Mbuffer *buff) { return buff->buffer; }
// Gives the buffer exactly size bytes (0 frees it). May raise a memory error.
void luaZ_resizebuffer(lua_State *L, Mbuffer *buff, size_t size);
inline void luaZ_freebuffer(lua_State *L, Mbuffer *buff) { luaZ_resizebuffer(L, buff, 0); }

// Makes the buffer hold at least n bytes (at least LUA_MINBUFFER when it
// grows) and returns it. The allocation is marked as buffer growth. May
// raise a memory error.
char *luaZ_openspace(lua_State *L, Mbuffer *buff, size_t n);

#endif
