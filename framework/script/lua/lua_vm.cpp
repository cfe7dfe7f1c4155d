// The interpreter of compiled functions, metamethod calls, comparison,
// conversion and concatenation.
#include "framework/script/lua/lua_vm.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"

// ---------------------------------------------------------------- conversions

const TObject *luaV_tonumber(const TObject *obj, TObject *n) {
  lua_Number num;
  switch (ttype(obj)) {
    case LUA_TNUMBER:
      return obj;
    case LUA_TSTRING:
      if (luaO_str2d(svalue(obj), &num)) {
        setnvalue(n, num);
        return n;
      }
      return NULL;
    case LUA_TWSTRING:
      if (luaO_wstr2d(wsvalue(obj), &num)) {
        setnvalue(n, num);
        return n;
      }
      return NULL;
    default:
      return NULL;
  }
}

int luaV_tostring(lua_State *L, StkId obj) {
  if (!ttisnumber(obj)) return 0;
  char s[LUA_NUMBERBUFFSIZE];
  int len = lua_number2str(s, nvalue(obj));
  setsvalue2s(obj, luaS_newlstr(L, s, cast(size_t, len)));
  return 1;
}

int luaV_towstring(lua_State *L, StkId obj) {
  if (!ttisnumber(obj)) return 0;
  char s[LUA_NUMBERBUFFSIZE];
  int len = lua_number2str(s, nvalue(obj));
  lua_WChar w[LUA_NUMBERBUFFSIZE];
  for (int i = 0; i < len; i++) w[i] = cast(lua_WChar, cast(unsigned char, s[i]));
  setwsvalue(obj, luaS_newlwstr(L, w, cast(size_t, len)));
  return 1;
}

#define towstring(L, o) ((ttype(o) == LUA_TWSTRING) || (luaV_towstring(L, o)))

// ---------------------------------------------------------------- hooks

static void traceexec(lua_State *L, const Instruction *pc) {
  lu_byte mask = L->hookmask;
  CallInfo *ci = L->ci;
  const Instruction *oldpc = ci->savedpc;
  ci->savedpc = pc;
  if ((mask & LUA_MASKCOUNT) && L->basehookcount > 0) {
    if (--L->hookcount == 0) {
      resethookcount(L);
      luaD_callhook(L, LUA_HOOKCOUNT, -1);
      ci = L->ci;
    }
  }
  if (mask & LUA_MASKLINE) {
    Proto *p = toL(ci_func(ci))->p;
    int npc = pcRel(pc, p);
    int oldnpc = pcRel(oldpc, p);
    int newline = getfuncline(p, npc);
    // a new function, a jump back (loop) or a new line
    if (oldnpc < 0 || pc <= oldpc || newline != getfuncline(p, oldnpc))
      luaD_callhook(L, LUA_HOOKLINE, newline);
  }
}

// ---------------------------------------------------------------- metamethods

// Calls f(p1, p2) for one result, left at L->top (just above the stack top).
static void callTMres(lua_State *L, const TObject *f, const TObject *p1, const TObject *p2) {
  TObject a = *f, b = *p1, c = *p2;  // the stack may move
  luaD_checkstack(L, 3);
  setobj2s(L->top, &a);
  setobj2s(L->top + 1, &b);
  setobj2s(L->top + 2, &c);
  L->top += 3;
  luaD_call(L, L->top - 3, 1);
  L->top--;  // the result stays readable at L->top
}

static void callTM(lua_State *L, const TObject *f, const TObject *p1, const TObject *p2,
                   const TObject *p3) {
  TObject a = *f, b = *p1, c = *p2, d = *p3;
  luaD_checkstack(L, 4);
  setobj2s(L->top, &a);
  setobj2s(L->top + 1, &b);
  setobj2s(L->top + 2, &c);
  setobj2s(L->top + 3, &d);
  L->top += 4;
  luaD_call(L, L->top - 4, 0);
}

static const TObject *luaV_index(lua_State *L, const TObject *t, TObject *key, int loop) {
  const TObject *tm = fasttm(L, hvalue(t)->metatable, TM_INDEX);
  if (tm == NULL) return &luaO_nilobject;
  if (ttisfunction(tm)) {
    callTMres(L, tm, t, key);
    return L->top;
  }
  return luaV_gettable(L, tm, key, loop);
}

