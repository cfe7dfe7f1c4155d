/*
 * Passes precompiled bytes to Lua, whose buffer loader takes char pointers.
 */
#include "framework/script/BuiltinChunk.h"

#include "framework/script/lua/lauxlib.h"

int RunBuiltinChunk(lua_State* L, const TBuiltinChunk& chunk) {
    return lua_dobuffer(L, reinterpret_cast<const char*>(chunk.bytes), chunk.size, chunk.name);
}
