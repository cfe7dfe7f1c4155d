// Open functions of the standard libraries of the script engine. Each one
// registers its library in the state's table of globals.
#ifndef VELM_LUALIB_H
#define VELM_LUALIB_H

#include "framework/script/lua/lua.h"

#define LUALIB_OPEN_API extern

// Base functions, "coroutine", "_LOADED", and the per-type metatables
// published in the registry under "_boolean" ... "_wstring".
#define LUA_COLIBNAME "coroutine"
LUALIB_OPEN_API int luaopen_base(lua_State *L);

// "table"; leaves the library table on the stack.
#define LUA_TABLIBNAME "table"
LUALIB_OPEN_API int luaopen_table(lua_State *L);

// "string", which also becomes the per-type metatable of strings; leaves the
// library table on the stack.
#define LUA_STRLIBNAME "string"
LUALIB_OPEN_API int luaopen_string(lua_State *L);

// "math" and the global "__pow" (the handler of '^' on non-numbers); leaves
// the library table on the stack.
#define LUA_MATHLIBNAME "math"
LUALIB_OPEN_API int luaopen_math(lua_State *L);

// Where math.random draws its 15-bit values (0 .. 32767) and math.randomseed
// sends its seed, for every state of the process. The host points them at
// its own generator; null restores the library's own.
typedef int (*lua_RandomDraw)(void);
typedef void (*lua_RandomSeed)(unsigned seed);
LUALIB_OPEN_API void lua_setrandomsource(lua_RandomDraw draw, lua_RandomSeed seed);

#endif
