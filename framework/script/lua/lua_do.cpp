// Calls, protected calls, errors, stack growth, coroutines and loading.
//
// Errors unwind with longjmp to the innermost protected frame; frames of
// program functions in between are abandoned without running further code.
#include "framework/script/lua/lua_do.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "framework/script/lua/lua_coroutine.h"
#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_parser.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_undump.h"
#include "framework/script/lua/lua_vm.h"

// Protected frame.
struct lua_longjmp {
  lua_longjmp *previous;
  jmp_buf b;
  volatile int status;
};

void luaD_seterrorobj(lua_State *L, int errcode, StkId oldtop) {
  switch (errcode) {
    case LUA_ERRMEM:
      setsvalue2s(oldtop, luaS_newliteral(L, MEMERRMSG));  // fixed: no allocation
      break;
    case LUA_ERRERR:
      setsvalue2s(oldtop, luaS_newliteral(L, "error in error handling"));
      break;
    case LUA_ERRSYNTAX:
    case LUA_ERRRUN:
    default:
      setobjs2s(oldtop, L->top - 1);  // the error value is at the top
      break;
  }
  L->top = oldtop + 1;
}

void luaD_throw(lua_State *L, int errcode) {
  if (L->errorJmp) {
    L->errorJmp->status = errcode;
    longjmp(L->errorJmp->b, 1);
  }
  G(L)->panic(L);
  exit(EXIT_FAILURE);
}

int luaD_rawrunprotected(lua_State *L, Pfunc f, void *ud) {
  lua_longjmp lj;
  lj.status = 0;
  lj.previous = L->errorJmp;
  L->errorJmp = &lj;
  int oldkind = L->allockind;
  if (setjmp(lj.b) == 0) f(L, ud);
  L->errorJmp = lj.previous;
  if (lj.status != 0) L->allockind = oldkind;  // an error may leave a buffer growth
  return lj.status;
}

// After a stack overflow the call records may exceed the limit; give the
// space back once the calls have unwound.
static void restore_stack_limit(lua_State *L) {
  if (L->size_ci > LUA_MAXCALLS) {
    int inuse = cast(int, L->ci - L->base_ci);
    if (inuse + 1 < LUA_MAXCALLS) luaD_reallocCI(L, LUA_MAXCALLS);
  }
}

// ---------------------------------------------------------------- stack

static void correctstack(lua_State *L, TObject *oldstack) {
  L->top = (L->top - oldstack) + L->stack;
  for (GCObject *up = L->openupval; up != NULL; up = up->next) {
    UpVal *uv = static_cast<UpVal *>(up);
    uv->v = (uv->v - oldstack) + L->stack;
  }
  for (CallInfo *ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = (ci->top - oldstack) + L->stack;
    ci->base = (ci->base - oldstack) + L->stack;
  }
  L->base = L->ci->base;
}

// Moves the stack to a new block of newsize usable slots (plus the reserve).
// Always a new block, so stale stack pointers fail loudly in tests.
void luaD_reallocstack(lua_State *L, int newsize) {
  int realsize = newsize + 1 + EXTRA_STACK;
  TObject *oldstack = L->stack;
  int oldsize = L->stacksize;
  TObject *newstack = luaM_newvector(L, realsize, TObject);
  int keep = (oldsize < realsize) ? oldsize : realsize;
  for (int i = 0; i < keep; i++) newstack[i] = oldstack[i];
  for (int i = keep; i < realsize; i++) setnilvalue(newstack + i);
  L->stack = newstack;
  L->stacksize = realsize;
  L->stack_last = L->stack + newsize;
  correctstack(L, oldstack);
  luaM_freearray(L, oldstack, oldsize, TObject);
}

void luaD_reallocCI(lua_State *L, int newsize) {
  CallInfo *oldci = L->base_ci;
  luaM_reallocvector(L, L->base_ci, L->size_ci, newsize, CallInfo);
  L->size_ci = cast(unsigned short, newsize);
  L->ci = (L->ci - oldci) + L->base_ci;
  L->end_ci = L->base_ci + L->size_ci;
}

