// Precompiled chunks: reader and writer.
#ifndef VELM_LUA_UNDUMP_H
#define VELM_LUA_UNDUMP_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_zio.h"

// Reads a precompiled chunk (signature included) and returns its main
// prototype, or raises a syntax error.
Proto *luaU_undump(lua_State *L, ZIO *Z, Mbuffer *buff);
// 1 on a little-endian host.
int luaU_endianness(void);
// Writes the chunk of prototype f through w, in this host's byte order.
void luaU_dump(lua_State *L, const Proto *f, lua_Chunkwriter w, void *data);
// The same in a chosen byte order (1 little-endian, 0 big-endian); chunks
// of either order load on any host.
void luaU_dumporder(lua_State *L, const Proto *f, lua_Chunkwriter w, void *data,
                    int littleendian);

// Header constants.
#define LUA_SIGNATURE "\033Lua"
#define LUAC_VERSION 0x50   // last format version understood
#define LUAC_VERSION0 0x50  // first format version understood
#define LUAC_TEST_NUMBER ((lua_Number)3.14159265358979323846E7)

#endif