// Indexing a value that is not a table: its __index handler, else (for
// values whose metatable lacks one) the metatable itself.
static const TObject *luaV_getnotable(lua_State *L, const TObject *t, TObject *key, int loop) {
  const TObject *tm = luaT_gettmbyobj(L, t, TM_INDEX);
  TObject mtobj;
  if (ttisnil(tm)) {
    Table *mt = luaT_getmetatable(L, t);
    if (mt == NULL) luaG_typeerror(L, t, "index");
    sethvalue(&mtobj, mt);
    tm = &mtobj;
  }
  if (ttisfunction(tm)) {
    callTMres(L, tm, t, key);
    return L->top;
  }
  return luaV_gettable(L, tm, key, loop);
}

const TObject *luaV_gettable(lua_State *L, const TObject *t, TObject *key, int loop) {
  if (loop > MAXTAGLOOP) luaG_runerror(L, "loop in gettable");
  if (ttistable(t)) {
    const TObject *v = luaH_get(hvalue(t), key);
    if (!ttisnil(v)) return v;
    return luaV_index(L, t, key, loop + 1);
  }
  return luaV_getnotable(L, t, key, loop + 1);
}

void luaV_settable(lua_State *L, const TObject *t, TObject *key, StkId val) {
  const TObject *tm;
  int loop = 0;
  do {
    if (ttistable(t)) {
      Table *h = hvalue(t);
      TObject *oldval = luaH_set(L, h, key);
      if (!ttisnil(oldval) || (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == NULL) {
        setobj2t(oldval, val);
        return;
      }
    } else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_NEWINDEX))) {
      luaG_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTM(L, tm, t, key, val);
      return;
    }
    t = tm;  // repeat with the handler
  } while (++loop <= MAXTAGLOOP);
  luaG_runerror(L, "loop in settable");
}

// Binary event handler: the first operand's, else the second's. Writes the
// result to res and returns 1, or returns 0 when there is no function.
static int call_binTM(lua_State *L, const TObject *p1, const TObject *p2, StkId res, TMS event) {
  ptrdiff_t result = savestack(L, res);
  const TObject *tm = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm)) tm = luaT_gettmbyobj(L, p2, event);
  if (!ttisfunction(tm)) return 0;
  callTMres(L, tm, p1, p2);
  res = restorestack(L, result);
  setobjs2s(res, L->top);
  return 1;
}

static const TObject *get_compTM(lua_State *L, Table *mt1, Table *mt2, TMS event) {
  const TObject *tm1 = fasttm(L, mt1, event);
  if (tm1 == NULL) return NULL;
  if (mt1 == mt2) return tm1;  // same metatables, same handlers
  const TObject *tm2 = fasttm(L, mt2, event);
  if (tm2 == NULL) return NULL;
  return luaO_rawequalObj(tm1, tm2) ? tm1 : NULL;
}

static int call_orderTM(lua_State *L, const TObject *p1, const TObject *p2, TMS event) {
  const TObject *tm1 = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm1)) return -1;
  const TObject *tm2 = luaT_gettmbyobj(L, p2, event);
  if (!luaO_rawequalObj(tm1, tm2)) return -1;  // different handlers
  callTMres(L, tm1, p1, p2);
  return !l_isfalse(L->top);
}

// ---------------------------------------------------------------- comparison

// Compares with strcoll, segment by segment across embedded zeros.
static int l_strcmp(const TString *ls, const TString *rs) {
  const char *l = getstr(ls);
  size_t ll = ls->len;
  const char *r = getstr(rs);
  size_t lr = rs->len;
  for (;;) {
    int temp = strcoll(l, r);
    if (temp != 0) return temp;
    size_t seg = strlen(l);  // both segments end at the same zero
    if (seg == lr) return (seg == ll) ? 0 : 1;
    if (seg == ll) return -1;
    seg++;  // step over the zero
    l += seg;
    ll -= seg;
    r += seg;
    lr -= seg;
  }
}

