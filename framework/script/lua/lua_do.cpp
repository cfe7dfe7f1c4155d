// Calls and returns, protected runs and errors, the growth of the value
// stack and of the call records, coroutines and the protected loader.
//
// An error jumps (longjmp) to the innermost protected run; program
// functions between the two are abandoned without running further code.
// Nothing here relies on destructors for that reason: state that a run
// changes is saved in locals and put back by hand.
#include "framework/script/lua/lua_do.h"

#include <setjmp.h>

#include <cstdlib>
#include <cstring>

#include "framework/script/lua/lua_coroutine.h"
#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_hostquery.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_parser.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_undump.h"
#include "framework/script/lua/lua_vm.h"

// A protected run in progress; the innermost is L->errorJmp.
struct lua_longjmp {
  lua_longjmp *outer;
  jmp_buf landing;
  volatile int code;  // the error status; 0 while none
};

// ---------------------------------------------------------------- errors

void luaD_seterrorobj(lua_State *L, int errcode, StkId oldtop) {
  if (errcode == LUA_ERRMEM) {
    // Interned and fixed when the state was made: nothing to allocate.
    setsvalue2s(oldtop, luaS_newliteral(L, MEMERRMSG));
  } else if (errcode == LUA_ERRERR) {
    setsvalue2s(oldtop, luaS_newliteral(L, "error in error handling"));
  } else {  // run-time and syntax errors leave their value at the top
    *oldtop = L->top[-1];
  }
  L->top = oldtop + 1;
}

void luaD_throw(lua_State *L, int errcode) {
  lua_longjmp *run = L->errorJmp;
  if (run == nullptr) {  // nobody to catch it
    G(L)->panic(L);
    std::exit(EXIT_FAILURE);
  }
  run->code = errcode;
  longjmp(run->landing, 1);
}

int luaD_rawrunprotected(lua_State *L, Pfunc f, void *ud) {
  lua_longjmp run;
  run.code = 0;
  run.outer = L->errorJmp;
  L->errorJmp = &run;
  const int allockind = L->allockind;  // an error may interrupt a buffer growth
  if (setjmp(run.landing) == 0) f(L, ud);
  L->errorJmp = run.outer;
  if (run.code != 0) L->allockind = allockind;
  return run.code;
}

// ---------------------------------------------------------------- stack and records

namespace {

// Makes record the current call.
inline void setcurrent(lua_State *L, CallInfo *record) {
  L->ci = record;
  L->base = record->base;
}

// After the stack moved away from old: every pointer into it follows.
void followstack(lua_State *L, TObject *old) {
  TObject *const fresh = L->stack;
  auto moved = [old, fresh](StkId p) { return fresh + (p - old); };
  L->top = moved(L->top);
  for (GCObject *o = L->openupval; o != nullptr; o = o->next) {
    UpVal *up = static_cast<UpVal *>(o);
    up->v = moved(up->v);
  }
  for (CallInfo *record = L->base_ci; record <= L->ci; ++record) {
    record->base = moved(record->base);
    record->top = moved(record->top);
  }
  setcurrent(L, L->ci);
}

// A stack overflow lets the call records grow past LUA_MAXCALLS for the
// error handling; once the calls have unwound the array shrinks back.
void shrinkrecords(lua_State *L) {
  if (L->size_ci <= LUA_MAXCALLS) return;
  if (saveci(L, L->ci) + 1 < LUA_MAXCALLS) luaD_reallocCI(L, LUA_MAXCALLS);
}

// The next call record, made current (the array grows when full).
CallInfo *pushrecord(lua_State *L) {
  if (L->ci + 1 >= L->end_ci) luaD_growCI(L);
  return ++L->ci;
}

}  // namespace

// Always a new block, even for the same size, so that a stale stack pointer
// shows in tests (the stack stress mode moves the stack at every check).
void luaD_reallocstack(lua_State *L, int newsize) {
  const int slots = newsize + 1 + EXTRA_STACK;
  TObject *const old = L->stack;
  const int oldslots = L->stacksize;
  TObject *fresh = luaM_newvector(L, slots, TObject);
  const int kept = oldslots < slots ? oldslots : slots;
  for (int n = 0; n < kept; ++n) fresh[n] = old[n];
  for (int n = kept; n < slots; ++n) setnilvalue(fresh + n);
  L->stack = fresh;
  L->stacksize = slots;
  L->stack_last = fresh + newsize;
  followstack(L, old);
  luaM_freearray(L, old, oldslots, TObject);
}

