// Birth and death of script states and their threads.
//
// lua_newstate takes two raw blocks from the allocation function (thread and
// shared record), builds them in place, and makes everything else under a
// protected frame, so that a memory error at any point leaves nothing behind.
#include "framework/script/lua/lua_state.h"

#include <new>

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

namespace {

// Shapes of the tables every state starts with (log2 of the node counts).
constexpr int kGlobalsNodeLog = 4;
constexpr int kRegistryArraySlots = 4;
constexpr int kRegistryNodeLog = 4;
// Slots of a fresh stack: the usable part and the reserve above it.
constexpr int kFreshStackSlots = BASIC_STACK_SIZE + EXTRA_STACK;

// An unprotected error has nobody to tell; the engine then ends the process.
int quietPanic(lua_State *) { return 0; }

// A block of the allocation function built as a T, or null. Used for the two
// records that must exist before a state can account for memory.
template <class T>
T *constructRaw(lua_Alloc alloc, void *ud) {
  void *block = alloc(ud, nullptr, 0, sizeof(T), 0, LUA_ALLOCKIND_NORMAL);
  return block ? new (block) T() : nullptr;
}

template <class T>
void releaseRaw(lua_Alloc alloc, void *ud, T *record) {
  alloc(ud, record, sizeof(T), 0, 0, LUA_ALLOCKIND_NORMAL);
}

// Gives th its first stack and call records, charged to owner's state. The
// bottom record is a program-function level over a nil function slot, with
// LUA_MINSTACK slots to work in. Each block is recorded as soon as it exists,
// so a memory error on the second one still lets the first be freed.
void giveStack(lua_State *owner, lua_State *th) {
  th->stack = luaM_newvector(owner, kFreshStackSlots, TObject);
  th->stacksize = kFreshStackSlots;
  for (StkId slot = th->stack; slot != th->stack + kFreshStackSlots; ++slot) setnilvalue(slot);
  th->stack_last = th->stack + BASIC_STACK_SIZE - 1;

  th->base_ci = luaM_newvector(owner, BASIC_CI_SIZE, CallInfo);
  th->size_ci = BASIC_CI_SIZE;
  th->end_ci = th->base_ci + BASIC_CI_SIZE;

  CallInfo *bottom = th->base_ci;
  bottom->state = CI_C;
  bottom->nresults = 0;
  bottom->savedpc = nullptr;
  bottom->tailcalls = 0;
  bottom->base = th->stack + 1;  // stack[0] is the bottom level's function slot
  bottom->top = bottom->base + LUA_MINSTACK;
  th->ci = bottom;
  th->base = th->top = bottom->base;
}

void takeStack(lua_State *owner, lua_State *th) {
  luaM_freearray(owner, th->base_ci, th->size_ci, CallInfo);
  luaM_freearray(owner, th->stack, th->stacksize, TObject);
}

// Everything of a new state that needs memory; runs under a protected frame.
void buildState(lua_State *L, void *) {
  global_State *shared = G(L);
  giveStack(L, L);
  luaS_resize(L, MINSTRTABSIZE);

  Table *fallback = luaH_new(L, 0, 0);
  fallback->metatable = fallback;
  sethvalue(defaultmeta(L), fallback);
  // Tag 0 keeps nil: nil has no metatable.
  for (int tag = LUA_TNIL + 1; tag < NUM_TAGS; ++tag) {
    Table *perType = luaH_new(L, 0, 0);
    perType->metatable = fallback;
    sethvalue(&shared->typemt[tag], perType);
  }

  Table *globals = luaH_new(L, 0, kGlobalsNodeLog);
  sethvalue(gt(L), globals);
  Table *reg = luaH_new(L, kRegistryArraySlots, kRegistryNodeLog);
  sethvalue(registry(L), reg);

  luaT_init(L);
  luaX_init(L);
  // The memory-error message must exist when there is no memory left to make it.
  luaS_fix(luaS_newliteral(L, MEMERRMSG));
  shared->GCthreshold = 4 * shared->nblocks;
}

// Frees every object and block of a state, also of one that was only partly
// built (missing parts are null or empty and free as nothing).
void destroyState(lua_State *L) {
  global_State *shared = G(L);
  luaF_close(L, L->stack);
  luaC_sweep(L, 1);
  if (shared->strt.hash != nullptr) luaS_freeall(L);
  luaZ_freebuffer(L, &shared->buff);
  takeStack(L, L);
  lua_Alloc alloc = shared->frealloc;
  void *ud = shared->ud;
  releaseRaw(alloc, ud, shared);
  releaseRaw(alloc, ud, L);
}

void runPendingFinalizers(lua_State *L, void *) { luaC_callGCTM(L); }

}  // namespace

lua_State *luaE_newthread(lua_State *L) {
  lua_State *th = new (luaM_malloc(L, sizeof(lua_State))) lua_State();
  th->l_G = G(L);
  luaC_link(L, th, LUA_TTHREAD);
  giveStack(L, th);
  setobj2n(gt(th), gt(L));
  return th;
}

void luaE_freethread(lua_State *L, lua_State *L1) {
  luaF_close(L1, L1->stack);
  takeStack(L, L1);
  luaM_freelem(L, L1);
}

lua_State *lua_newstate(lua_Alloc f, void *ud) {
  lua_State *L = constructRaw<lua_State>(f, ud);
  if (L == nullptr) return nullptr;
  global_State *shared = constructRaw<global_State>(f, ud);
  if (shared == nullptr) {
    releaseRaw(f, ud, L);
    return nullptr;
  }
  L->next = nullptr;
  L->tt = LUA_TTHREAD;
  L->marked = 0;
  L->l_G = shared;
  shared->mainthread = L;
  shared->frealloc = f;
  shared->ud = ud;
  shared->panic = quietPanic;
  shared->nblocks = sizeof(lua_State) + sizeof(global_State);
  shared->GCthreshold = MAX_LUMEM;  // nothing is collected before the state is whole
  if (luaD_rawrunprotected(L, buildState, nullptr) == 0) return L;
  destroyState(L);
  return nullptr;
}

lua_State *lua_open(void) { return lua_newstate(luaM_defaultalloc, nullptr); }

lua_Alloc lua_getallocf(lua_State *L, void **ud) {
  const global_State *shared = G(L);
  if (ud != nullptr) *ud = shared->ud;
  return shared->frealloc;
}

void lua_close(lua_State *L) {
  lua_State *main = G(L)->mainthread;  // whichever thread is given, the state goes
  luaF_close(main, main->stack);
  luaC_separateudata(main);
  main->errfunc = 0;
  // A finalizer that raises ends this run; the next run goes on with the
  // userdata still waiting, until a run gets through them all.
  int status;
  do {
    main->ci = main->base_ci;
    main->top = main->base = main->base_ci->base;
    main->nCcalls = 0;
    status = luaD_rawrunprotected(main, runPendingFinalizers, nullptr);
  } while (status != 0);
  destroyState(main);
}
