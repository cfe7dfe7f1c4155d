// The programming interface of the engine (lua.h).
//
// Every function here works on the stack of the given thread through API
// indices. Two helpers resolve them: slotAt for an index the caller promises
// to be valid, valueAt for one that may name no value (null then). Values are
// pushed through pushed(), which lets the stack grow by a slot when the
// running call's reserved slots are used up.
#include <stdarg.h>
#include <string.h>

#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_libquery.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_undump.h"
#include "framework/script/lua/lua_vm.h"

namespace {

// ------------------------------------------------------------ indices

// Slot of an index at or below LUA_REGISTRYINDEX, or null for an upvalue the
// running program function does not have. An index below
// LUA_REGISTRYINTBASE reads the registry's integer entry (the shared nil
// when absent: read only).
__attribute__((noinline)) TObject *pseudoSlot(lua_State *L, int idx) {
  if (idx == LUA_REGISTRYINDEX) return registry(L);
  if (idx == LUA_GLOBALSINDEX) return gt(L);
  if (idx < LUA_REGISTRYINTBASE)
    return const_cast<TObject *>(luaH_getnum(hvalue(registry(L)), LUA_REGISTRYINTBASE - idx));
  const TObject *running = L->base - 1;
  if (!iscfunction(running)) return nullptr;
  CClosure *fn = toC(clvalue(running));
  const int which = LUA_GLOBALSINDEX - idx;  // 1 for the first upvalue
  return which <= fn->nupvalues ? &fn->upvalue[which - 1] : nullptr;
}

// Slot of an index that names a value (positive, relative to the top, or a
// pseudo-index).
inline TObject *slotAt(lua_State *L, int idx) {
  if (idx > 0) return L->base + (idx - 1);
  if (idx > LUA_REGISTRYINDEX) return L->top + idx;
  return pseudoSlot(L, idx);
}

// Like slotAt, but null when a positive index lies at or above the top.
inline TObject *valueAt(lua_State *L, int idx) {
  if (idx <= 0) return slotAt(L, idx);
  TObject *slot = L->base + (idx - 1);
  return slot < L->top ? slot : nullptr;
}

inline Table *tableAt(lua_State *L, int idx) { return hvalue(slotAt(L, idx)); }

// ------------------------------------------------------------ pushing

// Takes the slot at the top as pushed. Program code may push beyond the
// slots its call reserved: the stack grows by one when the reserve is used.
inline void pushed(lua_State *L) {
  if (L->top >= L->ci->top) luaD_checkstack(L, 1);
  ++L->top;
}

inline void pushObject(lua_State *L, const TObject *v) {
  setobj2s(L->top, v);
  pushed(L);
}

inline void pushTable(lua_State *L, Table *t) {
  sethvalue(L->top, t);
  pushed(L);
}

// The int a number stands for, cut toward zero and kept within int (NaN is 0).
int clampedInt(lua_Number n) {
  if (n != n) return 0;
  if (n >= 2147483647.0) return INT_MAX;
  if (n <= -2147483648.0) return INT_MIN;
  return static_cast<int>(n);
}

// The payload of a full userdata as the program sees it: for a pointer box
// the pointer kept in it.
void *payloadOf(Udata *u) {
  if (!ispointerbox(u)) return udatapayload(u);
  void *boxed;
  memcpy(&boxed, udatapayload(u), sizeof(boxed));
  return boxed;
}

// Collector thresholds cross the interface in units of 1024 bytes.
constexpr int kKiloShift = 10;

}  // namespace

// ------------------------------------------------------------ the stack

int lua_checkstack(lua_State *L, int size) {
  if (L->top - L->base + size > LUA_MAXCSTACK) return 0;
  luaD_checkstack(L, size);
  StkId wanted = L->top + size;
  if (L->ci->top < wanted) L->ci->top = wanted;
  return 1;
}

void lua_xmove(lua_State *from, lua_State *to, int n) {
  StkId first = from->top - n;
  from->top = first;
  for (StkId v = first; v != first + n; ++v) pushObject(to, v);
}

int lua_gettop(lua_State *L) { return static_cast<int>(L->top - L->base); }

void lua_settop(lua_State *L, int idx) {
  if (idx < 0) {  // relative to the top: -1 keeps everything
    L->top += idx + 1;
    return;
  }
  StkId newTop = L->base + idx;
  for (StkId s = L->top; s < newTop; ++s) setnilvalue(s);
  L->top = newTop;
}

