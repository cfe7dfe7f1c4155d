// The public programming interface.
#include <stdarg.h>
#include <string.h>

#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_undump.h"
#include "framework/script/lua/lua_vm.h"

// One more slot on the stack: program code may push past its reserved slots,
// so the stack grows by a slot when the reserve is used up.
static inline void api_incr_top(lua_State *L) {
  if (L->top >= L->ci->top) luaD_checkstack(L, 1);
  L->top++;
}

// Slot of a pseudo-index or negative index (null for an upvalue index past
// the function's upvalues). Registry integer entries read through a lookup
// (nil when absent, a read-only object).
static TObject *negindex(lua_State *L, int idx) {
  if (idx > LUA_REGISTRYINDEX) return L->top + idx;
  switch (idx) {
    case LUA_REGISTRYINDEX:
      return registry(L);
    case LUA_GLOBALSINDEX:
      return gt(L);
    default: {
      if (idx < LUA_REGISTRYINTBASE) {
        int key = LUA_REGISTRYINTBASE - idx;
        return const_cast<TObject *>(luaH_getnum(hvalue(registry(L)), key));
      }
      TObject *func = L->base - 1;
      int up = LUA_GLOBALSINDEX - idx;
      if (!iscfunction(func)) return NULL;
      return (up <= clvalue(func)->nupvalues) ? &toC(clvalue(func))->upvalue[up - 1] : NULL;
    }
  }
}

static TObject *luaA_index(lua_State *L, int idx) {
  if (idx > 0) return L->base + idx - 1;
  return negindex(L, idx);
}

// Like luaA_index, but null for a positive index above the top.
static TObject *luaA_indexAcceptable(lua_State *L, int idx) {
  if (idx > 0) {
    TObject *p = L->base + (idx - 1);
    return (p >= L->top) ? NULL : p;
  }
  return negindex(L, idx);
}

// ---------------------------------------------------------------- state

int lua_checkstack(lua_State *L, int size) {
  if ((L->top - L->base + size) > LUA_MAXCSTACK) return 0;
  luaD_checkstack(L, size);
  if (L->ci->top < L->top + size) L->ci->top = L->top + size;
  return 1;
}

void lua_xmove(lua_State *from, lua_State *to, int n) {
  from->top -= n;
  for (int i = 0; i < n; i++) {
    setobj2s(to->top, from->top + i);
    api_incr_top(to);
  }
}

lua_CFunction lua_atpanic(lua_State *L, lua_CFunction panicf) {
  lua_CFunction old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

lua_State *lua_newthread(lua_State *L) {
  luaC_checkGC(L);
  lua_State *L1 = luaE_newthread(L);
  setthvalue(L->top, L1);
  api_incr_top(L);
  return L1;
}

// ---------------------------------------------------------------- basic stack

int lua_gettop(lua_State *L) { return cast(int, L->top - L->base); }

void lua_settop(lua_State *L, int idx) {
  if (idx >= 0) {
    while (L->top < L->base + idx) setnilvalue(L->top++);
    L->top = L->base + idx;
  } else {
    L->top += idx + 1;  // `subtract' index (index is negative)
  }
}

void lua_remove(lua_State *L, int idx) {
  StkId p = luaA_index(L, idx);
  while (++p < L->top) setobjs2s(p - 1, p);
  L->top--;
}

void lua_insert(lua_State *L, int idx) {
  StkId p = luaA_index(L, idx);
  for (StkId q = L->top; q > p; q--) setobjs2s(q, q - 1);
  setobjs2s(p, L->top);
}

void lua_replace(lua_State *L, int idx) {
  if (idx < LUA_REGISTRYINTBASE) {  // a registry entry: a raw store
    TObject *slot = luaH_setnum(L, hvalue(registry(L)), LUA_REGISTRYINTBASE - idx);
    setobj2t(slot, L->top - 1);
  } else {
    setobj(luaA_index(L, idx), L->top - 1);
  }
  L->top--;
}

void lua_pushvalue(lua_State *L, int idx) {
  setobj2s(L->top, luaA_index(L, idx));
  api_incr_top(L);
}

// ---------------------------------------------------------------- access

int lua_type(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL) ? LUA_TNONE : ttype(o);
}