void luaD_reallocCI(lua_State *L, int newsize) {
  const ptrdiff_t current = saveci(L, L->ci);
  luaM_reallocvector(L, L->base_ci, L->size_ci, newsize, CallInfo);
  L->size_ci = static_cast<unsigned short>(newsize);
  L->ci = restoreci(L, current);
  L->end_ci = L->base_ci + newsize;
}

void luaD_growstack(lua_State *L, int n) {
  const int size = L->stacksize;
  luaD_reallocstack(L, n <= size ? 2 * size : size + n + EXTRA_STACK);
}

void luaD_movestack(lua_State *L) { luaD_reallocstack(L, L->stacksize - EXTRA_STACK - 1); }

CallInfo *luaD_growCI(lua_State *L) {
  // Past the limit already: the overflow's own error handling overflowed.
  if (L->size_ci > LUA_MAXCALLS) luaD_throw(L, LUA_ERRERR);
  luaD_reallocCI(L, 2 * L->size_ci);
  if (L->size_ci > LUA_MAXCALLS) luaG_runerror(L, "stack overflow");
  return L->ci;
}

// ---------------------------------------------------------------- hooks

void luaD_callhook(lua_State *L, int event, int line) {
  const lua_Hook hook = L->hook;
  if (hook == nullptr || !L->allowhook) return;
  const ptrdiff_t savedtop = savestack(L, L->top);
  const ptrdiff_t recordtop = savestack(L, L->ci->top);
  lua_Debug ar;
  ar.event = event;
  ar.currentline = line;
  // A tail return reports no function of its own.
  ar.i_ci = (event == LUA_HOOKTAILRET) ? 0 : static_cast<int>(saveci(L, L->ci));
  luaD_checkstack(L, LUA_MINSTACK);
  CallInfo *record = L->ci;
  record->top = L->top + LUA_MINSTACK;
  L->allowhook = 0;  // a hook runs without hooks
  L->nCcalls++;      // and cannot yield
  hook(L, &ar);
  L->nCcalls--;
  L->allowhook = 1;
  L->ci->top = restorestack(L, recordtop);
  L->top = restorestack(L, savedtop);
}

// ---------------------------------------------------------------- calls

namespace {

// A vararg function gets its extra arguments in a table (with their count
// as field n), passed as the parameter after the fixed ones; missing fixed
// arguments become nil.
void packvarargs(lua_State *L, int nfixed, StkId firstarg) {
  int given = static_cast<int>(L->top - firstarg);
  if (given < nfixed) {
    luaD_checkstack(L, nfixed - given);
    for (; given < nfixed; ++given) setnilvalue(L->top++);
  }
  const int extra = given - nfixed;
  Table *packed = luaH_new(L, extra, 1);
  StkId first = L->top - extra;
  for (int n = 0; n < extra; ++n) *luaH_setnum(L, packed, n + 1) = first[n];
  TObject countkey;
  setsvalue(&countkey, luaS_newliteral(L, "n"));
  setnvalue(luaH_set(L, packed, &countkey), static_cast<lua_Number>(extra));
  L->top = first;
  sethvalue(L->top, packed);
  incr_top(L);
}

// A called value that is no function: its __call handler is called in its
// place, with the value as the first argument.
StkId callhandlerof(lua_State *L, StkId func) {
  const TObject *found = luaT_gettmbyobj(L, func, TM_CALL);
  if (!ttisfunction(found)) luaG_typeerror(L, func, "call");
  const TObject handler = *found;
  const ptrdiff_t at = savestack(L, func);
  luaD_checkstack(L, 1);
  func = restorestack(L, at);
  for (StkId p = L->top; p > func; --p) *p = p[-1];
  L->top++;
  *func = handler;
  return func;
}

// A script function: its frame (all registers nil above the arguments) and
// call record, ready for luaV_execute.
int enterscript(lua_State *L, StkId func, const Proto *code, int nresults) {
  const ptrdiff_t at = savestack(L, func);
  if (code->is_vararg) packvarargs(L, code->numparams, func + 1);
  luaD_checkstack(L, code->maxstacksize);
  func = restorestack(L, at);
  luaD_openframe(L, pushrecord(L), func, code, nresults);
  if (L->hookmask & LUA_MASKCALL) luaD_callhook(L, LUA_HOOKCALL, -1);
  return PCRLUA;
}

// A program function runs at once with LUA_MINSTACK free slots.
int runnative(lua_State *L, StkId func, int nresults) {
  const ptrdiff_t at = savestack(L, func);
  luaD_checkstack(L, LUA_MINSTACK);
  func = restorestack(L, at);
  CallInfo *record = pushrecord(L);
  record->state = CI_C;
  record->nresults = nresults;
  record->tailcalls = 0;
  record->savedpc = nullptr;
  record->base = L->base = func + 1;
  record->top = L->top + LUA_MINSTACK;
  if (L->hookmask & LUA_MASKCALL) luaD_callhook(L, LUA_HOOKCALL, -1);
  const int results = toC(clvalue(L->base - 1))->f(L);
  if (results < 0) return PCRYIELD;
  luaD_poscall(L, L->top - results);
  return PCRC;
}

// The return hook, then one tail-return event per tail call the returning
// script frame replaced. Kept out of line, so that luaD_poscall without hooks
// saves no registers.
[[gnu::noinline]] StkId returnhooks(lua_State *L, StkId firstResult) {
  const ptrdiff_t at = savestack(L, firstResult);
  luaD_callhook(L, LUA_HOOKRET, -1);
  if (isLua(L->ci)) {
    while (L->ci->tailcalls != 0) {
      L->ci->tailcalls--;
      luaD_callhook(L, LUA_HOOKTAILRET, -1);
    }
  }
  return restorestack(L, at);
}

}  // namespace