void luaD_growstack(lua_State *L, int n) {
  if (n <= L->stacksize)  // double size is enough?
    luaD_reallocstack(L, 2 * L->stacksize);
  else
    luaD_reallocstack(L, L->stacksize + n + EXTRA_STACK);
}

void luaD_movestack(lua_State *L) { luaD_reallocstack(L, L->stacksize - EXTRA_STACK - 1); }

CallInfo *luaD_growCI(lua_State *L) {
  if (L->size_ci > LUA_MAXCALLS) {  // overflow while handling overflow
    luaD_throw(L, LUA_ERRERR);
  }
  luaD_reallocCI(L, 2 * L->size_ci);
  if (L->size_ci > LUA_MAXCALLS) luaG_runerror(L, "stack overflow");
  return L->ci;
}

// Next call record (the array grows when full).
static CallInfo *next_ci(lua_State *L) {
  if (L->ci + 1 >= L->end_ci) luaD_growCI(L);
  return ++L->ci;
}

// ---------------------------------------------------------------- hooks

void luaD_callhook(lua_State *L, int event, int line) {
  lua_Hook hook = L->hook;
  if (hook && L->allowhook) {
    ptrdiff_t top = savestack(L, L->top);
    ptrdiff_t ci_top = savestack(L, L->ci->top);
    lua_Debug ar;
    ar.event = event;
    ar.currentline = line;
    ar.i_ci = (event == LUA_HOOKTAILRET) ? 0 : cast(int, L->ci - L->base_ci);
    luaD_checkstack(L, LUA_MINSTACK);
    L->ci->top = L->top + LUA_MINSTACK;
    L->allowhook = 0;  // no hooks inside a hook
    L->nCcalls++;      // and no yield from it
    (*hook)(L, &ar);
    L->nCcalls--;
    L->allowhook = 1;
    L->ci->top = restorestack(L, ci_top);
    L->top = restorestack(L, top);
  }
}

// ---------------------------------------------------------------- calls

// Extra arguments of a vararg function go to the table "arg" (with "n"),
// which becomes the parameter after the fixed ones.
static void adjust_varargs(lua_State *L, int nfixargs, StkId base) {
  int actual = cast(int, L->top - base);
  if (actual < nfixargs) {
    luaD_checkstack(L, nfixargs - actual);
    for (; actual < nfixargs; ++actual) setnilvalue(L->top++);
  }
  actual -= nfixargs;
  Table *htab = luaH_new(L, actual, 1);
  for (int i = 0; i < actual; i++) setobj2n(luaH_setnum(L, htab, i + 1), L->top - actual + i);
  TObject nname;
  setsvalue(&nname, luaS_newliteral(L, "n"));
  setnvalue(luaH_set(L, htab, &nname), cast(lua_Number, actual));
  L->top -= actual;
  sethvalue(L->top, htab);
  incr_top(L);
}

// A called value that is not a function: its __call handler is called with
// the value as first argument.
static StkId tryfuncTM(lua_State *L, StkId func) {
  const TObject *tm = luaT_gettmbyobj(L, func, TM_CALL);
  if (!ttisfunction(tm)) luaG_typeerror(L, func, "call");
  ptrdiff_t funcr = savestack(L, func);
  TObject handler = *tm;  // the stack may move below
  luaD_checkstack(L, 1);
  func = restorestack(L, funcr);
  for (StkId p = L->top; p > func; p--) setobjs2s(p, p - 1);
  L->top++;
  setobj2s(func, &handler);
  return func;
}

