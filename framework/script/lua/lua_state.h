// The two records behind every script state: global_State, shared by a main
// state and all threads made from it, and lua_State, one per thread, with its
// value stack and its array of call records.
//
// Both are built with placement new on blocks of the state's allocation
// function, so every field starts from the value written next to it here; the
// state opener only has to fill in what needs an allocation.
#ifndef VELM_LUA_STATE_H
#define VELM_LUA_STATE_H

#include <cstdint>

#include "framework/script/lua/lua_libquery.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_zio.h"

struct lua_longjmp;  // protected frame, lua_do.cpp

// A nil value for member initializers.
constexpr TObject kNilValue = {LUA_TNIL, {nullptr}};

// Interning table of strings and wide strings: chains of objects by hash.
struct stringtable {
  GCObject **hash = nullptr;  // chain heads
  lu_int32 nuse = 0;          // objects interned
  int size = 0;               // chain count, a power of two (0 before the state opens)
};

// Bits of CallInfo::state.
constexpr int CI_C = 1 << 0;         // the frame runs a program function
constexpr int CI_HASFRAME = 1 << 1;  // a script function with its frame set up
constexpr int CI_CALLING = 1 << 2;   // that script function is calling another one
constexpr int CI_SAVEDPC = 1 << 3;   // savedpc holds the resume point
constexpr int CI_YIELD = 1 << 4;     // the frame gave up control by a yield

// Record of one active call. The callee sits in the slot just below base.
struct CallInfo {
  StkId base;                  // slot of the first argument / register 0
  StkId top;                   // end of the slots this call may use
  int state;                   // CI_* bits
  int nresults;                // results wanted by the caller, LUA_MULTRET for all
  const Instruction* savedpc;  // where a script function goes on
  int tailcalls;               // frames dropped under this one by tail calls
};

#define curr_func(L) (clvalue(L->base - 1))
#define ci_func(ci) (clvalue((ci)->base - 1))
#define isLua(ci) (!((ci)->state & CI_C))

// What the threads of one script state share. The field order is the one the
// program's documentation of the engine records.
struct global_State {
  stringtable strt;
  lua_Alloc frealloc = nullptr;  // allocation function of the state
  void *ud = nullptr;            // its first argument
  // Collector lists: tables, functions, threads, prototypes and closed
  // upvalues in rootgc; full userdata in rootudata; userdata whose __gc has
  // still to run in tmudata.
  GCObject* rootgc = nullptr;
  GCObject* rootudata = nullptr;
  GCObject* tmudata = nullptr;
  Mbuffer buff{nullptr, 0};  // token text of the lexer, pieces of a concatenation
  lu_mem GCthreshold = 0;    // a collection is due when nblocks reaches this
  lu_mem nblocks = 0;        // bytes the state holds
  lua_CFunction panic = nullptr;  // last word before an unprotected error ends the process
  TObject _registry = kNilValue;
  TObject _defaultmeta = kNilValue;  // empty table, metatable of itself
  lua_State *mainthread = nullptr;
  Node dummynode[1] = {{kNilValue, kNilValue, nullptr}};  // hash part of every table without one
  TString* tmname[TM_N] = {};                             // event names, fixed strings
  TObject typemt[NUM_TAGS] = {};                          // per-type metatables; tag 0 stays nil
  TString* metafieldname[LUA_METAFIELD_COUNT] = {};       // names of LuaMetaField, fixed strings
};

static_assert(LUA_TNIL == 0, "zero-filled values of global_State must read as nil");

// One thread of execution: the main state or a coroutine.
struct lua_State : GCObject {
  StkId top = nullptr;              // first free slot
  StkId base = nullptr;             // register 0 of the running function
  global_State *l_G = nullptr;
  CallInfo *ci = nullptr;           // running call
  StkId stack_last = nullptr;       // last slot before the reserve of EXTRA_STACK
  StkId stack = nullptr;
  int stacksize = 0;                // slots, reserve included
  CallInfo *end_ci = nullptr;       // one past the last call record
  CallInfo *base_ci = nullptr;      // bottom call record
  std::uint16_t size_ci = 0;        // call records allocated
  std::uint16_t nCcalls = 0;        // luaD_call levels in progress
  std::uint16_t baseCcalls = 0;     // nCcalls where the running resume began: above it, no yield
  lu_byte hookmask = 0;
  lu_byte allowhook = 1;
  lu_byte hookinit = 0;
  int basehookcount = 0;
  int hookcount = 0;
  lua_Hook hook = nullptr;
  TObject _gt = kNilValue;          // globals of the functions this thread creates
  GCObject* openupval = nullptr;    // upvalues still on the stack, highest slot first
  GCObject *gclist = nullptr;       // link while the collector has it gray
  lua_longjmp *errorJmp = nullptr;  // innermost protected frame
  ptrdiff_t errfunc = 0;            // stack offset of the error handler, 0 for none
  int allockind = LUA_ALLOCKIND_NORMAL;  // last word of every allocation call
};

inline global_State *G(const lua_State *L) { return L->l_G; }
#define registry(L) (&G(L)->_registry)
#define defaultmeta(L) (&G(L)->_defaultmeta)
#define gt(L) (&L->_gt)

// A new coroutine of L's state, already known to the collector, with its own
// stack and the globals of L. Raises the memory error.
lua_State *luaE_newthread(lua_State *L);
// Releases the stack, call records and record of L1 (called by the sweep).
void luaE_freethread(lua_State *L, lua_State *L1);

// Stress switches of the whole process (lua_setstressmode).
extern int luaE_stressmode;

#endif