const char *lua_typename(lua_State *L, int t) {
  (void)L;
  if (t < 0 || t > LUA_TWSTRING) return "no value";
  return luaT_typenames[t];
}

int lua_iscfunction(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL) ? 0 : iscfunction(o);
}

int lua_isnumber(lua_State *L, int idx) {
  TObject n;
  const TObject *o = luaA_indexAcceptable(L, idx);
  return (o != NULL && tonumber(o, &n));
}

int lua_isstring(lua_State *L, int idx) {
  int t = lua_type(L, idx);
  return (t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING);
}

int lua_isuserdata(lua_State *L, int idx) {
  const TObject *o = luaA_indexAcceptable(L, idx);
  return (o != NULL && (ttisuserdata(o) || ttislightuserdata(o)));
}

int lua_rawequal(lua_State *L, int index1, int index2) {
  StkId o1 = luaA_indexAcceptable(L, index1);
  StkId o2 = luaA_indexAcceptable(L, index2);
  return (o1 == NULL || o2 == NULL) ? 0 : luaO_rawequalObj(o1, o2);
}

int lua_equal(lua_State *L, int index1, int index2) {
  StkId o1 = luaA_indexAcceptable(L, index1);
  StkId o2 = luaA_indexAcceptable(L, index2);
  return (o1 == NULL || o2 == NULL) ? 0 : equalobj(L, o1, o2);
}

int lua_lessthan(lua_State *L, int index1, int index2) {
  StkId o1 = luaA_indexAcceptable(L, index1);
  StkId o2 = luaA_indexAcceptable(L, index2);
  return (o1 == NULL || o2 == NULL) ? 0 : luaV_lessthan(L, o1, o2);
}

lua_Number lua_tonumber(lua_State *L, int idx) {
  TObject n;
  const TObject *o = luaA_indexAcceptable(L, idx);
  if (o != NULL && tonumber(o, &n)) return nvalue(o);
  return 0;
}

int lua_toboolean(lua_State *L, int idx) {
  const TObject *o = luaA_indexAcceptable(L, idx);
  return (o != NULL) && !l_isfalse(o);
}

const char *lua_tostring(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  if (ttisstring(o)) return svalue(o);
  if (!luaV_tostring(L, o)) return NULL;  // only numbers convert
  luaC_checkGC(L);
  o = luaA_indexAcceptable(L, idx);  // the collection may move the stack
  return svalue(o);
}

size_t lua_strlen(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return 0;
  if (ttisanystring(o)) return tsvalue(o)->len;  // units for a wide string
  return luaV_tostring(L, o) ? tsvalue(o)->len : 0;
}

lua_CFunction lua_tocfunction(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL || !iscfunction(o)) ? NULL : toC(clvalue(o))->f;
}

void *lua_touserdata(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  switch (ttype(o)) {
    case LUA_TUSERDATA: {
      Udata *u = uvalue(o);
      if (ispointerbox(u)) {
        void *p;
        memcpy(&p, udatapayload(u), sizeof(p));
        return p;
      }
      return udatapayload(u);
    }
    case LUA_TLIGHTUSERDATA:
      return pvalue(o);
    default:
      return NULL;
  }
}

lua_State *lua_tothread(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  return (o == NULL || !ttisthread(o)) ? NULL : thvalue(o);
}

const void *lua_topointer(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  switch (ttype(o)) {
    case LUA_TTABLE:
      return hvalue(o);
    case LUA_TFUNCTION:
      return clvalue(o);
    case LUA_TTHREAD:
      return thvalue(o);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      return lua_touserdata(L, idx);
    default:
      return NULL;
  }
}

// ---------------------------------------------------------------- wide strings

int lua_wstrlen(const lua_WChar *s) {
  int n = 0;
  while (s[n] != 0) n++;
  return n;
}

const lua_WChar *lua_towstring(lua_State *L, int idx) {
  StkId o = luaA_indexAcceptable(L, idx);
  if (o == NULL) return NULL;
  if (ttiswstring(o)) return wsvalue(o);
  if (!luaV_towstring(L, o)) return NULL;  // only numbers convert
  return wsvalue(o);
}

