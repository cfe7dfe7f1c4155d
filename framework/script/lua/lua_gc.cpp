// The collector.
//
// One collection: a Marker walks everything reachable from the roots (the
// default and per-type metatables, the registry, the main thread and the
// running thread), keeping gray objects on an intrusive list until their
// references are walked. Weak tables are set aside on three lists while
// their weak parts go unwalked. Unreachable userdata with a __gc handler are
// then revived for one more cycle (they and what they reach stay), weak
// entries whose key or value is gone are dropped, the object lists are swept,
// the string table and shared buffer shrink when mostly empty, and last the
// revived userdata get their __gc calls.
#include "framework/script/lua/lua_gc.h"

#include <string.h>

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"

namespace {

constexpr lu_byte kReached = 1 << GCMARKBIT;
constexpr lu_byte kAwaitsFinalizer = 1 << GCFINALBIT;  // userdata
constexpr lu_byte kWeakKeys = 1 << GCFINALBIT;         // tables
constexpr lu_byte kWeakValues = 1 << GCWEAKVALBIT;     // tables
constexpr lu_byte kPermanent = 1 << GCFIXEDBIT;

inline bool reached(const GCObject *o) { return (o->marked & kReached) != 0; }
inline void setReached(GCObject *o) { o->marked |= kReached; }
inline void clearReached(GCObject *o) { o->marked &= static_cast<lu_byte>(~kReached); }
inline bool survivesSweep(const GCObject *o) { return (o->marked & (kReached | kPermanent)) != 0; }

inline bool finalizerDone(const Udata *u) { return (u->marked & kAwaitsFinalizer) == 0; }
inline void setFinalizerDone(Udata *u) { u->marked &= static_cast<lu_byte>(~kAwaitsFinalizer); }

inline Table *nextOnList(const Table *t) { return static_cast<Table *>(t->gclist); }

// A string in a weak table is a value, not a reference to drop: it counts as
// reached (and is marked here, so that the sweep keeps it).
bool stillThere(const TObject *v) {
  if (!iscollectable(v)) return true;
  if (ttisanystring(v)) setReached(gcvalue(v));
  return reached(gcvalue(v));
}

// Empties a node whose key or value is gone; a collectable key turns into a
// dead key, which iteration can still step over but lookups never match.
void dropEntry(Node *n) {
  setnilvalue(gval(n));
  if (iscollectable(gkey(n))) setttype(gkey(n), LUA_TNONE);
}

void dropLostKeys(Table *list) {
  for (Table *t = list; t != nullptr; t = nextOnList(t)) {
    for (Node *n = t->node + sizenode(t); n-- != t->node;) {
      if (!ttisnil(gval(n)) && !stillThere(gkey(n))) dropEntry(n);
    }
  }
}

void dropLostValues(Table *list) {
  for (Table *t = list; t != nullptr; t = nextOnList(t)) {
    for (TObject *v = t->array; v != t->array + t->sizearray; ++v) {
      if (!stillThere(v)) setnilvalue(v);
    }
    for (Node *n = t->node + sizenode(t); n-- != t->node;) {
      if (!ttisnil(gval(n)) && !stillThere(gval(n))) dropEntry(n);
    }
  }
}

// The marking phase of one collection.
class Marker {
 public:
  explicit Marker(global_State *g) : g_(g) {}

  void reach(GCObject *o) {
    if (!reached(o)) markAndQueue(o);
  }
  void reachValue(const TObject *v) {
    if (iscollectable(v)) reach(gcvalue(v));
  }

  // Walks gray objects until none is left.
  void drain() {
    while (gray_ != nullptr) {
      GCObject *o = gray_;
      switch (o->tt) {
        case LUA_TTABLE:
          gray_ = static_cast<Table *>(o)->gclist;
          walkTable(static_cast<Table *>(o));
          break;
        case LUA_TFUNCTION:
          gray_ = static_cast<Closure *>(o)->gclist;
          walkClosure(static_cast<Closure *>(o));
          break;
        case LUA_TTHREAD:
          gray_ = static_cast<lua_State *>(o)->gclist;
          walkThread(static_cast<lua_State *>(o));
          break;
        default:
          gray_ = static_cast<Proto *>(o)->gclist;
          walkProto(static_cast<Proto *>(o));
          break;
      }
    }
  }

