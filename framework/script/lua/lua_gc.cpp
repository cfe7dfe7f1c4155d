// Garbage collector: stop-the-world mark and sweep.
//
// A collection marks from the roots (default metatable, per-type
// metatables, registry, main thread, running thread), clears weak entries,
// moves unreachable userdata with a __gc handler to tmudata (keeping them
// and what they reach alive for one more cycle), sweeps, shrinks the string
// table and buffer, and finally calls the pending finalizers.
#include "framework/script/lua/lua_gc.h"

#include <string.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"

#define MARKBIT (1 << GCMARKBIT)
#define FINALBIT (1 << GCFINALBIT)
#define KEYWEAK (1 << GCFINALBIT)
#define VALUEWEAK (1 << GCWEAKVALBIT)
#define FIXEDBIT (1 << GCFIXEDBIT)

#define ismarked(x) ((x)->marked & MARKBIT)
#define setmark(x) ((x)->marked |= MARKBIT)
#define unmark(x) ((x)->marked &= cast(lu_byte, ~MARKBIT))
#define isfinalized(u) (!((u)->marked & FINALBIT))
#define markfinalized(u) ((u)->marked &= cast(lu_byte, ~FINALBIT))

struct GCState {
  GCObject *tmark;  // gray objects: marked, their references not yet
  GCObject *wk;     // tables with weak keys
  GCObject *wv;     // tables with weak values
  GCObject *wkv;    // tables with weak keys and values
  global_State *g;
};

static void reallymarkobject(GCState *st, GCObject *o);

#define markvalue(st, o) \
  { if (iscollectable(o) && !ismarked(gcvalue(o))) reallymarkobject(st, gcvalue(o)); }
#define markobj(st, t) \
  { if (!ismarked(static_cast<GCObject *>(t))) reallymarkobject(st, static_cast<GCObject *>(t)); }

static GCObject **graylink(GCObject *o) {
  switch (o->tt) {
    case LUA_TTABLE:
      return &static_cast<Table *>(o)->gclist;
    case LUA_TFUNCTION:
      return &static_cast<Closure *>(o)->gclist;
    case LUA_TTHREAD:
      return &static_cast<lua_State *>(o)->gclist;
    default:  // LUA_TPROTO
      return &static_cast<Proto *>(o)->gclist;
  }
}

static void reallymarkobject(GCState *st, GCObject *o) {
  setmark(o);
  switch (o->tt) {
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return;
    case LUA_TUSERDATA: {
      Table *mt = static_cast<Udata *>(o)->metatable;
      if (mt) markobj(st, mt);
      return;
    }
    case LUA_TUPVAL: {  // reached only through markupval
      return;
    }
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TTHREAD:
    case LUA_TPROTO:
      *graylink(o) = st->tmark;
      st->tmark = o;
      return;
    default:
      return;
  }
}

// A closed upvalue holds its value; an open one points into a live stack.
// Either way the value it currently reads is marked.
static void markupval(GCState *st, UpVal *uv) {
  setmark(uv);
  markvalue(st, uv->v);
}

static void traversetable(GCState *st, Table *h) {
  int weakkey = 0, weakvalue = 0;
  if (h->metatable) markobj(st, h->metatable);
  const TObject *mode = gfasttm(st->g, h->metatable, TM_MODE);
  h->marked &= cast(lu_byte, ~(KEYWEAK | VALUEWEAK));
  if (mode && ttisstring(mode)) {
    weakkey = (strchr(svalue(mode), 'k') != NULL);
    weakvalue = (strchr(svalue(mode), 'v') != NULL);
    if (weakkey || weakvalue) {
      h->marked |= cast(lu_byte, (weakkey ? KEYWEAK : 0) | (weakvalue ? VALUEWEAK : 0));
      GCObject **list = (weakkey && weakvalue) ? &st->wkv : weakkey ? &st->wk : &st->wv;
      h->gclist = *list;  // the gray link is free again once popped
      *list = h;
    }
  }
  if (!weakvalue) {
    for (int i = 0; i < h->sizearray; i++) markvalue(st, &h->array[i]);
  }
  for (int i = sizenode(h) - 1; i >= 0; i--) {
    Node *n = gnode(h, i);
    if (!ttisnil(gval(n))) {
      if (!weakkey) markvalue(st, gkey(n));
      if (!weakvalue) markvalue(st, gval(n));
    }
  }
}

