// Coroutine queries of the engine for host functions that may yield.
#ifndef VELM_FRAMEWORK_SCRIPT_LUA_LUA_COROUTINE_H
#define VELM_FRAMEWORK_SCRIPT_LUA_LUA_COROUTINE_H

#include "framework/script/lua/lua.h"

// Whether the running program function could yield now: 0 when a host call
// (a protected call, a metamethod, a program function calling back into
// scripts) stands between it and the coroutine's resume, or when it was
// not called from a script function.
LUA_API int lua_canyield(lua_State *L);

#endif  // VELM_FRAMEWORK_SCRIPT_LUA_LUA_COROUTINE_H
