// Basic internal types and the engine's fixed limits.
#ifndef VELM_LUA_LIMITS_H
#define VELM_LUA_LIMITS_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include "framework/script/lua/lua.h"

using lu_byte = unsigned char;
using lu_int32 = uint32_t;
using lu_hash = uint32_t;  // string hashes
using lu_mem = size_t;     // byte counts of the collector
using l_mem = ptrdiff_t;

// Instructions are 32-bit words in every build (the chunk format relies on it).
using Instruction = lu_int32;

// Counters compared with "+ 2" stay clear of overflow below this.
constexpr int MAX_INT = INT_MAX - 2;
constexpr lu_mem MAX_LUMEM = static_cast<lu_mem>(~static_cast<lu_mem>(0)) - 2;
// Largest block the allocator is asked for: the size limit of a 32-bit size
// word, the same in every build.
constexpr size_t MAX_SIZET = static_cast<size_t>(4294967293u);

// Stacks and calls.
constexpr int BASIC_STACK_SIZE = 2 * LUA_MINSTACK;  // usable slots of a new stack
constexpr int EXTRA_STACK = 5;                      // reserved above the usable part
constexpr int BASIC_CI_SIZE = 8;                    // call records of a new thread
constexpr int LUA_MAXCALLS = 4096;                  // call records ("stack overflow")
constexpr int LUA_MAXCCALLS = 200;                  // nested luaD_call ("C stack overflow")
constexpr int LUA_MAXCSTACK = 2048;                 // slots lua_checkstack grants a call

// Compiled functions. MAXSTACK is also where RK operands switch from
// registers to constants.
constexpr int MAXSTACK = 250;            // registers per function
constexpr int MAXVARS = 200;             // active local variables per function
constexpr int MAXUPVALUES = 32;          // upvalues per function
constexpr int MAXPARAMS = 100;           // parameters per function
constexpr int LUA_MAXPARSERLEVEL = 200;  // nesting of expressions and blocks
constexpr unsigned int MAXSSIZE = 4294967293u;  // "string size overflow" above this length

// Initial size of the string table; least size of the shared buffer once it grows.
constexpr int MINSTRTABSIZE = 32;
constexpr int LUA_MINBUFFER = 32;

// Steps of __index / __newindex chains before "loop in gettable".
constexpr int MAXTAGLOOP = 100;

#define cast(t, exp) ((t)(exp))

#endif