static void traverseproto(GCState *st, Proto *f) {
  if (f->source) markobj(st, f->source);
  for (int i = 0; i < f->sizek; i++) {
    if (ttisanystring(f->k + i)) markobj(st, tsvalue(f->k + i));
  }
  for (int i = 0; i < f->sizeupvalues; i++) {
    if (f->upvalues[i]) markobj(st, f->upvalues[i]);
  }
  for (int i = 0; i < f->sizep; i++) {
    if (f->p[i]) markobj(st, f->p[i]);
  }
  for (int i = 0; i < f->sizelocvars; i++) {
    if (f->locvars[i].varname) markobj(st, f->locvars[i].varname);
  }
}

static void traverseclosure(GCState *st, Closure *cl) {
  if (cl->isC) {
    CClosure *c = toC(cl);
    for (int i = 0; i < c->nupvalues; i++) markvalue(st, &c->upvalue[i]);
  } else {
    LClosure *c = toL(cl);
    markvalue(st, &c->g);
    if (c->p) markobj(st, c->p);
    for (int i = 0; i < c->nupvalues; i++) {
      if (c->upvals[i]) markupval(st, c->upvals[i]);
    }
  }
}

// Shrinks the call records and the stack of a thread that uses little of
// them (or reallocates them in place in the stack stress mode).
static void checkstacksizes(lua_State *L, StkId max) {
  int used = cast(int, L->ci - L->base_ci);
  if (4 * used < L->size_ci && 2 * BASIC_CI_SIZE < L->size_ci)
    luaD_reallocCI(L, L->size_ci / 2);
  else if (luaE_stressmode & LUA_STRESS_STACK)
    luaD_reallocCI(L, L->size_ci);
  used = cast(int, max - L->stack);
  if (4 * used < L->stacksize && 2 * (BASIC_STACK_SIZE + EXTRA_STACK) < L->stacksize)
    luaD_reallocstack(L, L->stacksize / 2);
  else if (luaE_stressmode & LUA_STRESS_STACK)
    luaD_movestack(L);
}

static void traversestack(GCState *st, lua_State *L1) {
  markvalue(st, gt(L1));
  if (L1->stack == NULL) return;  // a thread whose creation failed
  StkId lim = L1->top;
  for (CallInfo *ci = L1->base_ci; ci <= L1->ci; ci++) {
    if (lim < ci->top) lim = ci->top;
  }
  StkId o;
  for (o = L1->stack; o < L1->top; o++) markvalue(st, o);
  for (; o <= lim; o++) setnilvalue(o);  // dead slots must not keep old values
  checkstacksizes(L1, lim);
}

static void propagatemarks(GCState *st) {
  while (st->tmark) {
    GCObject *o = st->tmark;
    switch (o->tt) {
      case LUA_TTABLE: {
        Table *h = static_cast<Table *>(o);
        st->tmark = h->gclist;
        traversetable(st, h);
        break;
      }
      case LUA_TFUNCTION: {
        Closure *cl = static_cast<Closure *>(o);
        st->tmark = cl->gclist;
        traverseclosure(st, cl);
        break;
      }
      case LUA_TTHREAD: {
        lua_State *th = static_cast<lua_State *>(o);
        st->tmark = th->gclist;
        traversestack(st, th);
        break;
      }
      default: {  // LUA_TPROTO
        Proto *p = static_cast<Proto *>(o);
        st->tmark = p->gclist;
        traverseproto(st, p);
        break;
      }
    }
  }
}

// Strings count as marked (and are marked here): they are values, not
// references that a weak table should drop.
static int valismarked(const TObject *o) {
  if (ttisanystring(o)) setmark(tsvalue(o));
  return !iscollectable(o) || ismarked(gcvalue(o));
}