void lua_pushlwstring(lua_State *L, const lua_WChar *s, size_t len) {
  luaC_checkGC(L);
  setwsvalue(L->top, luaS_newlwstr(L, s, len));
  api_incr_top(L);
}

void lua_pushwstring(lua_State *L, const lua_WChar *s) {
  if (s == NULL)
    lua_pushnil(L);
  else
    lua_pushlwstring(L, s, cast(size_t, lua_wstrlen(s)));
}

// ---------------------------------------------------------------- push

void lua_pushnil(lua_State *L) {
  setnilvalue(L->top);
  api_incr_top(L);
}

void lua_pushnumber(lua_State *L, lua_Number n) {
  setnvalue(L->top, n);
  api_incr_top(L);
}

void lua_pushlstring(lua_State *L, const char *s, size_t len) {
  luaC_checkGC(L);
  setsvalue2s(L->top, luaS_newlstr(L, s, len));
  api_incr_top(L);
}

void lua_pushstring(lua_State *L, const char *s) {
  if (s == NULL)
    lua_pushnil(L);
  else
    lua_pushlstring(L, s, strlen(s));
}

const char *lua_pushvfstring(lua_State *L, const char *fmt, va_list argp) {
  luaC_checkGC(L);
  return luaO_pushvfstring(L, fmt, argp);
}

