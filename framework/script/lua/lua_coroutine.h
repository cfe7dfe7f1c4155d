// Coroutine queries of the engine for host functions that may yield.
#ifndef VELM_FRAMEWORK_SCRIPT_LUA_LUA_COROUTINE_H
#define VELM_FRAMEWORK_SCRIPT_LUA_LUA_COROUTINE_H

#include "framework/script/lua/lua.h"

// Whether the running program function could yield now: 0 when a host call
// (a protected call, a metamethod, a program function calling back into
// scripts) stands between it and the coroutine's resume, or when it was
// not called from a script function.
LUA_API int lua_canyield(lua_State *L);

// lua_resume of co made by a function running on thread from (the
// coroutine library's resume and wrap): co's nested calls count on from's,
// so coroutines resuming coroutines end in a "C stack overflow" error as any
// deep nesting of calls does. Too deep to start, co is left as it was, the
// arguments dropped, and the message stands on its stack.
LUA_API int lua_resumefrom(lua_State *from, lua_State *co, int nargs);

#endif  // VELM_FRAMEWORK_SCRIPT_LUA_LUA_COROUTINE_H