static void removekey(Node *n) {
  setnilvalue(gval(n));
  if (iscollectable(gkey(n))) setttype(gkey(n), LUA_TNONE);  // dead key
}

static void cleartablekeys(GCObject *l) {
  for (; l; l = static_cast<Table *>(l)->gclist) {
    Table *h = static_cast<Table *>(l);
    for (int i = sizenode(h) - 1; i >= 0; i--) {
      Node *n = gnode(h, i);
      if (!ttisnil(gval(n)) && !valismarked(gkey(n))) removekey(n);
    }
  }
}

static void cleartablevalues(GCObject *l) {
  for (; l; l = static_cast<Table *>(l)->gclist) {
    Table *h = static_cast<Table *>(l);
    for (int i = 0; i < h->sizearray; i++) {
      TObject *o = &h->array[i];
      if (!valismarked(o)) setnilvalue(o);
    }
    for (int i = sizenode(h) - 1; i >= 0; i--) {
      Node *n = gnode(h, i);
      if (!ttisnil(gval(n)) && !valismarked(gval(n))) removekey(n);
    }
  }
}

static void freeobj(lua_State *L, GCObject *o) {
  switch (o->tt) {
    case LUA_TPROTO:
      luaF_freeproto(L, static_cast<Proto *>(o));
      break;
    case LUA_TFUNCTION:
      luaF_freeclosure(L, static_cast<Closure *>(o));
      break;
    case LUA_TUPVAL:
      luaM_freelem(L, static_cast<UpVal *>(o));
      break;
    case LUA_TTABLE:
      luaH_free(L, static_cast<Table *>(o));
      break;
    case LUA_TTHREAD:
      luaE_freethread(L, static_cast<lua_State *>(o));
      break;
    case LUA_TSTRING:
      G(L)->strt.nuse--;
      luaM_free(L, o, sizestring(static_cast<TString *>(o)->len));
      break;
    case LUA_TWSTRING:
      G(L)->strt.nuse--;
      luaM_free(L, o, sizewstring(static_cast<TString *>(o)->len));
      break;
    case LUA_TUSERDATA:
      luaM_free(L, o, sizeudata(static_cast<Udata *>(o)->len));
      break;
    default:
      break;
  }
}

// Frees the objects of a list that are neither marked nor fixed (all of
// them when all is set) and unmarks the survivors.
static void sweeplist(lua_State *L, GCObject **p, int all) {
  GCObject *curr;
  while ((curr = *p) != NULL) {
    if (!all && (curr->marked & (MARKBIT | FIXEDBIT))) {
      unmark(curr);
      p = &curr->next;
    } else {
      *p = curr->next;  // unlink first: freeing a thread may link upvalues
      freeobj(L, curr);
    }
  }
}

static void sweepstrings(lua_State *L, int all) {
  for (int i = 0; i < G(L)->strt.size; i++) sweeplist(L, &G(L)->strt.hash[i], all);
}

void luaC_sweep(lua_State *L, int all) {
  sweeplist(L, &G(L)->rootudata, all);
  sweepstrings(L, all);
  do {
    sweeplist(L, &G(L)->rootgc, all);
  } while (all && G(L)->rootgc != NULL);  // freed threads may close upvalues into it
}

// Moves unreachable, unfinalized userdata with a __gc handler to tmudata
// (in list order, ahead of those already waiting); flags the others as
// finalized. Returns the memory they hold.
static lu_mem separateudata(lua_State *L) {
  lu_mem deadmem = 0;
  GCObject **p = &G(L)->rootudata;
  GCObject *collected = NULL;
  GCObject **lastcollected = &collected;
  GCObject *curr;
  while ((curr = *p) != NULL) {
    Udata *u = static_cast<Udata *>(curr);
    if (ismarked(curr) || isfinalized(u)) {
      p = &curr->next;
    } else if (fasttm(L, u->metatable, TM_GC) == NULL) {
      markfinalized(u);
      p = &curr->next;
    } else {
      deadmem += sizeudata(u->len);
      *p = curr->next;
      curr->next = NULL;
      *lastcollected = curr;
      lastcollected = &curr->next;
    }
  }
  *lastcollected = G(L)->tmudata;
  G(L)->tmudata = collected;
  return deadmem;
}

