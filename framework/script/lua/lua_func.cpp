// Closures, upvalues and prototypes.
#include "framework/script/lua/lua_func.h"

#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

namespace {

// A new block of bytes for an object of type T; raises the memory error.
template <typename T>
T *allocate(lua_State *L, size_t bytes) {
  return static_cast<T *>(luaM_realloc(L, nullptr, 0, bytes));
}

template <typename T>
void release(lua_State *L, T *block, size_t count) {
  if (block) luaM_realloc(L, block, sizeof(T) * static_cast<lu_mem>(count), 0);
}

// Fills the header every closure kind shares and hands the closure to the
// collector.
template <typename C>
C *linkClosure(lua_State *L, C *c, bool native, int nups) {
  luaC_link(L, c, LUA_TFUNCTION);
  c->isC = native ? 1 : 0;
  c->nupvalues = static_cast<lu_byte>(nups);
  c->gclist = nullptr;
  return c;
}

}  // namespace

Closure *luaF_newCclosure(lua_State *L, int nelems) {
  CClosure *c = linkClosure(L, allocate<CClosure>(L, sizeCclosure(nelems)), true, nelems);
  c->f = nullptr;
  for (TObject *slot = c->upvalue; slot != c->upvalue + nelems; ++slot) setnilvalue(slot);
  return c;
}

Closure *luaF_newLclosure(lua_State *L, int nelems, TObject *e) {
  LClosure *c = linkClosure(L, allocate<LClosure>(L, sizeLclosure(nelems)), false, nelems);
  c->p = nullptr;
  c->g = *e;
  for (UpVal **slot = c->upvals; slot != c->upvals + nelems; ++slot) *slot = nullptr;
  return c;
}

// The open list is sorted by slot, highest first: walk down to level and
// insert there when no upvalue of that slot exists yet.
UpVal *luaF_findupval(lua_State *L, StkId level) {
  GCObject **link = &L->openupval;
  for (UpVal *up; (up = static_cast<UpVal *>(*link)) != nullptr; link = &up->next) {
    if (up->v < level) break;
    if (up->v == level) return up;
  }
  UpVal *fresh = allocate<UpVal>(L, sizeof(UpVal));
  fresh->tt = LUA_TUPVAL;
  // Open upvalues are not on the collector's list (nothing sweeps them);
  // their values are marked through the stack they point into.
  fresh->marked = 0;
  fresh->v = level;
  setnilvalue(&fresh->value);
  fresh->next = *link;
  *link = fresh;
  return fresh;
}

void luaF_close(lua_State *L, StkId level) {
  for (;;) {
    UpVal *up = static_cast<UpVal *>(L->openupval);
    if (up == nullptr || up->v < level) return;
    L->openupval = up->next;
    setobj(&up->value, up->v);
    up->v = &up->value;
    // Linked already marked: a thread freed by the sweep closes its upvalues
    // into the list being swept, and they must outlive that sweep. The
    // collector marks a closed upvalue's value every time it meets the
    // upvalue, so a stale mark never hides a value.
    luaC_link(L, up, LUA_TUPVAL);
    up->marked = 1;
  }
}

Proto *luaF_newproto(lua_State *L) {
  Proto *f = allocate<Proto>(L, sizeof(Proto));
  *f = Proto{};  // empty vectors, no source, no registers
  luaC_link(L, f, LUA_TPROTO);
  return f;
}

void luaF_freeproto(lua_State *L, Proto *f) {
  release(L, f->code, f->sizecode);
  release(L, f->p, f->sizep);
  release(L, f->k, f->sizek);
  release(L, f->lineinfo, f->sizelineinfo);
  release(L, f->locvars, f->sizelocvars);
  release(L, f->upvalues, f->sizeupvalues);
  release(L, f, 1);
}

void luaF_freeclosure(lua_State *L, Closure *c) {
  size_t bytes = c->isC ? sizeCclosure(c->nupvalues) : sizeLclosure(c->nupvalues);
  luaM_realloc(L, c, bytes, 0);
}

// Local-variable records are ordered by their first pc: the scan stops at
// the first one that starts after pc.
const char *luaF_getlocalname(const Proto *f, int local_number, int pc) {
  const LocVar *var = f->locvars;
  const LocVar *end = f->locvars + f->sizelocvars;
  for (; var != end && var->startpc <= pc; ++var) {
    bool active = pc < var->endpc;
    if (active && --local_number == 0) return getstr(var->varname);
  }
  return nullptr;
}
