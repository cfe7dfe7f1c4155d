// Opening and closing states; threads.
#include "framework/script/lua/lua_state.h"

#include <string.h>

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_parser.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"

int luaE_stressmode = 0;

void lua_setstressmode(int flags) { luaE_stressmode = flags; }
int lua_getstressmode(void) { return luaE_stressmode; }

static int default_panic(lua_State *L) {
  (void)L;
  return 0;
}

// Allocates the stack and the call records of L1 (through L's allocator).
static void stack_init(lua_State *L1, lua_State *L) {
  L1->stack = luaM_newvector(L, BASIC_STACK_SIZE + EXTRA_STACK, TObject);
  L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
  for (int i = 0; i < L1->stacksize; i++) setnilvalue(L1->stack + i);
  L1->top = L1->stack;
  L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
  L1->base_ci = luaM_newvector(L, BASIC_CI_SIZE, CallInfo);
  L1->ci = L1->base_ci;
  L1->ci->state = CI_C;  // not a script function
  L1->ci->nresults = 0;
  L1->ci->savedpc = NULL;
  L1->ci->tailcalls = 0;
  setnilvalue(L1->top++);  // the "function" slot of the base level
  L1->base = L1->ci->base = L1->top;
  L1->ci->top = L1->top + LUA_MINSTACK;
  L1->size_ci = BASIC_CI_SIZE;
  L1->end_ci = L1->base_ci + L1->size_ci;
}

static void freestack(lua_State *L, lua_State *L1) {
  luaM_freearray(L, L1->base_ci, L1->size_ci, CallInfo);
  luaM_freearray(L, L1->stack, L1->stacksize, TObject);
}

// Fields of a new state or thread, before anything can fail.
static void preinit_state(lua_State *L) {
  L->stack = NULL;
  L->stacksize = 0;
  L->errorJmp = NULL;
  L->hook = NULL;
  L->hookmask = 0;
  L->hookinit = 0;
  L->basehookcount = 0;
  L->allowhook = 1;
  L->hookcount = 0;
  L->openupval = NULL;
  L->size_ci = 0;
  L->nCcalls = 0;
  L->base_ci = L->ci = L->end_ci = NULL;
  L->top = L->base = L->stack_last = NULL;
  L->errfunc = 0;
  L->gclist = NULL;
  L->allockind = LUA_ALLOCKIND_NORMAL;
  setnilvalue(gt(L));
}

// The rest of lua_open, run protected.
static void f_luaopen(lua_State *L, void *ud) {
  (void)ud;
  global_State *g = G(L);
  stack_init(L, L);
  luaS_resize(L, MINSTRTABSIZE);
  // The default metatable is its own metatable.
  Table *dm = luaH_new(L, 0, 0);
  dm->metatable = dm;
  sethvalue(defaultmeta(L), dm);
  for (int tag = 1; tag < NUM_TAGS; tag++) {
    Table *t = luaH_new(L, 0, 0);
    t->metatable = dm;
    sethvalue(&g->typemt[tag], t);
  }
  sethvalue(gt(L), luaH_new(L, 0, 4));
  sethvalue(registry(L), luaH_new(L, 4, 4));
  luaT_init(L);
  luaX_init(L);
  luaS_fix(luaS_newliteral(L, MEMERRMSG));
  g->GCthreshold = 4 * g->nblocks;
}

// Frees everything of a state whose objects may be partly built.
static void close_state(lua_State *L) {
  global_State *g = G(L);
  luaF_close(L, L->stack);  // no-op when there is no stack
  luaC_sweep(L, 1);         // frees every collectable object
  if (g->strt.hash) luaS_freeall(L);
  luaZ_freebuffer(L, &g->buff);
  freestack(L, L);
  lua_Alloc f = g->frealloc;
  void *ud = g->ud;
  f(ud, g, sizeof(global_State), 0, 0, LUA_ALLOCKIND_NORMAL);
  f(ud, L, sizeof(lua_State), 0, 0, LUA_ALLOCKIND_NORMAL);
}

lua_State *luaE_newthread(lua_State *L) {
  lua_State *L1 = luaM_new(L, lua_State);
  preinit_state(L1);
  L1->l_G = G(L);
  luaC_link(L, L1, LUA_TTHREAD);
  stack_init(L1, L);
  setobj2n(gt(L1), gt(L));  // shares the globals of its creator
  return L1;
}

void luaE_freethread(lua_State *L, lua_State *L1) {
  luaF_close(L1, L1->stack);  // close all upvalues of the thread
  freestack(L, L1);
  luaM_freelem(L, L1);
}

lua_State *lua_newstate(lua_Alloc f, void *ud) {
  lua_State *L = static_cast<lua_State *>(f(ud, NULL, 0, sizeof(lua_State), 0,
                                             LUA_ALLOCKIND_NORMAL));
  if (L == NULL) return NULL;
  global_State *g = static_cast<global_State *>(f(ud, NULL, 0, sizeof(global_State), 0,
                                                   LUA_ALLOCKIND_NORMAL));
  if (g == NULL) {
    f(ud, L, sizeof(lua_State), 0, 0, LUA_ALLOCKIND_NORMAL);
    return NULL;
  }
  L->tt = LUA_TTHREAD;
  L->marked = 0;
  L->next = NULL;
  preinit_state(L);
  L->l_G = g;
  g->mainthread = L;
  g->frealloc = f;
  g->ud = ud;
  g->strt.hash = NULL;
  g->strt.size = 0;
  g->strt.nuse = 0;
  g->rootgc = NULL;
  g->rootudata = NULL;
  g->tmudata = NULL;
  luaZ_initbuffer(L, &g->buff);
  g->panic = default_panic;
  g->nblocks = sizeof(lua_State) + sizeof(global_State);
  g->GCthreshold = MAX_LUMEM;  // no collection while the state opens
  setnilvalue(registry(L));
  setnilvalue(defaultmeta(L));
  setnilvalue(gkey(g->dummynode));
  setnilvalue(gval(g->dummynode));
  g->dummynode->next = NULL;
  for (int i = 0; i < TM_N; i++) g->tmname[i] = NULL;
  for (int i = 0; i < NUM_TAGS; i++) setnilvalue(&g->typemt[i]);
  if (luaD_rawrunprotected(L, f_luaopen, NULL) != 0) {
    close_state(L);  // memory error while opening
    return NULL;
  }
  return L;
}

lua_State *lua_open(void) { return lua_newstate(luaM_defaultalloc, NULL); }

lua_Alloc lua_getallocf(lua_State *L, void **ud) {
  if (ud) *ud = G(L)->ud;
  return G(L)->frealloc;
}

static void callallgcTM(lua_State *L, void *ud) {
  (void)ud;
  luaC_callGCTM(L);  // call GC metamethods for all udata
}

void lua_close(lua_State *L) {
  L = G(L)->mainthread;  // only the main thread can be closed
  luaF_close(L, L->stack);
  luaC_separateudata(L);
  L->errfunc = 0;  // no error handler while finalizers run
  do {  // repeat until no more errors
    L->ci = L->base_ci;
    L->base = L->top = L->ci->base;
    L->nCcalls = 0;
  } while (luaD_rawrunprotected(L, callallgcTM, NULL) != 0);
  close_state(L);
}