  // The weak tables found so far, taken off the marker: those that have only
  // weak values, and those weak both ways. Tables met later start new lists.
  Table *takeValueWeak() { return take(&valueWeak_); }
  Table *takeBothWeak() { return take(&bothWeak_); }
  Table *keyWeak() const { return keyWeak_; }
  Table *valueWeak() const { return valueWeak_; }
  Table *bothWeak() const { return bothWeak_; }

 private:
  static Table *take(Table **list) {
    Table *taken = *list;
    *list = nullptr;
    return taken;
  }

  void markAndQueue(GCObject *o) {
    setReached(o);
    GCObject **link;
    switch (o->tt) {
      case LUA_TUSERDATA:
        if (Table *mt = static_cast<Udata *>(o)->metatable) reach(mt);
        return;
      case LUA_TTABLE:
        link = &static_cast<Table *>(o)->gclist;
        break;
      case LUA_TFUNCTION:
        link = &static_cast<Closure *>(o)->gclist;
        break;
      case LUA_TTHREAD:
        link = &static_cast<lua_State *>(o)->gclist;
        break;
      case LUA_TPROTO:
        link = &static_cast<Proto *>(o)->gclist;
        break;
      default:  // strings refer to nothing; upvalues are handled by their closures
        return;
    }
    *link = gray_;
    gray_ = o;
  }

  void walkTable(Table *t) {
    if (t->metatable != nullptr) reach(t->metatable);
    t->marked &= static_cast<lu_byte>(~(kWeakKeys | kWeakValues));
    bool weakKeys = false, weakValues = false;
    const TObject *mode = gfasttm(g_, t->metatable, TM_MODE);
    if (mode != nullptr && ttisstring(mode)) {
      weakKeys = strchr(svalue(mode), 'k') != nullptr;
      weakValues = strchr(svalue(mode), 'v') != nullptr;
    }
    if (weakKeys || weakValues) {
      t->marked |= static_cast<lu_byte>((weakKeys ? kWeakKeys : 0) | (weakValues ? kWeakValues : 0));
      Table **list = weakKeys ? (weakValues ? &bothWeak_ : &keyWeak_) : &valueWeak_;
      t->gclist = *list;  // off the gray list already, so the link is free
      *list = t;
    }
    if (!weakValues) {
      for (const TObject *v = t->array; v != t->array + t->sizearray; ++v) reachValue(v);
    }
    for (Node *n = t->node + sizenode(t); n-- != t->node;) {
      if (ttisnil(gval(n))) continue;
      if (!weakKeys) reachValue(gkey(n));
      if (!weakValues) reachValue(gval(n));
    }
  }

  void walkClosure(Closure *cl) {
    if (cl->isC) {
      CClosure *c = toC(cl);
      for (int i = 0; i < c->nupvalues; ++i) reachValue(&c->upvalue[i]);
      return;
    }
    LClosure *c = toL(cl);
    reachValue(&c->g);
    if (c->p != nullptr) reach(c->p);
    for (int i = 0; i < c->nupvalues; ++i) {
      UpVal *uv = c->upvals[i];
      if (uv == nullptr) continue;
      // Marked so that a closed one survives the sweep; the value it reads,
      // in its own slot or in a stack, is reached either way.
      setReached(uv);
      reachValue(uv->v);
    }
  }

  void walkProto(Proto *p) {
    if (p->source != nullptr) reach(p->source);
    for (int i = 0; i < p->sizek; ++i) {
      if (ttisanystring(&p->k[i])) reach(gcvalue(&p->k[i]));
    }
    for (int i = 0; i < p->sizeupvalues; ++i) {
      if (p->upvalues[i] != nullptr) reach(p->upvalues[i]);
    }
    for (int i = 0; i < p->sizep; ++i) {
      if (p->p[i] != nullptr) reach(p->p[i]);
    }
    for (int i = 0; i < p->sizelocvars; ++i) {
      if (p->locvars[i].varname != nullptr) reach(p->locvars[i].varname);
    }
  }

