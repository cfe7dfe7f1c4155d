// Calls and returns, protected calls and errors, the growth of the value
// stack and of the call records, coroutines and the protected loader.
#ifndef VELM_LUA_DO_H
#define VELM_LUA_DO_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_zio.h"

void luaD_growstack(lua_State *L, int n);
// Moves the stack to a new block of the same size (stack stress mode).
void luaD_movestack(lua_State *L);

// Makes room for n more slots above the top. The stack may be reallocated:
// recompute stack pointers after this call.
inline void luaD_checkstack(lua_State *L, int n) {
  if (L->stack_last - L->top <= n)
    luaD_growstack(L, n);
  else if (luaE_stressmode & LUA_STRESS_STACK)
    luaD_movestack(L);
}

inline void incr_top(lua_State *L) {
  luaD_checkstack(L, 1);
  L->top++;
}

// Stack slots and call records as offsets that survive a reallocation.
inline ptrdiff_t savestack(lua_State *L, const TObject *p) { return p - L->stack; }
inline StkId restorestack(lua_State *L, ptrdiff_t n) { return L->stack + n; }
inline ptrdiff_t saveci(lua_State *L, const CallInfo *ci) { return ci - L->base_ci; }
inline CallInfo *restoreci(lua_State *L, ptrdiff_t n) { return L->base_ci + n; }

// What luaD_precall did.
enum {
  PCRLUA,   // made a script function's frame; luaV_execute runs it
  PCRC,     // ran a program function; its results are in place
  PCRYIELD  // a program function yielded
};

// A function run in protected mode.
typedef void (*Pfunc)(lua_State *L, void *ud);

// Compiles the stream (or, bin set, reads a precompiled chunk) into a
// closure pushed on the stack; the status of the protected run.
int luaD_protectedparser(lua_State *L, ZIO *z, int bin);
// Runs the hook for event (line: the current line for a line event).
void luaD_callhook(lua_State *L, int event, int line);
// Prepares the call of the value at func wanting nresults (LUA_MULTRET: all)
// and runs it at once when it is a program function. The stack may be
// reallocated.
int luaD_precall(lua_State *L, StkId func, int nresults);
// Calls the value at func with the arguments above it up to the top
// ("C stack overflow" beyond LUA_MAXCCALLS nested calls).
void luaD_call(lua_State *L, StkId func, int nResults);
// After luaD_precall made a script frame for a tail call: the new frame
// takes the place of its caller's.
void luaD_replaceframe(lua_State *L);
// Runs func in protected mode; on an error the stack is cut back to oldtop
// with the error value there, and the call records, hooks and nesting are
// restored. ef is the error handler's stack offset (0: none).
int luaD_pcall(lua_State *L, Pfunc func, void *u, ptrdiff_t oldtop, ptrdiff_t ef);
// Moves the results starting at firstResult to the function's slot, as many
// as the caller wants, and pops the call record. 0 when the caller takes
// all results.
int luaD_poscall(lua_State *L, StkId firstResult);

// The two halves of a script call that every caller shares: luaD_precall
// and luaD_poscall around their slow cases (growth, varargs, hooks), and the
// interpreter's own calls and returns, which skip those when none applies.
//
// Fills record, the new current call, for script function code at func
// (its arguments above it, the stack grown for its frame): the frame's
// registers above the arguments are nil.
inline void luaD_openframe(lua_State *L, CallInfo *record, StkId func, const Proto *code, int nresults) {
  record->state = CI_HASFRAME | CI_SAVEDPC;
  record->nresults = nresults;
  record->tailcalls = 0;
  record->savedpc = code->code;
  const StkId base = func + 1;
  record->base = L->base = base;
  const StkId top = base + code->maxstacksize;
  record->top = top;
  for (StkId slot = L->top; slot < top; ++slot) setnilvalue(slot);
  L->top = top;
}

// Ends the current call without hooks: the results from first up to the
// top replace the function, as many as the call wanted (nil-padded), and
// the caller's record becomes current. True when a fixed count was wanted.
inline bool luaD_closeframe(lua_State *L, StkId first) {
  CallInfo *const done = L->ci;
  const int wanted = done->nresults;
  StkId to = done->base - 1;
  CallInfo *const caller = done - 1;
  L->ci = caller;
  L->base = caller->base;
  const StkId top = L->top;
  int missing = wanted;  // LUA_MULTRET (-1) never counts down to zero
  for (; missing != 0 && first < top; --missing) *to++ = *first++;
  for (; missing > 0; --missing) setnilvalue(to++);
  L->top = to;
  return wanted != LUA_MULTRET;
}
void luaD_reallocCI(lua_State *L, int newsize);
void luaD_reallocstack(lua_State *L, int newsize);
CallInfo *luaD_growCI(lua_State *L);

// Raises the error with the given status (its value at the top, or made
// from the status); never returns.
[[noreturn]] void luaD_throw(lua_State *L, int errcode);
int luaD_rawrunprotected(lua_State *L, Pfunc f, void *ud);

// Puts the error value of a status at oldtop and the top above it.
void luaD_seterrorobj(lua_State *L, int errcode, StkId oldtop);

#endif