void lua_remove(lua_State *L, int idx) {
  StkId gap = slotAt(L, idx);
  for (StkId s = gap + 1; s < L->top; ++s) setobjs2s(s - 1, s);
  --L->top;
}

void lua_insert(lua_State *L, int idx) {
  StkId place = slotAt(L, idx);
  for (StkId s = L->top; s != place; --s) setobjs2s(s, s - 1);
  setobjs2s(place, L->top);  // the old top, shifted up by the loop
}

void lua_replace(lua_State *L, int idx) {
  const TObject *v = L->top - 1;
  if (idx < LUA_REGISTRYINTBASE) {  // registry integer entries are stored raw
    setobj2t(luaH_setnum(L, hvalue(registry(L)), LUA_REGISTRYINTBASE - idx), v);
  } else {
    setobj(slotAt(L, idx), v);
  }
  --L->top;
}

void lua_pushvalue(lua_State *L, int idx) { pushObject(L, slotAt(L, idx)); }

// ------------------------------------------------------------ reading values

int lua_type(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  return v ? ttype(v) : LUA_TNONE;
}

const char *lua_typename(lua_State *, int t) {
  return (t >= 0 && t <= LUA_TWSTRING) ? luaT_typenames[t] : "no value";
}

int lua_iscfunction(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  return v && iscfunction(v);
}

int lua_isnumber(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  TObject converted;
  return v && (ttisnumber(v) || luaV_tonumber(v, &converted) != nullptr);
}

int lua_isstring(lua_State *L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return 1;
    default:
      return 0;
  }
}

int lua_isuserdata(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  return v && (ttisuserdata(v) || ttislightuserdata(v));
}

int lua_rawequal(lua_State *L, int index1, int index2) {
  const TObject *a = valueAt(L, index1), *b = valueAt(L, index2);
  return (a && b) ? luaO_rawequalObj(a, b) : 0;
}

int lua_equal(lua_State *L, int index1, int index2) {
  StkId a = valueAt(L, index1), b = valueAt(L, index2);
  return (a && b) ? equalobj(L, a, b) : 0;
}

int lua_lessthan(lua_State *L, int index1, int index2) {
  StkId a = valueAt(L, index1), b = valueAt(L, index2);
  return (a && b) ? luaV_lessthan(L, a, b) : 0;
}

lua_Number lua_tonumber(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  if (v == nullptr) return 0;
  if (ttisnumber(v)) return nvalue(v);
  TObject converted;  // text that reads as a number
  const TObject *n = luaV_tonumber(v, &converted);
  return n ? nvalue(n) : 0;
}

int lua_toboolean(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  return v && !l_isfalse(v);
}

const char *lua_tostring(lua_State *L, int idx) {
  StkId v = valueAt(L, idx);
  if (v == nullptr) return nullptr;
  if (ttisstring(v)) return svalue(v);
  if (!luaV_tostring(L, v)) return nullptr;  // numbers only; wide strings stay
  luaC_checkGC(L);
  return svalue(valueAt(L, idx));  // a finalizer may have moved the stack
}

size_t lua_strlen(lua_State *L, int idx) {
  StkId v = valueAt(L, idx);
  if (v == nullptr) return 0;
  if (ttisanystring(v) || luaV_tostring(L, v)) return tsvalue(v)->len;  // units for wide text
  return 0;
}

lua_CFunction lua_tocfunction(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  return (v && iscfunction(v)) ? toC(clvalue(v))->f : nullptr;
}

void *lua_touserdata(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  if (v == nullptr) return nullptr;
  if (ttisuserdata(v)) return payloadOf(uvalue(v));
  if (ttislightuserdata(v)) return pvalue(v);
  return nullptr;
}

lua_State *lua_tothread(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  return (v && ttisthread(v)) ? thvalue(v) : nullptr;
}

const void *lua_topointer(lua_State *L, int idx) {
  const TObject *v = valueAt(L, idx);
  if (v == nullptr) return nullptr;
  switch (ttype(v)) {
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TTHREAD:
      return gcvalue(v);
    case LUA_TUSERDATA:
      return payloadOf(uvalue(v));
    case LUA_TLIGHTUSERDATA:
      return pvalue(v);
    default:
      return nullptr;
  }
}

// ------------------------------------------------------------ wide strings

int lua_wstrlen(const lua_WChar *s) {
  const lua_WChar *end = s;
  while (*end != 0) ++end;
  return static_cast<int>(end - s);
}