  void walkThread(lua_State *th) {
    reachValue(gt(th));
    if (th->stack == nullptr) return;  // its creation failed half-way
    StkId inUse = th->top;  // highest slot any active call may still read
    for (const CallInfo *ci = th->base_ci; ci <= th->ci; ++ci) {
      if (ci->top > inUse) inUse = ci->top;
    }
    StkId slot = th->stack;
    for (; slot < th->top; ++slot) reachValue(slot);
    // Slots above the top may hold stale values; they must not come back.
    for (; slot <= inUse; ++slot) setnilvalue(slot);
    trimStacks(th, inUse);
  }

  // Gives back most of a thread's call records or stack when it uses under
  // a quarter of them (in the stack stress mode: moves them every time).
  static void trimStacks(lua_State *th, StkId inUse) {
    const bool stress = (luaE_stressmode & LUA_STRESS_STACK) != 0;
    const int records = static_cast<int>(th->ci - th->base_ci);
    if (4 * records < th->size_ci && th->size_ci > 2 * BASIC_CI_SIZE)
      luaD_reallocCI(th, th->size_ci / 2);
    else if (stress)
      luaD_reallocCI(th, th->size_ci);
    const int slots = static_cast<int>(inUse - th->stack);
    if (4 * slots < th->stacksize && th->stacksize > 2 * (BASIC_STACK_SIZE + EXTRA_STACK))
      luaD_reallocstack(th, th->stacksize / 2);
    else if (stress)
      luaD_movestack(th);
  }

  global_State *g_;
  GCObject *gray_ = nullptr;
  Table *keyWeak_ = nullptr;
  Table *valueWeak_ = nullptr;
  Table *bothWeak_ = nullptr;
};

void release(lua_State *L, GCObject *o) {
  switch (o->tt) {
    case LUA_TSTRING:
      --G(L)->strt.nuse;
      luaM_free(L, o, sizestring(static_cast<TString *>(o)->len));
      return;
    case LUA_TWSTRING:
      --G(L)->strt.nuse;
      luaM_free(L, o, sizewstring(static_cast<TString *>(o)->len));
      return;
    case LUA_TUSERDATA:
      luaM_free(L, o, sizeudata(static_cast<Udata *>(o)->len));
      return;
    case LUA_TTABLE:
      luaH_free(L, static_cast<Table *>(o));
      return;
    case LUA_TFUNCTION:
      luaF_freeclosure(L, static_cast<Closure *>(o));
      return;
    case LUA_TTHREAD:
      luaE_freethread(L, static_cast<lua_State *>(o));
      return;
    case LUA_TPROTO:
      luaF_freeproto(L, static_cast<Proto *>(o));
      return;
    case LUA_TUPVAL:
      luaM_freelem(L, static_cast<UpVal *>(o));
      return;
    default:
      return;
  }
}

// Frees the members of a list that did not survive (every member when
// freeAll is set); survivors lose their mark for the next collection.
void sweepChain(lua_State *L, GCObject **link, bool freeAll) {
  while (GCObject *o = *link) {
    if (!freeAll && survivesSweep(o)) {
      clearReached(o);
      link = &o->next;
      continue;
    }
    *link = o->next;  // unlinked before it goes: a dying thread may add upvalues to rootgc
    release(L, o);
  }
}

// Moves the userdata that were not reached and still await a finalizer to
// the front of tmudata, in list order, when their metatable has a __gc
// handler; the others are flagged as finalized. Returns the bytes moved.
lu_mem setAsideForFinalizing(lua_State *L) {
  global_State *g = G(L);
  lu_mem bytes = 0;
  GCObject *moved = nullptr;
  GCObject **movedEnd = &moved;
  GCObject **link = &g->rootudata;
  while (GCObject *o = *link) {
    Udata *u = static_cast<Udata *>(o);
    if (reached(o) || finalizerDone(u)) {
      link = &o->next;
    } else if (fasttm(L, u->metatable, TM_GC) == nullptr) {
      setFinalizerDone(u);
      link = &o->next;
    } else {
      bytes += sizeudata(u->len);
      *link = o->next;
      o->next = nullptr;
      *movedEnd = o;
      movedEnd = &o->next;
    }
  }
  *movedEnd = g->tmudata;
  g->tmudata = moved;
  return bytes;
}

// Marks everything that survives this collection and drops the weak entries
// that do not; returns the bytes of the userdata set aside for finalizing.
lu_mem markPhase(lua_State *L) {
  global_State *g = G(L);
  Marker marker(g);
  marker.reachValue(&g->_defaultmeta);
  for (const TObject &mt : g->typemt) marker.reachValue(&mt);
  marker.reachValue(&g->_registry);
  // No sweep ever clears the main thread's mark, so it is cleared here to
  // have its stack walked again.
  clearReached(g->mainthread);
  marker.reach(g->mainthread);
  if (L != g->mainthread) marker.reach(L);
  marker.drain();

  // Weak values are dropped before the userdata to finalize revive what they
  // reach; keys of tables weak both ways only after that.
  dropLostValues(marker.bothWeak());
  dropLostValues(marker.valueWeak());
  Table *bothWeakBefore = marker.takeBothWeak();
  marker.takeValueWeak();
  const lu_mem setAside = setAsideForFinalizing(L);
  for (GCObject *u = g->tmudata; u != nullptr; u = u->next) {
    clearReached(u);  // left marked by an earlier run that raised
    marker.reach(u);
  }
  marker.drain();

  dropLostKeys(bothWeakBefore);
  dropLostKeys(marker.keyWeak());
  dropLostValues(marker.valueWeak());  // weak tables first met after the revival
  dropLostKeys(marker.bothWeak());
  dropLostValues(marker.bothWeak());
  return setAside;
}

// Shrinks the string table and the shared buffer when mostly unused and sets
// the next threshold.
void settle(lua_State *L, lu_mem setAside) {
  global_State *g = G(L);
  if (g->strt.size > 2 * MINSTRTABSIZE && g->strt.nuse < static_cast<lu_int32>(g->strt.size / 4))
    luaS_resize(L, g->strt.size / 2);
  const size_t bufferSize = luaZ_sizebuffer(&g->buff);
  if (bufferSize > 2 * LUA_MINBUFFER) luaZ_resizebuffer(L, &g->buff, bufferSize / 2);
  g->GCthreshold = 2 * g->nblocks - setAside;
}

}  // namespace