int luaD_precall(lua_State *L, StkId func, int nresults) {
  if (!ttisfunction(func)) func = tryfuncTM(L, func);
  Closure *cl = clvalue(func);
  if (!cl->isC) {  // script function
    Proto *p = toL(cl)->p;
    ptrdiff_t funcr = savestack(L, func);
    if (p->is_vararg) adjust_varargs(L, p->numparams, func + 1);
    luaD_checkstack(L, p->maxstacksize);
    func = restorestack(L, funcr);
    CallInfo *ci = next_ci(L);
    ci->state = CI_HASFRAME | CI_SAVEDPC;
    ci->nresults = nresults;
    ci->base = L->base = func + 1;
    ci->top = L->base + p->maxstacksize;
    ci->savedpc = p->code;
    ci->tailcalls = 0;
    for (StkId st = L->top; st < ci->top; st++) setnilvalue(st);
    L->top = ci->top;
    if (L->hookmask & LUA_MASKCALL) luaD_callhook(L, LUA_HOOKCALL, -1);
    return PCRLUA;
  }
  // program function
  ptrdiff_t funcr = savestack(L, func);
  luaD_checkstack(L, LUA_MINSTACK);
  func = restorestack(L, funcr);
  CallInfo *ci = next_ci(L);
  ci->state = CI_C;
  ci->nresults = nresults;
  ci->savedpc = NULL;
  ci->tailcalls = 0;
  L->base = ci->base = func + 1;
  ci->top = L->top + LUA_MINSTACK;
  if (L->hookmask & LUA_MASKCALL) luaD_callhook(L, LUA_HOOKCALL, -1);
  int n = (*toC(clvalue(L->base - 1))->f)(L);
  if (n < 0) return PCRYIELD;
  luaD_poscall(L, L->top - n);
  return PCRC;
}

static StkId callrethooks(lua_State *L, StkId firstResult) {
  ptrdiff_t fr = savestack(L, firstResult);
  luaD_callhook(L, LUA_HOOKRET, -1);
  if (isLua(L->ci)) {  // script function: report the lost tail calls
    while (L->ci->tailcalls--) luaD_callhook(L, LUA_HOOKTAILRET, -1);
  }
  return restorestack(L, fr);
}

int luaD_poscall(lua_State *L, StkId firstResult) {
  if (L->hookmask & LUA_MASKRET) firstResult = callrethooks(L, firstResult);
  CallInfo *ci = L->ci;
  StkId res = ci->base - 1;  // results go where the function was
  int wanted = ci->nresults;
  L->ci = ci - 1;
  L->base = L->ci->base;
  int i = wanted;
  for (; i != 0 && firstResult < L->top; i--) setobjs2s(res++, firstResult++);
  while (i-- > 0) setnilvalue(res++);
  L->top = res;
  return wanted != LUA_MULTRET;
}

void luaD_call(lua_State *L, StkId func, int nResults) {
  if (++L->nCcalls >= LUA_MAXCCALLS) {
    if (L->nCcalls == LUA_MAXCCALLS)
      luaG_runerror(L, "C stack overflow");
    else if (L->nCcalls >= (LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3)))
      luaD_throw(L, LUA_ERRERR);  // error while handling the overflow
  }
  if (luaD_precall(L, func, nResults) == PCRLUA) {
    StkId firstResult = luaV_execute(L, 1);  // never null: no yield below a luaD_call
    luaD_poscall(L, firstResult);
  }
  L->nCcalls--;
}

int luaD_pcall(lua_State *L, Pfunc func, void *u, ptrdiff_t old_top, ptrdiff_t ef) {
  unsigned short oldnCcalls = L->nCcalls;
  ptrdiff_t old_ci = saveci(L, L->ci);
  lu_byte old_allowhooks = L->allowhook;
  ptrdiff_t old_errfunc = L->errfunc;
  L->errfunc = ef;
  int status = luaD_rawrunprotected(L, func, u);
  if (status != 0) {
    StkId oldtop = restorestack(L, old_top);
    luaF_close(L, oldtop);  // close the upvalues of the abandoned frames
    luaD_seterrorobj(L, status, oldtop);
    L->nCcalls = oldnCcalls;
    L->ci = restoreci(L, old_ci);
    L->base = L->ci->base;
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
  }
  L->errfunc = old_errfunc;
  return status;
}

// ---------------------------------------------------------------- coroutines

