// Global state (shared by a main state and its threads), per-thread state and
// call records.
#ifndef VELM_LUA_STATE_H
#define VELM_LUA_STATE_H

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_zio.h"

struct lua_longjmp;  // protected frame, lua_do.cpp

// Table of interned strings and wide strings.
struct stringtable {
  GCObject **hash;
  lu_int32 nuse;  // number of interned objects
  int size;       // number of chains, a power of two
};

// Call-record states.
#define CI_C (1 << 0)         // a program function is running
#define CI_HASFRAME (1 << 1)  // a script function: its frame is set up
#define CI_CALLING (1 << 2)   // a script function is calling another one
#define CI_SAVEDPC (1 << 3)   // savedpc is valid
#define CI_YIELD (1 << 4)     // the call yielded

// One active call.
struct CallInfo {
  StkId base;    // first slot of the function's frame (the function is at base - 1)
  StkId top;     // top reserved for this function
  int state;     // CI_* bits
  int nresults;  // results the caller wants (LUA_MULTRET: all)
  const Instruction *savedpc;  // script functions: the next instruction
  int tailcalls;               // tail calls lost under this entry
};

#define curr_func(L) (clvalue(L->base - 1))
#define ci_func(ci) (clvalue((ci)->base - 1))
#define isLua(ci) (!((ci)->state & CI_C))

// State shared by all threads of one script state.
struct global_State {
  stringtable strt;
  lua_Alloc frealloc;     // allocation function
  void *ud;               // its user data
  GCObject *rootgc;       // tables, functions, threads, prototypes, closed upvalues
  GCObject *rootudata;    // full userdata
  GCObject *tmudata;      // userdata waiting for their __gc call
  Mbuffer buff;           // shared buffer: lexer tokens and concatenation
  lu_mem GCthreshold;
  lu_mem nblocks;         // bytes in use
  lua_CFunction panic;    // called on an unprotected error
  TObject _registry;
  TObject _defaultmeta;   // an empty table that is its own metatable
  lua_State *mainthread;
  Node dummynode[1];      // shared node of tables without a hash part
  TString *tmname[TM_N];  // tag-method names
  TObject typemt[NUM_TAGS];  // per-type metatables (tag 0 holds nil)
};

// One thread (the main state or a coroutine).
struct lua_State : GCObject {
  StkId top;              // first free slot
  StkId base;             // base of the running function
  global_State *l_G;
  CallInfo *ci;           // current call
  StkId stack_last;       // last usable slot
  StkId stack;            // stack base
  int stacksize;
  CallInfo *end_ci;       // points after the end of the call-record array
  CallInfo *base_ci;      // call-record array
  unsigned short size_ci;
  unsigned short nCcalls; // nested luaD_call levels
  lu_byte hookmask;
  lu_byte allowhook;
  lu_byte hookinit;
  int basehookcount;
  int hookcount;
  lua_Hook hook;
  TObject _gt;            // table of globals
  GCObject *openupval;    // open upvalues, sorted by slot, highest first
  GCObject *gclist;
  lua_longjmp *errorJmp;  // innermost protected frame
  ptrdiff_t errfunc;      // stack offset of the error handler (0: none)
  int allockind;          // kind word passed to the allocation function
};

#define G(L) (L->l_G)
#define registry(L) (&G(L)->_registry)
#define defaultmeta(L) (&G(L)->_defaultmeta)
#define gt(L) (&L->_gt)

// Creates a thread that shares L's global state and globals; linked into the
// collector's list. May raise a memory error.
lua_State *luaE_newthread(lua_State *L);
void luaE_freethread(lua_State *L, lua_State *L1);

// Process-wide stress switches (lua_setstressmode).
extern int luaE_stressmode;

#endif