const lua_WChar *lua_towstring(lua_State *L, int idx) {
  StkId v = valueAt(L, idx);
  if (v == nullptr) return nullptr;
  if (ttiswstring(v) || luaV_towstring(L, v)) return wsvalue(v);  // numbers convert in place
  return nullptr;
}

void lua_pushlwstring(lua_State *L, const lua_WChar *s, size_t len) {
  luaC_checkGC(L);
  setwsvalue(L->top, luaS_newlwstr(L, s, len));
  pushed(L);
}

void lua_pushwstring(lua_State *L, const lua_WChar *s) {
  if (s != nullptr)
    lua_pushlwstring(L, s, static_cast<size_t>(lua_wstrlen(s)));
  else
    lua_pushnil(L);
}

// ------------------------------------------------------------ pushing values

void lua_pushnil(lua_State *L) {
  setnilvalue(L->top);
  pushed(L);
}

void lua_pushnumber(lua_State *L, lua_Number n) {
  setnvalue(L->top, n);
  pushed(L);
}

void lua_pushlstring(lua_State *L, const char *s, size_t len) {
  luaC_checkGC(L);
  setsvalue2s(L->top, luaS_newlstr(L, s, len));
  pushed(L);
}

void lua_pushstring(lua_State *L, const char *s) {
  if (s != nullptr)
    lua_pushlstring(L, s, strlen(s));
  else
    lua_pushnil(L);
}

const char *lua_pushvfstring(lua_State *L, const char *fmt, va_list argp) {
  luaC_checkGC(L);
  return luaO_pushvfstring(L, fmt, argp);
}

const char *lua_pushfstring(lua_State *L, const char *fmt, ...) {
  luaC_checkGC(L);
  va_list args;
  va_start(args, fmt);
  const char *text = luaO_pushvfstring(L, fmt, args);
  va_end(args);
  return text;
}

void lua_pushcclosure(lua_State *L, lua_CFunction fn, int n) {
  luaC_checkGC(L);
  CClosure *cl = toC(luaF_newCclosure(L, n));
  cl->f = fn;
  StkId firstUp = L->top - n;
  for (int i = 0; i < n; ++i) setobj2n(&cl->upvalue[i], firstUp + i);
  L->top = firstUp;
  setclvalue(L->top, cl);
  pushed(L);
}

void lua_pushboolean(lua_State *L, int b) {
  setbvalue(L->top, b ? 1 : 0);
  pushed(L);
}

void lua_pushlightuserdata(lua_State *L, void *p) {
  setpvalue(L->top, p);
  pushed(L);
}

void PushPointerBox(lua_State *L, void *p) {
  luaC_checkGC(L);
  setuvalue(L->top, luaS_newpointerbox(L, p));
  pushed(L);
}

void *lua_newuserdata(lua_State *L, size_t size) {
  luaC_checkGC(L);
  Udata *u = luaS_newudata(L, size);
  setuvalue(L->top, u);
  pushed(L);
  return udatapayload(u);
}

lua_State *lua_newthread(lua_State *L) {
  luaC_checkGC(L);
  lua_State *th = luaE_newthread(L);
  setthvalue(L->top, th);
  pushed(L);
  return th;
}

// ------------------------------------------------------------ tables and metatables

void lua_gettable(lua_State *L, int idx) {
  StkId key = L->top - 1;
  const TObject *v = luaV_gettable(L, slotAt(L, idx), key, 0);
  setobj2s(L->top - 1, v);
}

void lua_rawget(lua_State *L, int idx) {
  StkId key = L->top - 1;
  setobj2s(key, luaH_get(tableAt(L, idx), key));
}

void lua_rawgeti(lua_State *L, int idx, int n) { pushObject(L, luaH_getnum(tableAt(L, idx), n)); }

void lua_newtable(lua_State *L) {
  luaC_checkGC(L);
  pushTable(L, luaH_new(L, 0, 0));
}

void lua_settable(lua_State *L, int idx) {
  luaV_settable(L, slotAt(L, idx), L->top - 2, L->top - 1);
  L->top -= 2;  // a __newindex handler may have moved the stack
}

void lua_rawset(lua_State *L, int idx) {
  StkId key = L->top - 2;
  setobj2t(luaH_set(L, tableAt(L, idx), key), key + 1);
  L->top -= 2;
}

void lua_rawseti(lua_State *L, int idx, int n) {
  setobj2t(luaH_setnum(L, tableAt(L, idx), n), L->top - 1);
  --L->top;
}