int luaD_precall(lua_State *L, StkId func, int nresults) {
  if (!ttisfunction(func)) func = callhandlerof(L, func);
  Closure *callee = clvalue(func);
  if (callee->isC) return runnative(L, func, nresults);
  return enterscript(L, func, toL(callee)->p, nresults);
}

int luaD_poscall(lua_State *L, StkId firstResult) {
  if (L->hookmask & LUA_MASKRET) firstResult = returnhooks(L, firstResult);
  return luaD_closeframe(L, firstResult);
}

void luaD_replaceframe(lua_State *L) {
  CallInfo *callee = L->ci;
  CallInfo *caller = callee - 1;
  StkId from = callee->base - 1;
  StkId to = caller->base - 1;
  const ptrdiff_t used = L->top - from;  // the function and its whole frame
  for (ptrdiff_t n = 0; n < used; ++n) to[n] = from[n];
  caller->top = L->top = to + used;
  caller->base = L->base = to + 1;
  caller->savedpc = callee->savedpc;
  caller->state = callee->state;
  caller->tailcalls++;
  L->ci = caller;
}

void luaD_call(lua_State *L, StkId func, int nResults) {
  const int depth = ++L->nCcalls;
  if (depth >= LUA_MAXCCALLS) {
    if (depth == LUA_MAXCCALLS) luaG_runerror(L, "C stack overflow");
    // Some room is left for handling that error; past it, give up.
    if (depth >= LUA_MAXCCALLS + LUA_MAXCCALLS / 8) luaD_throw(L, LUA_ERRERR);
  }
  // A script function runs here to its end: nothing below a nested call
  // can yield.
  if (luaD_precall(L, func, nResults) == PCRLUA) luaD_poscall(L, luaV_execute(L, 1));
  L->nCcalls--;
}

int luaD_pcall(lua_State *L, Pfunc func, void *u, ptrdiff_t oldtop, ptrdiff_t ef) {
  const unsigned short nesting = L->nCcalls;
  const ptrdiff_t record = saveci(L, L->ci);
  const lu_byte allowhook = L->allowhook;
  const ptrdiff_t outerhandler = L->errfunc;
  L->errfunc = ef;
  const int status = luaD_rawrunprotected(L, func, u);
  if (status != 0) {
    StkId top = restorestack(L, oldtop);
    luaF_close(L, top);  // upvalues of the abandoned frames keep their values
    luaD_seterrorobj(L, status, top);
    L->nCcalls = nesting;
    setcurrent(L, restoreci(L, record));
    L->allowhook = allowhook;
    shrinkrecords(L);
  }
  L->errfunc = outerhandler;
  return status;
}

// ---------------------------------------------------------------- coroutines

namespace {

constexpr int kSuspended = CI_C | CI_YIELD;

void resumebody(lua_State *L, void *ud) {
  const int nargs = *static_cast<int *>(ud);
  StkId firstResult;
  if (L->ci == L->base_ci) {
    // First resume: the function lies below the arguments. A program
    // function has already run (or yielded) when precall returns.
    if (luaD_precall(L, L->top - (nargs + 1), LUA_MULTRET) != PCRLUA) return;
    firstResult = luaV_execute(L, 1);
  } else {
    // The program function that yielded returns the resume's arguments to
    // its script caller, which goes on.
    L->ci->state &= ~CI_YIELD;
    if (luaD_poscall(L, L->top - nargs)) L->top = L->ci->top;
    firstResult = luaV_execute(L, static_cast<int>(saveci(L, L->ci)));
  }
  if (firstResult != nullptr) luaD_poscall(L, firstResult);  // the body returned
}

int refuseresume(lua_State *L, const char *why) {
  StkId slot = L->ci->base;
  setsvalue2s(slot, luaS_new(L, why));
  L->top = slot;
  incr_top(L);
  return LUA_ERRRUN;
}

}  // namespace