static void resume(lua_State *L, void *ud) {
  int nargs = *static_cast<int *>(ud);
  CallInfo *ci = L->ci;
  StkId firstResult;
  if (ci == L->base_ci) {  // start the coroutine on the function below the arguments
    int r = luaD_precall(L, L->top - (nargs + 1), LUA_MULTRET);
    if (r == PCRYIELD) return;
    if (r == PCRC) return;  // a program function ran to its end
    firstResult = luaV_execute(L, 1);
  } else {  // complete the call that yielded and go on
    L->ci->state &= ~CI_YIELD;
    int wantsall = !luaD_poscall(L, L->top - nargs);
    if (!wantsall) L->top = L->ci->top;
    firstResult = luaV_execute(L, cast(int, L->ci - L->base_ci));
  }
  if (firstResult != NULL) luaD_poscall(L, firstResult);  // the coroutine ended
}

static int resume_error(lua_State *L, const char *msg) {
  L->top = L->ci->base;
  setsvalue2s(L->top, luaS_new(L, msg));
  incr_top(L);
  return LUA_ERRRUN;
}

int lua_resume(lua_State *L, int nargs) {
  if (L->ci == L->base_ci) {
    if (nargs >= L->top - L->base) return resume_error(L, "cannot resume dead coroutine");
  } else if (!(L->ci->state & CI_YIELD) || !(L->ci->state & CI_C)) {
    return resume_error(L, "cannot resume non-suspended coroutine");
  }
  lu_byte old_allowhooks = L->allowhook;
  unsigned short oldnCcalls = L->nCcalls;
  L->nCcalls = 0;
  int status = luaD_rawrunprotected(L, resume, &nargs);
  if (status != 0) {  // the coroutine is dead: back to the base level
    L->ci = L->base_ci;
    L->base = L->ci->base;
    luaF_close(L, L->base);
    luaD_seterrorobj(L, status, L->base);
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
  }
  L->nCcalls = oldnCcalls;
  return status;
}

int lua_canyield(lua_State *L) {
  CallInfo *ci = L->ci;
  return L->nCcalls == 0 && ci != L->base_ci && !((ci - 1)->state & CI_C);
}

int lua_yield(lua_State *L, int nresults) {
  CallInfo *ci = L->ci;
  if (L->nCcalls > 0) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  // A yield needs a script caller to hand the values of the next resume to.
  if (ci == L->base_ci || ((ci - 1)->state & CI_C)) luaG_runerror(L, "cannot yield a C function");
  if (L->top - nresults > L->base) {  // move the yielded values down to the base
    for (int i = 0; i < nresults; i++) setobjs2s(L->base + i, L->top - nresults + i);
    L->top = L->base + nresults;
  }
  ci->state |= CI_YIELD;
  return -1;
}

// ---------------------------------------------------------------- loading

struct SParser {
  ZIO *z;
  Mbuffer buff;  // token buffer of this load
  int bin;
};

static void f_parser(lua_State *L, void *ud) {
  SParser *p = static_cast<SParser *>(ud);
  luaC_checkGC(L);
  Proto *tf;
  if (p->bin) {
    tf = luaU_undump(L, p->z, &p->buff);
  } else {
    if (luaZ_lookahead16(p->z) == 0xFEFF) {  // UTF-16LE source: FF FE
      zgetc(p->z);
      zgetc(p->z);
      p->z->wide = 1;
    }
    tf = luaY_parser(L, p->z, &p->buff);
  }
  Closure *cl = luaF_newLclosure(L, 0, gt(L));
  toL(cl)->p = tf;
  setclvalue(L->top, cl);
  incr_top(L);
}

int luaD_protectedparser(lua_State *L, ZIO *z, int bin) {
  SParser p;
  p.z = z;
  p.bin = bin;
  luaZ_initbuffer(L, &p.buff);
  // A finalizer run by the collection step may fail with call records
  // pushed: luaD_pcall restores them.
  int status = luaD_pcall(L, f_parser, &p, savestack(L, L->top), L->errfunc);
  luaZ_freebuffer(L, &p.buff);
  return status;
}