int lua_next(lua_State *L, int idx) {
  if (luaH_next(L, tableAt(L, idx), L->top - 1)) {
    pushed(L);  // key replaced, value above it
    return 1;
  }
  --L->top;  // the end: the key goes
  return 0;
}

int lua_getmetatable(lua_State *L, int objindex) {
  const TObject *v = valueAt(L, objindex);
  Table *mt = v ? luaT_getmetatable(L, v) : nullptr;
  if (mt == nullptr) return 0;
  pushTable(L, mt);
  return 1;
}

int lua_setmetatable(lua_State *L, int objindex) {
  TObject *target = slotAt(L, objindex);
  const TObject *given = L->top - 1;
  const TObject *mt = ttisnil(given) ? defaultmeta(L) : given;  // nil restores the default
  int done = 0;
  if (ttistable(mt)) {
    // Values of other types share the per-type tables (lua_settypemetatable).
    if (ttistable(target)) {
      hvalue(target)->metatable = hvalue(mt);
      done = 1;
    } else if (ttisuserdata(target)) {
      uvalue(target)->metatable = hvalue(mt);
      done = 1;
    }
  }
  --L->top;
  return done;
}

int luaA_getmetafield(lua_State *L, int obj, LuaMetaField field) {
  const TObject *v = valueAt(L, obj);
  Table *mt = v ? luaT_getmetatable(L, v) : nullptr;
  if (mt == nullptr) return 0;
  const TObject *found = luaH_getstr(mt, G(L)->metafieldname[field]);
  if (ttisnil(found)) return 0;
  pushObject(L, found);
  return 1;
}

void lua_gettypemetatable(lua_State *L, int tag) {
  if (tag >= 0 && tag < NUM_TAGS)
    pushObject(L, &G(L)->typemt[tag]);
  else
    lua_pushnil(L);
}

void lua_settypemetatable(lua_State *L, int tag) {
  const TObject *given = L->top - 1;
  if (tag > LUA_TNIL && tag < NUM_TAGS && ttistable(given)) setobj(&G(L)->typemt[tag], given);
  --L->top;
}

void lua_getfenv(lua_State *L, int idx) {
  const TObject *f = slotAt(L, idx);
  pushObject(L, isLfunction(f) ? &toL(clvalue(f))->g : gt(L));
}

int lua_setfenv(lua_State *L, int idx) {
  const TObject *f = slotAt(L, idx);  // counted with the table still on top
  const TObject *env = --L->top;
  if (!isLfunction(f) || !ttistable(env)) return 0;
  setobj(&toL(clvalue(f))->g, env);
  return 1;
}

// A table's size: its field "n" when that is a number, else the highest
// numeric key with a value (the last filled array slot or any node key).
int lua_getn(lua_State *L, int idx) {
  Table *t = tableAt(L, idx);
  const TObject *field = luaH_getstr(t, luaS_newliteral(L, "n"));
  if (ttisnumber(field)) return clampedInt(nvalue(field));
  lua_Number highest = 0;
  for (int slot = t->sizearray; slot > 0; --slot) {
    if (!ttisnil(&t->array[slot - 1])) {
      highest = slot;
      break;
    }
  }
  for (const Node *n = t->node + sizenode(t); n-- != t->node;) {
    if (ttisnumber(gkey(n)) && !ttisnil(gval(n)) && nvalue(gkey(n)) > highest)
      highest = nvalue(gkey(n));
  }
  return clampedInt(highest);
}

// ------------------------------------------------------------ calls and chunks

void lua_call(lua_State *L, int nargs, int nresults) {
  luaD_call(L, L->top - (nargs + 1), nresults);
}

namespace {

struct ProtectedCall {
  StkId callee;
  int wanted;
};

void runProtectedCall(lua_State *L, void *ud) {
  const ProtectedCall *call = static_cast<const ProtectedCall *>(ud);
  luaD_call(L, call->callee, call->wanted);
}

struct ProgramEntry {
  lua_CFunction fn;
  void *argument;
};

// Calls a program function with one light-userdata argument and no results.
void runProgramEntry(lua_State *L, void *ud) {
  const ProgramEntry *entry = static_cast<const ProgramEntry *>(ud);
  CClosure *cl = toC(luaF_newCclosure(L, 0));
  cl->f = entry->fn;
  setclvalue(L->top, cl);
  incr_top(L);
  setpvalue(L->top, entry->argument);
  incr_top(L);
  luaD_call(L, L->top - 2, 0);
}

}  // namespace

