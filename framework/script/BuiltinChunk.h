// Precompiled chunks built into the program. The build compiles each
// built-in script source (framework/script/builtin/*.lua and the like) with
// the chunk tool (tools/luachunk) under the chunk name it is run with, and
// turns the bytes into a TBuiltinChunk definition linked into the library.
#ifndef VELM_FRAMEWORK_SCRIPT_BUILTINCHUNK_H
#define VELM_FRAMEWORK_SCRIPT_BUILTINCHUNK_H

#include <cstdint>

#include "framework/script/lua/lua.h"

struct TBuiltinChunk {
    const char* name;            // the chunk name it is run with
    const unsigned char* bytes;  // the precompiled chunk
    uint32_t size;
};

// Runs the chunk with lua_dobuffer under its name (errors go to "_ALERT");
// returns the status.
int RunBuiltinChunk(lua_State* L, const TBuiltinChunk& chunk);

// "DumpTable": defines DumpTable, _Internal_DumpTable and _Internal_DumpEntry.
extern const TBuiltinChunk kBuiltinChunk_DumpTable;

#endif  // VELM_FRAMEWORK_SCRIPT_BUILTINCHUNK_H