bool luaD_isyielded(lua_State *L) { return (L->ci->state & kSuspended) == kSuspended; }

namespace {

// Resumes L with its host-call count starting at base: what the resumer had
// in progress, so that coroutines resuming coroutines count toward
// LUA_MAXCCALLS as nested calls do.
int resumeat(lua_State *L, int nargs, unsigned short base) {
  if (L->ci == L->base_ci) {
    if (nargs >= L->top - L->base) return refuseresume(L, "cannot resume dead coroutine");
  } else if (!luaD_isyielded(L)) {
    return refuseresume(L, "cannot resume non-suspended coroutine");
  }
  if (base >= LUA_MAXCCALLS) {
    // Too deep to run: the arguments go and the coroutine stays as it was,
    // with the message above its stack for the resumer to take.
    L->top -= nargs;
    setsvalue2s(L->top, luaS_new(L, "C stack overflow"));
    incr_top(L);
    return LUA_ERRRUN;
  }
  const lu_byte allowhook = L->allowhook;
  const unsigned short nesting = L->nCcalls;
  const unsigned short outerbase = L->baseCcalls;
  L->nCcalls = L->baseCcalls = base;
  const int status = luaD_rawrunprotected(L, resumebody, &nargs);
  if (status != 0) {  // the coroutine dies: back to its base level
    setcurrent(L, L->base_ci);
    StkId bottom = L->base;
    luaF_close(L, bottom);
    luaD_seterrorobj(L, status, bottom);
    L->allowhook = allowhook;
    shrinkrecords(L);
  }
  L->nCcalls = nesting;
  L->baseCcalls = outerbase;
  return status;
}

}  // namespace

int lua_resume(lua_State *L, int nargs) { return resumeat(L, nargs, 0); }

int lua_resumefrom(lua_State *from, lua_State *co, int nargs) {
  // The resume itself is one more host call of the resumer.
  return resumeat(co, nargs, static_cast<unsigned short>(from->nCcalls + 1));
}

int lua_canyield(lua_State *L) {
  CallInfo *ci = L->ci;
  return L->nCcalls == L->baseCcalls && ci != L->base_ci && !((ci - 1)->state & CI_C);
}

int lua_yield(lua_State *L, int nresults) {
  CallInfo *record = L->ci;
  if (L->nCcalls > L->baseCcalls) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  // The values of the next resume go back to a script caller.
  if (record == L->base_ci || !isLua(record - 1)) luaG_runerror(L, "cannot yield a C function");
  StkId first = L->top - nresults;
  StkId base = L->base;
  if (first > base) {  // the yielded values move down to the frame's base
    for (int n = 0; n < nresults; ++n) base[n] = first[n];
    L->top = base + nresults;
  }
  record->state |= CI_YIELD;
  return -1;
}

// ---------------------------------------------------------------- loading

namespace {

struct LoadJob {
  ZIO *z;
  Mbuffer buff;  // token buffer of this load
  int bin;
};

void loadchunk(lua_State *L, void *ud) {
  LoadJob *job = static_cast<LoadJob *>(ud);
  luaC_checkGC(L);
  ZIO *z = job->z;
  Proto *main;
  if (job->bin) {
    main = luaU_undump(L, z, &job->buff);
  } else {
    if (luaZ_lookahead16(z) == 0xFEFF) {  // UTF-16LE text: skip its mark
      zgetc(z);
      zgetc(z);
      z->wide = 1;
    }
    main = luaY_parser(L, z, &job->buff);
  }
  Closure *chunk = luaF_newLclosure(L, 0, gt(L));
  toL(chunk)->p = main;
  setclvalue(L->top, chunk);
  incr_top(L);
}

}  // namespace

int luaD_protectedparser(lua_State *L, ZIO *z, int bin) {
  LoadJob job;
  job.z = z;
  job.bin = bin;
  luaZ_initbuffer(L, &job.buff);
  // A pcall, not a bare protected run: a finalizer run by the collection
  // step may fail with call records pushed, and the pcall restores them.
  const int status = luaD_pcall(L, loadchunk, &job, savestack(L, L->top), L->errfunc);
  luaZ_freebuffer(L, &job.buff);
  return status;
}