void luaC_separateudata(lua_State *L) { setAsideForFinalizing(L); }

void luaC_callGCTM(lua_State *L) {
  global_State *g = G(L);
  if (g->tmudata == nullptr) return;
  const lu_byte hooksAllowed = L->allowhook;
  L->allowhook = 0;
  luaD_checkstack(L, 4);
  ++L->top;  // a slot under the calls that holds the userdata while its handler runs
  while (g->tmudata != nullptr) {
    Udata *u = static_cast<Udata *>(g->tmudata);
    g->tmudata = u->next;
    u->next = g->rootudata;  // an ordinary userdata again
    g->rootudata = u;
    setuvalue(L->top - 1, u);  // a handler may have moved the stack
    clearReached(u);
    setFinalizerDone(u);
    if (const TObject *handler = fasttm(L, u->metatable, TM_GC)) {
      setobj2s(L->top, handler);
      setuvalue(L->top + 1, u);
      L->top += 2;
      luaD_call(L, L->top - 2, 0);
    }
  }
  --L->top;
  L->allowhook = hooksAllowed;
}

void luaC_sweep(lua_State *L, int all) {
  global_State *g = G(L);
  const bool freeAll = all != 0;
  sweepChain(L, &g->rootudata, freeAll);
  for (int i = 0; i < g->strt.size; ++i) sweepChain(L, &g->strt.hash[i], freeAll);
  // Freeing the last threads may close their upvalues into rootgc again.
  do {
    sweepChain(L, &g->rootgc, freeAll);
  } while (freeAll && g->rootgc != nullptr);
}

void luaC_collectgarbage(lua_State *L) {
  const lu_mem setAside = markPhase(L);
  luaC_sweep(L, 0);
  settle(L, setAside);
  luaC_callGCTM(L);
}

void luaC_link(lua_State *L, GCObject *o, lu_byte tt) {
  global_State *g = G(L);
  o->tt = tt;
  o->marked = 0;
  o->next = g->rootgc;
  g->rootgc = o;
}
