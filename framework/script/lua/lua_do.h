// Calls, protected calls, errors, stack growth and the protected loader.
#ifndef VELM_LUA_DO_H
#define VELM_LUA_DO_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_zio.h"

// Makes room for n more slots above the top. The stack may be reallocated:
// recompute stack pointers after this call.
#define luaD_checkstack(L, n) \
  do { \
    if ((char *)L->stack_last - (char *)L->top <= (n) * (int)sizeof(TObject)) \
      luaD_growstack(L, n); \
    else if (luaE_stressmode & LUA_STRESS_STACK) \
      luaD_movestack(L); \
  } while (0)

#define incr_top(L) do { luaD_checkstack(L, 1); L->top++; } while (0)

#define savestack(L, p) ((char *)(p) - (char *)L->stack)
#define restorestack(L, n) ((TObject *)((char *)L->stack + (n)))

#define saveci(L, p) ((char *)(p) - (char *)L->base_ci)
#define restoreci(L, n) ((CallInfo *)((char *)L->base_ci + (n)))

// Results of luaD_precall.
#define PCRLUA 0    // a script function's frame is ready; run luaV_execute
#define PCRC 1      // a program function ran and its results are in place
#define PCRYIELD 2  // a program function yielded

// Type of the functions run in protected mode.
typedef void (*Pfunc)(lua_State *L, void *ud);

void luaD_resetprotection(lua_State *L);
// Compiles (or undumps, first byte 27) the stream into a closure at the top.
int luaD_protectedparser(lua_State *L, ZIO *z, int bin);
void luaD_callhook(lua_State *L, int event, int line);
// Prepares the call of the function at func wanting nresults. The stack may
// be reallocated.
int luaD_precall(lua_State *L, StkId func, int nresults);
// Calls the function at func (arguments above it) through the call entry
// (counts nested calls: "C stack overflow").
void luaD_call(lua_State *L, StkId func, int nResults);
int luaD_pcall(lua_State *L, Pfunc func, void *u, ptrdiff_t oldtop, ptrdiff_t ef);
// Moves the results starting at firstResult to the function's slot and pops
// the call record. Returns 0 when the caller wants all results.
int luaD_poscall(lua_State *L, StkId firstResult);
void luaD_reallocCI(lua_State *L, int newsize);
void luaD_reallocstack(lua_State *L, int newsize);
void luaD_growstack(lua_State *L, int n);
// Moves the stack to a new block of the same size (stack stress mode).
void luaD_movestack(lua_State *L);
CallInfo *luaD_growCI(lua_State *L);

// Raises the error with the given status (value at the top, or set by the
// caller); never returns.
[[noreturn]] void luaD_throw(lua_State *L, int errcode);
int luaD_rawrunprotected(lua_State *L, Pfunc f, void *ud);

// Sets the error value of a status at oldtop.
void luaD_seterrorobj(lua_State *L, int errcode, StkId oldtop);

#endif
