// Basic internal types and the engine's fixed limits.
#ifndef VELM_LUA_LIMITS_H
#define VELM_LUA_LIMITS_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include "framework/script/lua/lua.h"

typedef unsigned char lu_byte;
typedef uint32_t lu_int32;
typedef uint32_t lu_hash;
typedef size_t lu_mem;   // byte counts of the collector
typedef ptrdiff_t l_mem;

#define MAX_INT (INT_MAX - 2)  // room for "+2" tests without overflow
#define MAX_LUMEM ((lu_mem)(~(lu_mem)0) - 2)
// Largest block the allocator is asked for: the size limit of a 32-bit size
// word, the same in every build.
#define MAX_SIZET ((size_t)4294967293u)

// One instruction word.
typedef lu_int32 Instruction;

// Stack slots a program function may use without asking (LUA_MINSTACK).
#define BASIC_STACK_SIZE (2 * LUA_MINSTACK)  // 40 usable slots of a new stack
#define EXTRA_STACK 5                        // reserved above the usable part
#define BASIC_CI_SIZE 8                      // call records of a new thread
#define LUA_MAXCALLS 4096                    // call records ("stack overflow")
#define LUA_MAXCCALLS 200                    // nested luaD_call ("C stack overflow")
#define LUA_MAXCSTACK 2048                   // slots lua_checkstack grants a call

// Limits of compiled functions.
#define MAXSTACK 250      // registers per function (also the RK split)
#define MAXVARS 200       // active local variables per function
#define MAXUPVALUES 32    // upvalues per function
#define MAXPARAMS 100     // parameters per function
#define LUA_MAXPARSERLEVEL 200  // nesting of expressions and blocks
#define MAXSSIZE 4294967293u    // "string size overflow" above this length

// Size of the string table when a state opens; minimum size of the shared
// buffer when it grows.
#define MINSTRTABSIZE 32
#define LUA_MINBUFFER 32

// Steps of __index / __newindex chains before "loop in gettable".
#define MAXTAGLOOP 100

#define cast(t, exp) ((t)(exp))

#endif