int luaV_lessthan(lua_State *L, const TObject *l, const TObject *r) {
  if (ttype(l) != ttype(r)) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) < nvalue(r);
  if (ttisstring(l)) return l_strcmp(tsvalue(l), tsvalue(r)) < 0;
  int res = call_orderTM(L, l, r, TM_LT);
  if (res != -1) return res;
  luaG_ordererror(L, l, r);
}

int luaV_lessequal(lua_State *L, const TObject *l, const TObject *r) {
  if (ttype(l) != ttype(r)) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
  if (ttisstring(l)) return l_strcmp(tsvalue(l), tsvalue(r)) <= 0;
  int res = call_orderTM(L, l, r, TM_LE);  // first try `le'
  if (res != -1) return res;
  res = call_orderTM(L, r, l, TM_LT);  // else `not (r < l)'
  if (res != -1) return !res;
  luaG_ordererror(L, l, r);
}

int luaV_equalval(lua_State *L, const TObject *t1, const TObject *t2) {
  const TObject *tm;
  switch (ttype(t1)) {
    case LUA_TNIL:
      return 1;
    case LUA_TNUMBER:
      return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN:
      return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA:
      return pvalue(t1) == pvalue(t2);
    case LUA_TUSERDATA:
      if (uvalue(t1) == uvalue(t2)) return 1;
      tm = get_compTM(L, uvalue(t1)->metatable, uvalue(t2)->metatable, TM_EQ);
      break;
    case LUA_TTABLE:
      if (hvalue(t1) == hvalue(t2)) return 1;
      tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
      break;
    default:  // strings and wide strings are interned: identity is equality
      return gcvalue(t1) == gcvalue(t2);
  }
  if (tm == NULL) return 0;
  callTMres(L, tm, t1, t2);
  return !l_isfalse(L->top);
}

// ---------------------------------------------------------------- concatenation

// One pass in narrow mode over the values below top; returns how many values
// it joined into top - n.
static int concatnarrow(lua_State *L, StkId top, int total) {
  int n = 2;
  if (!tostring(L, top - 2) || !tostring(L, top - 1)) {
    if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) luaG_concaterror(L, top - 2, top - 1);
    return n;
  }
  if (tsvalue(top - 1)->len == 0) return n;  // the lower operand is the result
  lu_mem tl = cast(lu_mem, tsvalue(top - 1)->len) + cast(lu_mem, tsvalue(top - 2)->len);
  while (n < total && tostring(L, top - n - 1)) {
    tl += tsvalue(top - n - 1)->len;
    n++;
  }
  if (tl > MAXSSIZE) luaG_runerror(L, "string size overflow");
  char *buffer = luaZ_openspace(L, &G(L)->buff, tl);
  tl = 0;
  for (int i = n; i > 0; i--) {
    size_t l = tsvalue(top - i)->len;
    memcpy(buffer + tl, svalue(top - i), l);
    tl += l;
  }
  setsvalue2s(top - n, luaS_newlstr(L, buffer, tl));
  return n;
}

// The same pass in wide mode (lengths in 16-bit units).
static int concatwide(lua_State *L, StkId top, int total) {
  int n = 2;
  if (!towstring(L, top - 2) || !towstring(L, top - 1)) {
    if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) luaG_concaterror(L, top - 2, top - 1);
    return n;
  }
  if (tsvalue(top - 1)->len == 0) return n;
  lu_mem tl = cast(lu_mem, tsvalue(top - 1)->len) + cast(lu_mem, tsvalue(top - 2)->len);
  while (n < total && towstring(L, top - n - 1)) {
    tl += tsvalue(top - n - 1)->len;
    n++;
  }
  if (tl > MAXSSIZE) luaG_runerror(L, "string size overflow");
  char *buffer = luaZ_openspace(L, &G(L)->buff, tl * sizeof(lua_WChar));
  lu_mem pos = 0;
  for (int i = n; i > 0; i--) {
    size_t l = tsvalue(top - i)->len * sizeof(lua_WChar);
    memcpy(buffer + pos, wsvalue(top - i), l);
    pos += l;
  }
  // The buffer block comes from the allocator, aligned for any unit.
  setwsvalue(top - n, luaS_newlwstr(L, reinterpret_cast<const lua_WChar *>(buffer), tl));
  return n;
}