const char *lua_pushfstring(lua_State *L, const char *fmt, ...) {
  luaC_checkGC(L);
  va_list argp;
  va_start(argp, fmt);
  const char *ret = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

void lua_pushcclosure(lua_State *L, lua_CFunction fn, int n) {
  luaC_checkGC(L);
  CClosure *cl = toC(luaF_newCclosure(L, n));
  cl->f = fn;
  L->top -= n;
  while (n--) setobj2n(&cl->upvalue[n], L->top + n);
  setclvalue(L->top, cl);
  api_incr_top(L);
}

void lua_pushboolean(lua_State *L, int b) {
  setbvalue(L->top, (b != 0));  // ensure that true is 1
  api_incr_top(L);
}

void lua_pushlightuserdata(lua_State *L, void *p) {
  setpvalue(L->top, p);
  api_incr_top(L);
}

// ---------------------------------------------------------------- get

void lua_gettable(lua_State *L, int idx) {
  StkId t = luaA_index(L, idx);
  const TObject *v = luaV_gettable(L, t, L->top - 1, 0);
  setobj2s(L->top - 1, v);
}

void lua_rawget(lua_State *L, int idx) {
  StkId t = luaA_index(L, idx);
  setobj2s(L->top - 1, luaH_get(hvalue(t), L->top - 1));
}

void lua_rawgeti(lua_State *L, int idx, int n) {
  StkId o = luaA_index(L, idx);
  setobj2s(L->top, luaH_getnum(hvalue(o), n));
  api_incr_top(L);
}

void lua_newtable(lua_State *L) {
  luaC_checkGC(L);
  sethvalue(L->top, luaH_new(L, 0, 0));
  api_incr_top(L);
}

int lua_getmetatable(lua_State *L, int objindex) {
  const TObject *obj = luaA_indexAcceptable(L, objindex);
  if (obj == NULL) return 0;
  Table *mt = luaT_getmetatable(L, obj);
  if (mt == NULL) return 0;
  sethvalue(L->top, mt);
  api_incr_top(L);
  return 1;
}

void lua_getfenv(lua_State *L, int idx) {
  StkId o = luaA_index(L, idx);
  setobj2s(L->top, isLfunction(o) ? &toL(clvalue(o))->g : gt(L));
  api_incr_top(L);
}

// ---------------------------------------------------------------- set

void lua_settable(lua_State *L, int idx) {
  StkId t = luaA_index(L, idx);
  luaV_settable(L, t, L->top - 2, L->top - 1);
  L->top -= 2;  // pop key and value
}

void lua_rawset(lua_State *L, int idx) {
  StkId t = luaA_index(L, idx);
  setobj2t(luaH_set(L, hvalue(t), L->top - 2), L->top - 1);
  L->top -= 2;
}

void lua_rawseti(lua_State *L, int idx, int n) {
  StkId o = luaA_index(L, idx);
  setobj2t(luaH_setnum(L, hvalue(o), n), L->top - 1);
  L->top--;
}

int lua_setmetatable(lua_State *L, int objindex) {
  TObject *obj = luaA_index(L, objindex);
  TObject *mt = (!ttisnil(L->top - 1)) ? L->top - 1 : defaultmeta(L);
  int res = 1;
  if (!ttistable(mt)) {
    res = 0;  // only tables are metatables
  } else {
    switch (ttype(obj)) {
      case LUA_TTABLE:
        hvalue(obj)->metatable = hvalue(mt);
        break;
      case LUA_TUSERDATA:
        uvalue(obj)->metatable = hvalue(mt);
        break;
      default:
        res = 0;  // the per-type tables are set through lua_settypemetatable
    }
  }
  L->top--;
  return res;
}

int lua_setfenv(lua_State *L, int idx) {
  StkId o = luaA_index(L, idx);  // the index counts the table on top
  L->top--;
  if (!ttistable(L->top) || !isLfunction(o)) return 0;
  toL(clvalue(o))->g = *(L->top);
  return 1;
}

void lua_gettypemetatable(lua_State *L, int tag) {
  if (tag >= 0 && tag < NUM_TAGS) {
    setobj2s(L->top, &G(L)->typemt[tag]);
  } else {
    setnilvalue(L->top);
  }
  api_incr_top(L);
}

void lua_settypemetatable(lua_State *L, int tag) {
  // Tag 0 keeps no table: nil has no metatable.
  if (ttistable(L->top - 1) && tag >= 1 && tag < NUM_TAGS) setobj(&G(L)->typemt[tag], L->top - 1);
  L->top--;
}

// A number as an int, truncated toward zero and clamped (NaN gives 0).
static int clampint(lua_Number n) {
  if (!(n == n)) return 0;
  if (n >= 2147483647.0) return 2147483647;
  if (n <= -2147483648.0) return -2147483647 - 1;
  return cast(int, n);
}

int lua_getn(lua_State *L, int idx) {
  Table *h = hvalue(luaA_index(L, idx));
  const TObject *n = luaH_getstr(h, luaS_newliteral(L, "n"));
  if (ttisnumber(n)) return clampint(nvalue(n));
  lua_Number max = 0;
  for (int i = h->sizearray; i > 0; i--) {
    if (!ttisnil(&h->array[i - 1])) {
      max = i;
      break;
    }
  }
  for (int i = sizenode(h) - 1; i >= 0; i--) {
    Node *nd = gnode(h, i);
    if (ttisnumber(gkey(nd)) && !ttisnil(gval(nd)) && nvalue(gkey(nd)) > max) max = nvalue(gkey(nd));
  }
  return clampint(max);
}

void PushPointerBox(lua_State *L, void *p) {
  luaC_checkGC(L);
  setuvalue(L->top, luaS_newpointerbox(L, p));
  api_incr_top(L);
}

// ---------------------------------------------------------------- calls

void lua_call(lua_State *L, int nargs, int nresults) {
  StkId func = L->top - (nargs + 1);
  luaD_call(L, func, nresults);
}

struct CallS {  // data of f_call
  StkId func;
  int nresults;
};

static void f_call(lua_State *L, void *ud) {
  CallS *c = static_cast<CallS *>(ud);
  luaD_call(L, c->func, c->nresults);
}

int lua_pcall(lua_State *L, int nargs, int nresults, int errfunc) {
  ptrdiff_t func = (errfunc == 0) ? 0 : savestack(L, luaA_index(L, errfunc));
  CallS c;
  c.func = L->top - (nargs + 1);
  c.nresults = nresults;
  return luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
}

struct CCallS {  // data of f_Ccall
  lua_CFunction func;
  void *ud;
};

static void f_Ccall(lua_State *L, void *ud) {
  CCallS *c = static_cast<CCallS *>(ud);
  CClosure *cl = toC(luaF_newCclosure(L, 0));
  cl->f = c->func;
  setclvalue(L->top, cl);
  incr_top(L);
  setpvalue(L->top, c->ud);
  incr_top(L);
  luaD_call(L, L->top - 2, 0);
}

int lua_cpcall(lua_State *L, lua_CFunction func, void *ud) {
  CCallS c;
  c.func = func;
  c.ud = ud;
  return luaD_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
}

int lua_load(lua_State *L, lua_Chunkreader reader, void *data, const char *chunkname) {
  if (!chunkname) chunkname = "?";
  ZIO z;
  luaZ_init(&z, reader, data, chunkname);
  int c = luaZ_lookahead(&z);
  return luaD_protectedparser(L, &z, (c == LUA_SIGNATURE[0]));
}

int lua_dump(lua_State *L, lua_Chunkwriter writer, void *data) {
  TObject *o = L->top - 1;
  if (isLfunction(o) && clvalue(o)->nupvalues == 0) {
    luaU_dump(L, toL(clvalue(o))->p, writer, data);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- coroutines: lua_do.cpp

// ---------------------------------------------------------------- collector

// Sizes in Kbytes.
#define GCscalel(x) ((x) >> 10)
#define GCscale(x) (cast(int, GCscalel(x)))
#define GCunscale(x) (cast(lu_mem, x) << 10)

int lua_getgcthreshold(lua_State *L) { return GCscale(G(L)->GCthreshold); }

int lua_getgccount(lua_State *L) { return GCscale(G(L)->nblocks); }

void lua_setgcthreshold(lua_State *L, int newthreshold) {
  if (newthreshold < 0 || cast(lu_mem, newthreshold) > GCscalel(MAX_LUMEM))
    G(L)->GCthreshold = MAX_LUMEM;
  else
    G(L)->GCthreshold = GCunscale(newthreshold);
  luaC_checkGC(L);
}

// ---------------------------------------------------------------- misc

const char *lua_version(void) { return LUA_VERSION; }

int lua_error(lua_State *L) {
  luaG_errormsg(L);
  return 0;  // not reached
}

int lua_next(lua_State *L, int idx) {
  StkId t = luaA_index(L, idx);
  int more = luaH_next(L, hvalue(t), L->top - 1);
  if (more)
    api_incr_top(L);
  else
    L->top -= 1;  // no more elements: pop the key
  return more;
}

void lua_concat(lua_State *L, int n) {
  luaC_checkGC(L);
  if (n >= 2) {
    luaV_concat(L, n, cast(int, L->top - L->base) - 1);
    L->top -= (n - 1);
  } else if (n == 0) {  // the empty string
    setsvalue2s(L->top, luaS_newlstr(L, NULL, 0));
    api_incr_top(L);
  }
  // n == 1: nothing to do
}

void *lua_newuserdata(lua_State *L, size_t size) {
  luaC_checkGC(L);
  Udata *u = luaS_newudata(L, size);
  setuvalue(L->top, u);
  api_incr_top(L);
  return udatapayload(u);
}

int lua_pushupvalues(lua_State *L) {
  Closure *func = clvalue(L->base - 1);
  int n = func->nupvalues;
  luaD_checkstack(L, n + LUA_MINSTACK);
  func = clvalue(L->base - 1);
  for (int i = 0; i < n; i++) {
    setobj2s(L->top, &toC(func)->upvalue[i]);
    L->top++;
  }
  return n;
}

static const char *aux_upvalue(lua_State *L, int funcindex, int n, TObject **val) {
  StkId fi = luaA_index(L, funcindex);
  if (!ttisfunction(fi) || n < 1) return NULL;
  Closure *f = clvalue(fi);
  if (f->isC) {
    if (n > f->nupvalues) return NULL;
    *val = &toC(f)->upvalue[n - 1];
    return "";
  }
  Proto *p = toL(f)->p;
  if (n > p->sizeupvalues || n > f->nupvalues) return NULL;
  *val = toL(f)->upvals[n - 1]->v;
  return getstr(p->upvalues[n - 1]);
}

const char *lua_getupvalue(lua_State *L, int funcindex, int n) {
  TObject *val;
  const char *name = aux_upvalue(L, funcindex, n, &val);
  if (name) {
    setobj2s(L->top, val);
    api_incr_top(L);
  }
  return name;
}

const char *lua_setupvalue(lua_State *L, int funcindex, int n) {
  TObject *val;
  const char *name = aux_upvalue(L, funcindex, n, &val);
  if (name) {
    L->top--;
    setobj(val, L->top);
  }
  return name;
}
