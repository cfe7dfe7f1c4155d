// Closures, upvalues and prototypes.
#include "framework/script/lua/lua_func.h"

#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_state.h"

Closure *luaF_newCclosure(lua_State *L, int nelems) {
  CClosure *c = cast(CClosure *, luaM_malloc(L, sizeCclosure(nelems)));
  luaC_link(L, c, LUA_TFUNCTION);
  c->isC = 1;
  c->nupvalues = cast(lu_byte, nelems);
  c->gclist = NULL;
  c->f = NULL;
  for (int i = 0; i < nelems; i++) setnilvalue(&c->upvalue[i]);
  return c;
}

Closure *luaF_newLclosure(lua_State *L, int nelems, TObject *e) {
  LClosure *c = cast(LClosure *, luaM_malloc(L, sizeLclosure(nelems)));
  luaC_link(L, c, LUA_TFUNCTION);
  c->isC = 0;
  c->nupvalues = cast(lu_byte, nelems);
  c->gclist = NULL;
  c->p = NULL;
  c->g = *e;
  for (int i = 0; i < nelems; i++) c->upvals[i] = NULL;
  return c;
}

UpVal *luaF_findupval(lua_State *L, StkId level) {
  GCObject **pp = &L->openupval;
  UpVal *p;
  while ((p = static_cast<UpVal *>(*pp)) != NULL && p->v >= level) {
    if (p->v == level) return p;
    pp = &p->next;
  }
  UpVal *v = luaM_new(L, UpVal);
  v->tt = LUA_TUPVAL;
  v->marked = 0;  // open upvalues are never swept; their values are marked through v
  v->v = level;
  setnilvalue(&v->value);
  v->next = *pp;
  *pp = v;
  return v;
}

void luaF_close(lua_State *L, StkId level) {
  UpVal *p;
  while ((p = static_cast<UpVal *>(L->openupval)) != NULL && p->v >= level) {
    setobj(&p->value, p->v);
    p->v = &p->value;
    L->openupval = p->next;
    // Linked marked: a thread freed by the sweep closes its upvalues into
    // the list being swept, and they must outlive that sweep. The collector
    // marks a closed upvalue's value every time it meets the upvalue, so a
    // stale mark never hides a value.
    luaC_link(L, p, LUA_TUPVAL);
    p->marked = 1;
  }
}

Proto *luaF_newproto(lua_State *L) {
  Proto *f = luaM_new(L, Proto);
  luaC_link(L, f, LUA_TPROTO);
  f->k = NULL;
  f->sizek = 0;
  f->p = NULL;
  f->sizep = 0;
  f->code = NULL;
  f->sizecode = 0;
  f->sizelineinfo = 0;
  f->sizeupvalues = 0;
  f->nups = 0;
  f->upvalues = NULL;
  f->numparams = 0;
  f->is_vararg = 0;
  f->maxstacksize = 0;
  f->lineinfo = NULL;
  f->sizelocvars = 0;
  f->locvars = NULL;
  f->lineDefined = 0;
  f->source = NULL;
  f->gclist = NULL;
  return f;
}

void luaF_freeproto(lua_State *L, Proto *f) {
  luaM_freearray(L, f->code, f->sizecode, Instruction);
  luaM_freearray(L, f->p, f->sizep, Proto *);
  luaM_freearray(L, f->k, f->sizek, TObject);
  luaM_freearray(L, f->lineinfo, f->sizelineinfo, int);
  luaM_freearray(L, f->locvars, f->sizelocvars, LocVar);
  luaM_freearray(L, f->upvalues, f->sizeupvalues, TString *);
  luaM_freelem(L, f);
}

void luaF_freeclosure(lua_State *L, Closure *c) {
  int size = (c->isC) ? sizeCclosure(c->nupvalues) : sizeLclosure(c->nupvalues);
  luaM_free(L, c, size);
}

const char *luaF_getlocalname(const Proto *f, int local_number, int pc) {
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc) {  // is variable active?
      local_number--;
      if (local_number == 0) return getstr(f->locvars[i].varname);
    }
  }
  return NULL;
}