int lua_pcall(lua_State *L, int nargs, int nresults, int errfunc) {
  const ptrdiff_t handler = errfunc == 0 ? 0 : savestack(L, slotAt(L, errfunc));
  ProtectedCall call{L->top - (nargs + 1), nresults};
  return luaD_pcall(L, runProtectedCall, &call, savestack(L, call.callee), handler);
}

int lua_cpcall(lua_State *L, lua_CFunction func, void *ud) {
  ProgramEntry entry{func, ud};
  return luaD_pcall(L, runProgramEntry, &entry, savestack(L, L->top), 0);
}

int lua_load(lua_State *L, lua_Chunkreader reader, void *data, const char *chunkname) {
  ZIO input;
  luaZ_init(&input, reader, data, chunkname ? chunkname : "?");
  const bool precompiled = luaZ_lookahead(&input) == LUA_SIGNATURE[0];
  return luaD_protectedparser(L, &input, precompiled);
}

int lua_dump(lua_State *L, lua_Chunkwriter writer, void *data) {
  const TObject *f = L->top - 1;
  if (!isLfunction(f) || clvalue(f)->nupvalues != 0) return 0;
  luaU_dump(L, toL(clvalue(f))->p, writer, data);
  return 1;
}

// ------------------------------------------------------------ the collector

int lua_getgcthreshold(lua_State *L) { return static_cast<int>(G(L)->GCthreshold >> kKiloShift); }

int lua_getgccount(lua_State *L) { return static_cast<int>(G(L)->nblocks >> kKiloShift); }

void lua_setgcthreshold(lua_State *L, int newthreshold) {
  const bool representable =
      newthreshold >= 0 && static_cast<lu_mem>(newthreshold) <= (MAX_LUMEM >> kKiloShift);
  G(L)->GCthreshold = representable ? static_cast<lu_mem>(newthreshold) << kKiloShift : MAX_LUMEM;
  luaC_checkGC(L);
}

// ------------------------------------------------------------ the rest

lua_CFunction lua_atpanic(lua_State *L, lua_CFunction panicf) {
  global_State *shared = G(L);
  lua_CFunction previous = shared->panic;
  shared->panic = panicf;
  return previous;
}

const char *lua_version(void) { return LUA_VERSION; }

int lua_error(lua_State *L) {
  luaG_errormsg(L);
  return 0;  // luaG_errormsg does not return
}

void lua_concat(lua_State *L, int n) {
  luaC_checkGC(L);
  if (n == 0) {
    setsvalue2s(L->top, luaS_newlstr(L, nullptr, 0));
    pushed(L);
  } else if (n > 1) {
    luaV_concat(L, n, static_cast<int>(L->top - L->base) - 1);
    L->top -= n - 1;
  }
}

int lua_pushupvalues(lua_State *L) {
  const int count = clvalue(L->base - 1)->nupvalues;
  luaD_checkstack(L, count + LUA_MINSTACK);
  const CClosure *fn = toC(clvalue(L->base - 1));  // read after the stack may have moved
  for (int i = 0; i < count; ++i) setobj2s(L->top++, &fn->upvalue[i]);
  return count;
}

namespace {

// The n-th upvalue of the function at funcindex: its slot in *where and its
// name ("" for a program function), or null when there is none.
const char *findUpvalue(lua_State *L, int funcindex, int n, TObject **where) {
  const TObject *f = slotAt(L, funcindex);
  if (!ttisfunction(f) || n < 1) return nullptr;
  Closure *cl = clvalue(f);
  if (n > cl->nupvalues) return nullptr;
  if (cl->isC) {
    *where = &toC(cl)->upvalue[n - 1];
    return "";
  }
  const Proto *p = toL(cl)->p;
  if (n > p->sizeupvalues) return nullptr;
  *where = toL(cl)->upvals[n - 1]->v;
  return getstr(p->upvalues[n - 1]);
}

}  // namespace

const char *lua_getupvalue(lua_State *L, int funcindex, int n) {
  TObject *where;
  const char *name = findUpvalue(L, funcindex, n, &where);
  if (name != nullptr) pushObject(L, where);
  return name;
}

const char *lua_setupvalue(lua_State *L, int funcindex, int n) {
  TObject *where;
  const char *name = findUpvalue(L, funcindex, n, &where);
  if (name != nullptr) setobj(where, --L->top);
  return name;
}