void luaV_concat(lua_State *L, int total, int last) {
  // The kind of the last string or wide string operand sets the mode.
  int wide = 0;
  for (int i = 0; i < total; i++) {
    const TObject *o = L->base + last - i;
    if (ttisstring(o)) break;
    if (ttiswstring(o)) {
      wide = 1;
      break;
    }
  }
  do {
    StkId top = L->base + last + 1;
    int n = wide ? concatwide(L, top, total) : concatnarrow(L, top, total);
    total -= n - 1;  // n values became one
    last -= n - 1;
  } while (total > 1);
}

// ---------------------------------------------------------------- arithmetic

// Low 32 bits of a number truncated toward zero to 64 bits; values outside
// the 64-bit range, infinities and NaN give the integer-indefinite value,
// whose low half is 0.
static lu_int32 tobits(lua_Number n) {
  if (n >= -9223372036854775808.0 && n < 9223372036854775808.0)
    return cast(lu_int32, cast(uint64_t, cast(int64_t, n)));
  return 0;
}

static void Arith(lua_State *L, StkId ra, const TObject *rb, const TObject *rc, TMS op) {
  TObject tempb, tempc;
  const TObject *b, *c;
  if ((b = luaV_tonumber(rb, &tempb)) != NULL && (c = luaV_tonumber(rc, &tempc)) != NULL) {
    switch (op) {
      case TM_ADD:
        setnvalue(ra, nvalue(b) + nvalue(c));
        break;
      case TM_SUB:
        setnvalue(ra, nvalue(b) - nvalue(c));
        break;
      case TM_MUL:
        setnvalue(ra, nvalue(b) * nvalue(c));
        break;
      case TM_DIV:
        setnvalue(ra, nvalue(b) / nvalue(c));
        break;
      case TM_POW: {  // converted operands: the global "__pow" computes it
        const TObject *f = luaH_getstr(hvalue(gt(L)), G(L)->tmname[TM_POW]);
        ptrdiff_t res = savestack(L, ra);
        if (!ttisfunction(f)) luaG_runerror(L, "`__pow' (`^' operator) is not a function");
        callTMres(L, f, b, c);
        ra = restorestack(L, res);
        setobjs2s(ra, L->top);
        break;
      }
      default:
        break;
    }
  } else if (!call_binTM(L, rb, rc, ra, op)) {
    luaG_aritherror(L, rb, rc);
  }
}

// ---------------------------------------------------------------- execute

#define RA(i) (base + GETARG_A(i))
#define RB(i) (base + GETARG_B(i))
#define RKB(i) ((GETARG_B(i) < MAXSTACK) ? RB(i) : k + GETARG_B(i) - MAXSTACK)
#define RKC(i) ((GETARG_C(i) < MAXSTACK) ? base + GETARG_C(i) : k + GETARG_C(i) - MAXSTACK)
#define KBx(i) (k + GETARG_Bx(i))

#define dojump(pc, i) ((pc) += (i))
// Saves the position (for messages and hooks) around code that may raise
// errors, call functions or move the stack, and reloads the base after it.
#define savepc() (L->ci->savedpc = pc)
#define Protect(x) { savepc(); x; base = L->base; }

#define arith_op(op, tm) \
  { \
    TObject *rb = RKB(i); \
    TObject *rc = RKC(i); \
    if (ttisnumber(rb) && ttisnumber(rc)) { \
      setnvalue(ra, nvalue(rb) op nvalue(rc)); \
    } else { \
      Protect(Arith(L, ra, rb, rc, tm)); \
    } \
  }

#define bit_op(expr) \
  { \
    TObject *rb = RKB(i); \
    TObject *rc = RKC(i); \
    if (ttisnumber(rb) && ttisnumber(rc)) { \
      lu_int32 x = tobits(nvalue(rb)); \
      lu_int32 y = tobits(nvalue(rc)); \
      setnvalue(ra, cast(lua_Number, cast(lu_int32, (expr)))); \
    } else { \
      savepc(); \
      luaG_aritherror(L, rb, rc); \
    } \
  }