void luaC_separateudata(lua_State *L) { separateudata(L); }

static void marktmu(GCState *st) {
  for (GCObject *u = st->g->tmudata; u; u = u->next) {
    unmark(u);  // may be marked if left over from a failed finalizer run
    reallymarkobject(st, u);
  }
}

static lu_mem mark(lua_State *L) {
  GCState st;
  st.g = G(L);
  st.tmark = NULL;
  st.wk = st.wv = st.wkv = NULL;
  markvalue(&st, defaultmeta(L));
  for (int i = 0; i < NUM_TAGS; i++) markvalue(&st, &G(L)->typemt[i]);
  markvalue(&st, registry(L));
  // The main thread is in no swept list, so its mark from the last cycle is
  // still set: clear it, or its stack would not be traversed.
  unmark(G(L)->mainthread);
  markobj(&st, G(L)->mainthread);
  if (L != G(L)->mainthread) markobj(&st, L);  // the running thread
  propagatemarks(&st);
  // Weak values go before finalizable userdata are kept alive.
  cleartablevalues(st.wkv);
  cleartablevalues(st.wv);
  GCObject *wkv = st.wkv;  // their keys are cleared after that
  st.wkv = NULL;
  st.wv = NULL;
  lu_mem deadmem = separateudata(L);
  marktmu(&st);
  propagatemarks(&st);
  cleartablekeys(wkv);
  // Tables reached again through the kept userdata.
  cleartablekeys(st.wk);
  cleartablevalues(st.wv);
  cleartablekeys(st.wkv);
  cleartablevalues(st.wkv);
  return deadmem;
}

static void checkSizes(lua_State *L, lu_mem deadmem) {
  global_State *g = G(L);
  if (g->strt.nuse < cast(lu_int32, g->strt.size / 4) && g->strt.size > MINSTRTABSIZE * 2)
    luaS_resize(L, g->strt.size / 2);
  if (luaZ_sizebuffer(&g->buff) > LUA_MINBUFFER * 2) {
    size_t newsize = luaZ_sizebuffer(&g->buff) / 2;
    luaZ_resizebuffer(L, &g->buff, newsize);
  }
  g->GCthreshold = 2 * g->nblocks - deadmem;
}

static void do1gcTM(lua_State *L, Udata *udata) {
  const TObject *tm = fasttm(L, udata->metatable, TM_GC);
  if (tm != NULL) {
    setobj2s(L->top, tm);
    setuvalue(L->top + 1, udata);
    L->top += 2;
    luaD_call(L, L->top - 2, 0);
  }
}

void luaC_callGCTM(lua_State *L) {
  if (G(L)->tmudata == NULL) return;
  lu_byte oldah = L->allowhook;
  L->allowhook = 0;  // no debug hooks inside finalizers
  luaD_checkstack(L, 4);
  L->top++;  // a slot that keeps the userdata alive while its handler runs
  while (G(L)->tmudata != NULL) {
    GCObject *o = G(L)->tmudata;
    Udata *udata = static_cast<Udata *>(o);
    G(L)->tmudata = udata->next;  // back to the userdata list
    udata->next = G(L)->rootudata;
    G(L)->rootudata = o;
    setuvalue(L->top - 1, udata);
    unmark(o);
    markfinalized(udata);
    do1gcTM(L, udata);
  }
  L->top--;
  L->allowhook = oldah;
}

void luaC_collectgarbage(lua_State *L) {
  lu_mem deadmem = mark(L);
  luaC_sweep(L, 0);
  checkSizes(L, deadmem);
  luaC_callGCTM(L);
}

void luaC_link(lua_State *L, GCObject *o, lu_byte tt) {
  o->next = G(L)->rootgc;
  G(L)->rootgc = o;
  o->marked = 0;
  o->tt = tt;
}