// Malformed code that a verified chunk never holds.
[[noreturn]] static void badinstruction(lua_State *L, const char *what) {
  luaG_runerror(L, "malformed code (%s)", what);
}

StkId luaV_execute(lua_State *L, int nexeccalls) {
  LClosure *cl;
  TObject *k;
  StkId base;
  const Instruction *pc;
reentry:  // a new script frame becomes current
  cl = toL(clvalue(L->ci->base - 1));
  base = L->base;
  k = cl->p->k;
  pc = L->ci->savedpc;
  for (;;) {
    const Instruction i = *pc++;
    if (L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT)) {
      traceexec(L, pc);
      base = L->base;
    }
    StkId ra = RA(i);
    switch (GET_OPCODE(i)) {
      case OP_MOVE: {
        setobjs2s(ra, RB(i));
        break;
      }
      case OP_LOADK: {
        setobj2s(ra, KBx(i));
        break;
      }
      case OP_LOADBOOL: {
        setbvalue(ra, GETARG_B(i));
        if (GETARG_C(i)) pc++;  // skip the next instruction
        break;
      }
      case OP_LOADNIL: {
        TObject *rb = RB(i);
        do {
          setnilvalue(rb--);
        } while (rb >= ra);
        break;
      }
      case OP_GETUPVAL: {
        setobj2s(ra, cl->upvals[GETARG_B(i)]->v);
        break;
      }
      case OP_GETGLOBAL: {
        TObject *rb = KBx(i);
        const TObject *v = luaH_getstr(hvalue(&cl->g), tsvalue(rb));
        if (!ttisnil(v)) {
          setobj2s(ra, v);
        } else {
          Protect(v = luaV_index(L, &cl->g, rb, 0));
          setobj2s(RA(i), v);
        }
        break;
      }
      case OP_GETTABLE: {
        StkId rb = RB(i);
        TObject *rc = RKC(i);
        const TObject *v;
        if (ttistable(rb)) {
          v = luaH_get(hvalue(rb), rc);
          if (!ttisnil(v)) {
            setobj2s(ra, v);
            break;
          }
          Protect(v = luaV_index(L, rb, rc, 0));
        } else {
          Protect(v = luaV_getnotable(L, rb, rc, 0));
        }
        setobj2s(RA(i), v);
        break;
      }
      case OP_SETGLOBAL: {
        Protect(luaV_settable(L, &cl->g, KBx(i), ra));
        break;
      }
      case OP_SETUPVAL: {
        UpVal *uv = cl->upvals[GETARG_B(i)];
        setobj(uv->v, ra);
        break;
      }
      case OP_SETTABLE: {
        Protect(luaV_settable(L, ra, RKB(i), RKC(i)));
        break;
      }
      case OP_NEWTABLE: {
        int b = GETARG_B(i);
        b = fb2int(b);
        Protect(sethvalue(ra, luaH_new(L, b, GETARG_C(i))); luaC_checkGC(L));
        break;
      }
      case OP_SELF: {
        StkId rb = RB(i);
        TObject *rc = RKC(i);
        if (!ttisstring(rc)) {
          savepc();
          badinstruction(L, "method name is not a string");
        }
        setobjs2s(ra + 1, rb);
        const TObject *v;
        if (ttistable(rb)) {
          v = luaH_getstr(hvalue(rb), tsvalue(rc));
          if (!ttisnil(v)) {
            setobj2s(ra, v);
            break;
          }
          Protect(v = luaV_index(L, rb, rc, 0));
        } else {
          Protect(v = luaV_getnotable(L, rb, rc, 0));
        }
        setobj2s(RA(i), v);
        break;
      }
      case OP_ADD: arith_op(+, TM_ADD) break;
      case OP_SUB: arith_op(-, TM_SUB) break;
      case OP_MUL: arith_op(*, TM_MUL) break;
      case OP_DIV: arith_op(/, TM_DIV) break;
      case OP_BAND: bit_op(x & y) break;
      case OP_BOR: bit_op(x | y) break;
      case OP_SHL: bit_op(x << (y & 31)) break;
      case OP_SHR: bit_op(x >> (y & 31)) break;
      case OP_POW: {
        TObject *rb = RKB(i);
        TObject *rc = RKC(i);
        if (ttisnumber(rb) && ttisnumber(rc)) {  // two numbers: exclusive or
          lu_int32 x = tobits(nvalue(rb));
          lu_int32 y = tobits(nvalue(rc));
          setnvalue(ra, cast(lua_Number, cast(lu_int32, x ^ y)));
        } else {
          Protect(Arith(L, ra, rb, rc, TM_POW));
        }
        break;
      }
      case OP_UNM: {
        const TObject *rb = RB(i);
        TObject temp;
        if (tonumber(rb, &temp)) {
          setnvalue(ra, -nvalue(rb));
        } else {
          setnilvalue(&temp);
          savepc();
          if (!call_binTM(L, RB(i), &temp, ra, TM_UNM)) luaG_aritherror(L, RB(i), &temp);
          base = L->base;
        }
        break;
      }
      case OP_NOT: {
        int res = l_isfalse(RB(i));  // the next assignment may change this value
        setbvalue(ra, res);
        break;
      }
      case OP_CONCAT: {
        int b = GETARG_B(i);
        int c = GETARG_C(i);
        Protect(luaV_concat(L, c - b + 1, c));
        setobjs2s(RA(i), base + b);
        Protect(luaC_checkGC(L));
        break;
      }
      case OP_JMP: {
        dojump(pc, GETARG_sBx(i));
        break;
      }
      case OP_EQ: {
        int res;
        Protect(res = equalobj(L, RKB(i), RKC(i)));
        if (res != GETARG_A(i))
          pc++;
        else
          dojump(pc, GETARG_sBx(*pc) + 1);
        break;
      }
      case OP_LT: {
        int res;
        Protect(res = luaV_lessthan(L, RKB(i), RKC(i)));
        if (res != GETARG_A(i))
          pc++;
        else
          dojump(pc, GETARG_sBx(*pc) + 1);
        break;
      }
      case OP_LE: {
        int res;
        Protect(res = luaV_lessequal(L, RKB(i), RKC(i)));
        if (res != GETARG_A(i))
          pc++;
        else
          dojump(pc, GETARG_sBx(*pc) + 1);
        break;
      }
      case OP_TEST: {
        TObject *rb = RB(i);
        if (l_isfalse(rb) == GETARG_C(i)) {
          pc++;
        } else {
          setobjs2s(ra, rb);
          dojump(pc, GETARG_sBx(*pc) + 1);
        }
        break;
      }
      case OP_CALL: {
        int b = GETARG_B(i);
        int nresults = GETARG_C(i) - 1;
        if (b != 0) L->top = ra + b;  // else the previous instruction set the top
        savepc();
        switch (luaD_precall(L, ra, nresults)) {
          case PCRLUA:
            nexeccalls++;
            goto reentry;
          case PCRC:
            if (nresults >= 0) L->top = L->ci->top;
            base = L->base;
            break;
          default:
            return NULL;  // yield
        }
        break;
      }
      case OP_TAILCALL: {
        int b = GETARG_B(i);
        if (b != 0) L->top = ra + b;
        savepc();
        if (L->openupval) {
          ptrdiff_t rar = savestack(L, ra);
          luaF_close(L, base);
          ra = restorestack(L, rar);
        }
        switch (luaD_precall(L, ra, LUA_MULTRET)) {
          case PCRLUA: {  // replace the current frame by the new one
            CallInfo *ci = L->ci - 1;
            StkId func = ci->base - 1;
            StkId pfunc = (ci + 1)->base - 1;
            int aux;
            for (aux = 0; pfunc + aux < L->top; aux++) setobjs2s(func + aux, pfunc + aux);
            ci->top = L->top = func + aux;
            ci->base = L->base = func + 1;
            ci->savedpc = L->ci->savedpc;
            ci->tailcalls++;
            ci->state = L->ci->state;
            L->ci--;
            goto reentry;
          }
          case PCRC:  // the results are in place; the RETURN that follows returns them
            base = L->base;
            break;
          default:
            return NULL;  // yield
        }
        break;
      }
      case OP_RETURN: {
        int b = GETARG_B(i);
        if (b != 0) L->top = ra + b - 1;
        if (L->openupval) {
          ptrdiff_t rar = savestack(L, ra);
          luaF_close(L, base);
          ra = restorestack(L, rar);
        }
        savepc();
        if (--nexeccalls == 0) return ra;  // the caller completes the return
        int fixed = luaD_poscall(L, ra);
        if (fixed) L->top = L->ci->top;
        goto reentry;
      }
      case OP_FORLOOP: {
        const TObject *plimit = ra + 1;
        const TObject *pstep = ra + 2;
        savepc();
        if (!ttisnumber(ra)) luaG_runerror(L, "`for' initial value must be a number");
        if (!tonumber(plimit, ra + 1)) luaG_runerror(L, "`for' limit must be a number");
        if (!tonumber(pstep, ra + 2)) luaG_runerror(L, "`for' step must be a number");
        lua_Number step = nvalue(pstep);
        lua_Number idx = nvalue(ra) + step;
        lua_Number limit = nvalue(plimit);
        if (step > 0 ? idx <= limit : idx >= limit) {
          dojump(pc, GETARG_sBx(i));
          chgnvalue(ra, idx);
        }
        break;
      }
      case OP_TFORLOOP: {
        int nvar = GETARG_C(i) + 1;
        StkId cb = ra + nvar + 2;  // call base
        setobjs2s(cb, ra);
        setobjs2s(cb + 1, ra + 1);
        setobjs2s(cb + 2, ra + 2);
        L->top = cb + 3;  // function and two arguments
        Protect(luaD_call(L, cb, nvar));
        L->top = L->ci->top;
        ra = RA(i) + 2;  // first loop variable
        cb = ra + nvar;
        do {
          nvar--;
          setobjs2s(ra + nvar, cb + nvar);
        } while (nvar > 0);
        if (ttisnil(ra))
          pc++;  // end of the loop: skip the jump back
        else
          dojump(pc, GETARG_sBx(*pc) + 1);
        break;
      }
      case OP_TFORPREP: {
        if (ttistable(ra)) {
          setobjs2s(ra + 1, ra);
          savepc();
          setobj2s(ra, luaH_getstr(hvalue(gt(L)), luaS_newliteral(L, "next")));
        }
        dojump(pc, GETARG_sBx(i));
        break;
      }
      case OP_SETLIST:
      case OP_SETLISTO: {
        if (!ttistable(ra)) {
          savepc();
          badinstruction(L, "list target is not a table");
        }
        Table *h = hvalue(ra);
        int bc = GETARG_Bx(i);
        int n;
        if (GET_OPCODE(i) == OP_SETLIST) {
          n = (bc & (LFIELDS_PER_FLUSH - 1)) + 1;
        } else {
          n = cast(int, L->top - ra) - 1;
          L->top = L->ci->top;
        }
        bc &= ~(LFIELDS_PER_FLUSH - 1);
        savepc();
        for (; n > 0; n--) setobj2t(luaH_setnum(L, h, bc + n), ra + n);
        break;
      }
      case OP_CLOSE: {
        luaF_close(L, ra);
        break;
      }
      case OP_CLOSURE: {
        Proto *p = cl->p->p[GETARG_Bx(i)];
        int nup = p->nups;
        savepc();
        LClosure *ncl = toL(luaF_newLclosure(L, nup, &cl->g));
        ncl->p = p;
        for (int j = 0; j < nup; j++, pc++) {
          if (GET_OPCODE(*pc) == OP_GETUPVAL)
            ncl->upvals[j] = cl->upvals[GETARG_B(*pc)];
          else  // OP_MOVE: a local variable of this function
            ncl->upvals[j] = luaF_findupval(L, base + GETARG_B(*pc));
        }
        setclvalue(ra, ncl);
        Protect(luaC_checkGC(L));
        break;
      }
      default: {
        savepc();
        badinstruction(L, "unknown opcode");
      }
    }
  }
}
