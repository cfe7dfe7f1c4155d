// The instruction loop. Each case does its work on numbers, raw tables and
// registers in place; anything that may call a handler, raise an error or
// move the stack goes through the helpers of lua_vmops.cpp with the
// position published first and the register base reloaded after.
#include "framework/script/lua/lua_vm.h"

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_gc.h"
#include "framework/script/lua/lua_numconv.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"

namespace {

// Hooks that run before instructions.
constexpr lu_byte kStepHooks = LUA_MASKLINE | LUA_MASKCOUNT;

// The count hook, then the line hook when the instruction before next
// starts a new line, is the first of its function or is reached by a jump
// back.
[[gnu::noinline]] void stephooks(lua_State *L, const Instruction *next) {
  CallInfo *const record = L->ci;
  const Instruction *const before = record->savedpc;
  record->savedpc = next;
  const lu_byte mask = L->hookmask;
  if ((mask & LUA_MASKCOUNT) && L->basehookcount > 0 && --L->hookcount == 0) {
    resethookcount(L);
    luaD_callhook(L, LUA_HOOKCOUNT, -1);
  }
  if (!(mask & LUA_MASKLINE)) return;
  const Proto *code = toL(ci_func(L->ci))->p;
  const int now = pcRel(next, code), was = pcRel(before, code);
  const int line = getfuncline(code, now);
  const bool newline = was < 0 || next <= before || line != getfuncline(code, was);
  if (newline) luaD_callhook(L, LUA_HOOKLINE, line);
}

// Malformed code that a verified chunk never holds.
[[noreturn]] void badinstruction(lua_State *L, const char *what) {
  luaG_runerror(L, "malformed code (%s)", what);
}

// Bit instructions work on the low 32 bits of both numbers (no conversion
// of strings, no handlers); the result is the unsigned 32-bit value.
template <class Calc>
inline lua_Number bitwise(lua_Number l, lua_Number r, Calc calc) {
  return static_cast<lua_Number>(calc(lua_numtounsigned(l), lua_numtounsigned(r)));
}

// The script frame being run, with the operand decoding of the instruction
// set: registers relative to base, constants, register-or-constant fields.
struct Frame {
  LClosure *closure;
  TObject *konst;
  // The address constant 0 would have as register MAXSTACK: a register-or-
  // constant field then only picks one of two bases. Kept as a number, as
  // it may lie outside any object; only fields from MAXSTACK on add to it.
  uintptr_t kbias;
  StkId base;
  const Instruction *pc;

  // Takes over the frame of L's current call record.
  void enter(lua_State *L) {
    closure = toL(clvalue(L->ci->base - 1));
    konst = closure->p->k;
    kbias = reinterpret_cast<uintptr_t>(konst) - MAXSTACK * sizeof(TObject);
    base = L->base;
    pc = L->ci->savedpc;
  }
  StkId reg(int n) const { return base + n; }
  TObject *rk(int field) const {
    const uintptr_t from = field < MAXSTACK ? reinterpret_cast<uintptr_t>(base) : kbias;
    return reinterpret_cast<TObject *>(from + static_cast<uintptr_t>(field) * sizeof(TObject));
  }
  // Makes the position visible to messages and hooks (before anything that
  // may raise an error or call out).
  void publish(lua_State *L) const { L->ci->savedpc = pc; }
  // After a call out the stack may have moved.
  void reload(lua_State *L) { base = L->base; }
  // A conditional instruction is followed by its jump: take it or skip it.
  void branch(bool take) {
    if (take)
      pc += GETARG_sBx(*pc) + 1;
    else
      ++pc;
  }

  // R(A) := RK(B) calc RK(C) for two numbers; other operands go to the
  // arithmetic event.
  template <class Calc>
  void arith(lua_State *L, StkId ra, Instruction w, TMS event, Calc calc) {
    const TObject *l = rk(GETARG_B(w)), *r = rk(GETARG_C(w));
    if (ttisnumber(l) && ttisnumber(r)) {
      setnvalue(ra, calc(nvalue(l), nvalue(r)));
      return;
    }
    publish(L);
    luaV_arith(L, ra, l, r, event);
    reload(L);
  }

  // R(A) := low 32 bits of RK(B) calc those of RK(C); only numbers.
  template <class Calc>
  void bits(lua_State *L, StkId ra, Instruction w, Calc calc) {
    const TObject *l = rk(GETARG_B(w)), *r = rk(GETARG_C(w));
    if (!ttisnumber(l) || !ttisnumber(r)) {
      publish(L);
      luaG_aritherror(L, l, r);
    }
    setnvalue(ra, bitwise(nvalue(l), nvalue(r), calc));
  }

  // EQ, LT, LE: the jump after the instruction is taken when the relation
  // of RK(B) and RK(C) is A; numbers are compared in place, the rest by
  // general (handler-aware) relation.
  template <class Numbers, class General>
  void compare(lua_State *L, Instruction w, Numbers numbers, General general) {
    const TObject *l = rk(GETARG_B(w)), *r = rk(GETARG_C(w));
    bool holds;
    if (ttisnumber(l) && ttisnumber(r)) {
      holds = numbers(nvalue(l), nvalue(r));
    } else {
      publish(L);
      holds = general(L, l, r);
      reload(L);
    }
    branch(holds == (GETARG_A(w) != 0));
  }

  // R(A) := R(B)[key] (and for a method call R(A+1) := R(B)).
  template <bool kMethod>
  void index(lua_State *L, StkId ra, Instruction w);
};

// Walks up the __index tables from table t, whose own entry for the string
// key is nil: objects find their methods this way in their class and its
// base classes. Gives the value (nil when a table without __index ends the
// walk), or null when the walk meets a handler that is no table or goes
// deeper than a few levels; the general chain answers then.
inline const TObject *classmember(lua_State *L, Table *t, TString *key) {
  constexpr int kLevels = 8;  // well below MAXTAGLOOP: never its error
  for (int level = 0; level < kLevels; ++level) {
    const TObject *handler = fasttm(L, t->metatable, TM_INDEX);
    if (handler == nullptr) return &luaO_nilobject;
    if (!ttistable(handler)) return nullptr;
    t = hvalue(handler);
    const TObject *member = luaH_getstr(t, key);
    if (!ttisnil(member)) return member;
  }
  return nullptr;
}

// The handler steps an indexing instruction may take after its own raw
// lookup (one more than an API read, which counts its own lookup).
constexpr int kInstructionIndexSteps = MAXTAGLOOP + 1;

template <bool kMethod>
void Frame::index(lua_State *L, StkId ra, Instruction w) {
  StkId t = reg(GETARG_B(w));
  TObject *key = rk(GETARG_C(w));
  if (kMethod) {
    if (!ttisstring(key)) {
      publish(L);
      badinstruction(L, "method name is not a string");
    }
    ra[1] = *t;
  }
  if (ttistable(t)) {
    Table *h = hvalue(t);
    if (kMethod || ttisstring(key)) {  // field names: the string lookup at once
      const TObject *v = luaH_getstr(h, tsvalue(key));
      if (ttisnil(v)) v = classmember(L, h, tsvalue(key));
      if (v != nullptr) {
        *ra = *v;
        return;
      }
    } else {
      const TObject *v = luaH_get(h, key);
      if (!ttisnil(v)) {
        *ra = *v;
        return;
      }
    }
  }
  publish(L);
  const TObject *v = luaV_indexchain(L, t, key, kInstructionIndexSteps);
  reload(L);
  *reg(GETARG_A(w)) = *v;
}

// Upvalues of the frame at base still open on the stack (the open list is
// sorted by slot, highest first, so its head answers).
inline bool hasopenupvals(lua_State *L, StkId base) {
  const GCObject *head = L->openupval;
  return head != nullptr && static_cast<const UpVal *>(head)->v >= base;
}

// Makes the frame of the script closure at func, called wanting nresults,
// when the call needs none of the slow cases: fixed parameters, room on the
// stack and for one more call record, no call hook, no stack stress. Gives
// false when luaD_precall must make the frame instead. The frame is the one
// luaD_precall makes: registers above the arguments nil.
inline bool enterquick(lua_State *L, StkId func, int nresults) {
  const Proto *code = toL(clvalue(func))->p;
  if (code->is_vararg || L->stack_last - L->top <= code->maxstacksize || L->ci + 1 >= L->end_ci ||
      ((L->hookmask & LUA_MASKCALL) | (luaE_stressmode & LUA_STRESS_STACK)) != 0)
    return false;
  luaD_openframe(L, ++L->ci, func, code, nresults);
  return true;
}

}  // namespace

// Each handler ends by fetching the next instruction and jumping straight to
// its handler. With VELM_LUA_THREADED_DISPATCH (the default where the
// compiler has computed goto, a GNU C extension) the jump goes through a
// table of label addresses, so no handler returns to a common switch;
// without it (-DVELM_LUA_THREADED_DISPATCH=0, for any other compiler) a
// plain switch maps the opcode to its handler's label. The step hooks, when
// set, run between the fetch and the jump.
#ifndef VELM_LUA_THREADED_DISPATCH
#if defined(__GNUC__) || defined(__clang__)
#define VELM_LUA_THREADED_DISPATCH 1
#else
#define VELM_LUA_THREADED_DISPATCH 0
#endif
#endif

#if VELM_LUA_THREADED_DISPATCH
#define VM_JUMP() goto *kHandlers[GET_OPCODE(w)]
#else
#define VM_JUMP() goto decode
#endif

#define VM_DISPATCH()                           \
  do {                                          \
    w = *f.pc++;                                \
    if (L->hookmask & kStepHooks) goto hooked;  \
    ra = f.reg(GETARG_A(w));                    \
    VM_JUMP();                                  \
  } while (0)

StkId luaV_execute(lua_State *L, int nexeccalls) {
  static_assert(NUM_OPCODES == 39, "one handler per opcode below");
#if VELM_LUA_THREADED_DISPATCH
  // One entry per value of the 6-bit opcode field; those past the last
  // opcode are malformed code.
  static const void *const kHandlers[1 << SIZE_OP] = {
      &&op_move,     &&op_loadk,    &&op_loadbool, &&op_loadnil,  &&op_getupval, &&op_getglobal,
      &&op_gettable, &&op_setglobal, &&op_setupval, &&op_settable, &&op_newtable, &&op_self,
      &&op_add,      &&op_sub,      &&op_mul,      &&op_div,      &&op_band,     &&op_bor,
      &&op_shl,      &&op_shr,      &&op_pow,      &&op_unm,      &&op_not,      &&op_concat,
      &&op_jmp,      &&op_eq,       &&op_lt,       &&op_le,       &&op_test,     &&op_call,
      &&op_tailcall, &&op_return,   &&op_forloop,  &&op_tforloop, &&op_tforprep, &&op_setlist,
      &&op_setlist,  &&op_close,    &&op_closure,  &&op_bad,      &&op_bad,      &&op_bad,
      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,
      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,
      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad,
      &&op_bad,      &&op_bad,      &&op_bad,      &&op_bad};
#endif
  Frame f;
  f.enter(L);
  Instruction w;
  StkId ra;
  VM_DISPATCH();

hooked:
  stephooks(L, f.pc);
  f.reload(L);
  ra = f.reg(GETARG_A(w));
  VM_JUMP();
#if !VELM_LUA_THREADED_DISPATCH
decode:
  switch (GET_OPCODE(w)) {
      case OP_MOVE: goto op_move;
      case OP_LOADK: goto op_loadk;
      case OP_LOADBOOL: goto op_loadbool;
      case OP_LOADNIL: goto op_loadnil;
      case OP_GETUPVAL: goto op_getupval;
      case OP_GETGLOBAL: goto op_getglobal;
      case OP_GETTABLE: goto op_gettable;
      case OP_SETGLOBAL: goto op_setglobal;
      case OP_SETUPVAL: goto op_setupval;
      case OP_SETTABLE: goto op_settable;
      case OP_NEWTABLE: goto op_newtable;
      case OP_SELF: goto op_self;
      case OP_ADD: goto op_add;
      case OP_SUB: goto op_sub;
      case OP_MUL: goto op_mul;
      case OP_DIV: goto op_div;
      case OP_BAND: goto op_band;
      case OP_BOR: goto op_bor;
      case OP_SHL: goto op_shl;
      case OP_SHR: goto op_shr;
      case OP_POW: goto op_pow;
      case OP_UNM: goto op_unm;
      case OP_NOT: goto op_not;
      case OP_CONCAT: goto op_concat;
      case OP_JMP: goto op_jmp;
      case OP_EQ: goto op_eq;
      case OP_LT: goto op_lt;
      case OP_LE: goto op_le;
      case OP_TEST: goto op_test;
      case OP_CALL: goto op_call;
      case OP_TAILCALL: goto op_tailcall;
      case OP_RETURN: goto op_return;
      case OP_FORLOOP: goto op_forloop;
      case OP_TFORLOOP: goto op_tforloop;
      case OP_TFORPREP: goto op_tforprep;
      case OP_SETLIST: goto op_setlist;
      case OP_SETLISTO: goto op_setlist;
      case OP_CLOSE: goto op_close;
      case OP_CLOSURE: goto op_closure;
    default: goto op_bad;
  }
#endif

op_move:
  *ra = *f.reg(GETARG_B(w));
  VM_DISPATCH();
op_loadk:
  *ra = f.konst[GETARG_Bx(w)];
  VM_DISPATCH();
op_loadbool:
  setbvalue(ra, GETARG_B(w));
  if (GETARG_C(w) != 0) ++f.pc;
  VM_DISPATCH();
op_loadnil: {
  // Clears R(B) down to R(A); at least R(B).
  StkId slot = f.reg(GETARG_B(w));
  do setnilvalue(slot); while (--slot >= ra);
  VM_DISPATCH();
}
op_getupval:
  *ra = *f.closure->upvals[GETARG_B(w)]->v;
  VM_DISPATCH();
op_setupval:
  *f.closure->upvals[GETARG_B(w)]->v = *ra;
  VM_DISPATCH();
op_getglobal: {
  TObject *name = f.konst + GETARG_Bx(w);
  const TObject *globals = &f.closure->g;
  const TObject *v = luaH_getstr(hvalue(globals), tsvalue(name));
  if (ttisnil(v)) {
    f.publish(L);
    v = luaV_indexchain(L, globals, name, kInstructionIndexSteps);
    f.reload(L);
  }
  *f.reg(GETARG_A(w)) = *v;
  VM_DISPATCH();
}
op_setglobal:
  f.publish(L);
  luaV_settable(L, &f.closure->g, f.konst + GETARG_Bx(w), ra);
  f.reload(L);
  VM_DISPATCH();
op_gettable:
  f.index<false>(L, ra, w);
  VM_DISPATCH();
op_self:
  f.index<true>(L, ra, w);
  VM_DISPATCH();
op_settable:
  f.publish(L);
  luaV_settable(L, ra, f.rk(GETARG_B(w)), f.rk(GETARG_C(w)));
  f.reload(L);
  VM_DISPATCH();
op_newtable:
  f.publish(L);
  sethvalue(ra, luaH_new(L, fb2int(GETARG_B(w)), GETARG_C(w)));
  luaC_checkGC(L);
  f.reload(L);
  VM_DISPATCH();
op_add:
  f.arith(L, ra, w, TM_ADD, [](lua_Number x, lua_Number y) { return x + y; });
  VM_DISPATCH();
op_sub:
  f.arith(L, ra, w, TM_SUB, [](lua_Number x, lua_Number y) { return x - y; });
  VM_DISPATCH();
op_mul:
  f.arith(L, ra, w, TM_MUL, [](lua_Number x, lua_Number y) { return x * y; });
  VM_DISPATCH();
op_div:
  f.arith(L, ra, w, TM_DIV, [](lua_Number x, lua_Number y) { return x / y; });
  VM_DISPATCH();
op_band:
  f.bits(L, ra, w, [](lu_int32 x, lu_int32 y) { return x & y; });
  VM_DISPATCH();
op_bor:
  f.bits(L, ra, w, [](lu_int32 x, lu_int32 y) { return x | y; });
  VM_DISPATCH();
op_shl:
  f.bits(L, ra, w, [](lu_int32 x, lu_int32 y) { return x << (y & 31); });
  VM_DISPATCH();
op_shr:
  f.bits(L, ra, w, [](lu_int32 x, lu_int32 y) { return x >> (y & 31); });
  VM_DISPATCH();
op_pow: {
  // Two numbers: their exclusive or; otherwise the power event.
  const TObject *l = f.rk(GETARG_B(w)), *r = f.rk(GETARG_C(w));
  if (ttisnumber(l) && ttisnumber(r)) {
    setnvalue(ra, bitwise(nvalue(l), nvalue(r), [](lu_int32 x, lu_int32 y) { return x ^ y; }));
  } else {
    f.publish(L);
    luaV_arith(L, ra, l, r, TM_POW);
    f.reload(L);
  }
  VM_DISPATCH();
}
op_unm: {
  const TObject *operand = f.reg(GETARG_B(w));
  TObject converted;
  if (tonumber(operand, &converted)) {
    setnvalue(ra, -nvalue(operand));
  } else {
    setnilvalue(&converted);  // the unary event sees nil as second operand
    f.publish(L);
    luaV_arith(L, ra, f.reg(GETARG_B(w)), &converted, TM_UNM);
    f.reload(L);
  }
  VM_DISPATCH();
}
op_not: {
  const bool isfalse = l_isfalse(f.reg(GETARG_B(w)));
  setbvalue(ra, isfalse);
  VM_DISPATCH();
}
op_concat: {
  const int first = GETARG_B(w), last = GETARG_C(w);
  f.publish(L);
  luaV_concat(L, last - first + 1, last);
  f.reload(L);
  *f.reg(GETARG_A(w)) = *f.reg(first);
  luaC_checkGC(L);
  f.reload(L);
  VM_DISPATCH();
}
op_jmp:
  f.pc += GETARG_sBx(w);
  VM_DISPATCH();
op_eq:
  f.compare(
      L, w, [](lua_Number x, lua_Number y) { return x == y; },
      [](lua_State *S, const TObject *l, const TObject *r) { return equalobj(S, l, r); });
  VM_DISPATCH();
op_lt:
  f.compare(
      L, w, [](lua_Number x, lua_Number y) { return x < y; },
      [](lua_State *S, const TObject *l, const TObject *r) { return luaV_lessthan(S, l, r) != 0; });
  VM_DISPATCH();
op_le:
  f.compare(
      L, w, [](lua_Number x, lua_Number y) { return x <= y; },
      [](lua_State *S, const TObject *l, const TObject *r) { return luaV_lessequal(S, l, r) != 0; });
  VM_DISPATCH();
op_test: {
  // R(A) := R(B) and jump when the truth of R(B) is C; else skip.
  StkId tested = f.reg(GETARG_B(w));
  const bool keep = l_isfalse(tested) != GETARG_C(w);
  if (keep) *ra = *tested;
  f.branch(keep);
  VM_DISPATCH();
}
op_call: {
  const int args = GETARG_B(w);
  const int wanted = GETARG_C(w) - 1;
  if (args != 0) L->top = ra + args;  // else the call before set the top
  f.publish(L);
  if (ttisfunction(ra) && !clvalue(ra)->isC && enterquick(L, ra, wanted)) {
    ++nexeccalls;
    f.enter(L);
    VM_DISPATCH();
  }
  const int how = luaD_precall(L, ra, wanted);
  if (how == PCRLUA) {
    ++nexeccalls;
    f.enter(L);
    VM_DISPATCH();
  }
  if (how != PCRC) return nullptr;  // the coroutine yielded
  if (wanted >= 0) L->top = L->ci->top;
  f.reload(L);
  VM_DISPATCH();
}
op_tailcall: {
  const int args = GETARG_B(w);
  if (args != 0) L->top = ra + args;
  f.publish(L);
  if (hasopenupvals(L, f.base)) {
    const ptrdiff_t at = savestack(L, ra);
    luaF_close(L, f.base);
    ra = restorestack(L, at);
  }
  const int how = luaD_precall(L, ra, LUA_MULTRET);
  if (how == PCRLUA) {
    luaD_replaceframe(L);
    f.enter(L);
    VM_DISPATCH();
  }
  if (how != PCRC) return nullptr;
  f.reload(L);  // the results are in place; the RETURN after returns them
  VM_DISPATCH();
}
op_return: {
  const int count = GETARG_B(w);
  if (count != 0) L->top = ra + count - 1;
  if (hasopenupvals(L, f.base)) {
    const ptrdiff_t at = savestack(L, ra);
    luaF_close(L, f.base);
    ra = restorestack(L, at);
  }
  f.publish(L);
  if (--nexeccalls == 0) return ra;  // the caller completes this return
  if ((L->hookmask & LUA_MASKRET) ? luaD_poscall(L, ra) != 0 : luaD_closeframe(L, ra)) L->top = L->ci->top;
  f.enter(L);
  VM_DISPATCH();
}
op_forloop: {
  // R(A) index, R(A+1) limit, R(A+2) step; limit and step may still be
  // number text, converted in place.
  if (!ttisnumber(ra) || !ttisnumber(ra + 1) || !ttisnumber(ra + 2)) {
    f.publish(L);
    const TObject *limit = ra + 1, *step = ra + 2;
    if (!ttisnumber(ra)) luaG_runerror(L, "`for' initial value must be a number");
    if (!tonumber(limit, ra + 1)) luaG_runerror(L, "`for' limit must be a number");
    if (!tonumber(step, ra + 2)) luaG_runerror(L, "`for' step must be a number");
  }
  const lua_Number step = nvalue(ra + 2);
  const lua_Number next = nvalue(ra) + step;
  const lua_Number limit = nvalue(ra + 1);
  if (step > 0 ? next <= limit : next >= limit) {
    f.pc += GETARG_sBx(w);
    chgnvalue(ra, next);
  }
  VM_DISPATCH();
}
op_tforloop: {
  // R(A) generator, R(A+1) state, R(A+2).. the C + 1 loop variables; the
  // call happens above them.
  const int vars = GETARG_C(w) + 1;
  StkId call = ra + 2 + vars;
  call[0] = ra[0];
  call[1] = ra[1];
  call[2] = ra[2];
  L->top = call + 3;
  f.publish(L);
  luaD_call(L, call, vars);
  f.reload(L);
  L->top = L->ci->top;
  StkId loopvars = f.reg(GETARG_A(w)) + 2;
  for (int v = vars - 1; v >= 0; --v) loopvars[v] = loopvars[vars + v];
  f.branch(!ttisnil(loopvars));
  VM_DISPATCH();
}
op_tforprep:
  if (ttistable(ra)) {  // a table alone iterates with next
    ra[1] = *ra;
    f.publish(L);
    *ra = *luaH_getstr(hvalue(gt(L)), luaS_newliteral(L, "next"));
  }
  f.pc += GETARG_sBx(w);
  VM_DISPATCH();
op_setlist: {
  // SETLIST and SETLISTO.
  if (!ttistable(ra)) {
    f.publish(L);
    badinstruction(L, "list target is not a table");
  }
  const int field = GETARG_Bx(w);
  int count;
  if (GET_OPCODE(w) == OP_SETLIST) {
    count = (field % LFIELDS_PER_FLUSH) + 1;
  } else {
    count = static_cast<int>(L->top - ra) - 1;
    L->top = L->ci->top;
  }
  const int offset = field - field % LFIELDS_PER_FLUSH;
  f.publish(L);
  Table *list = hvalue(ra);
  for (int item = count; item > 0; --item) *luaH_setnum(L, list, offset + item) = ra[item];
  VM_DISPATCH();
}
op_close:
  luaF_close(L, ra);
  VM_DISPATCH();
op_closure: {
  Proto *inner = f.closure->p->p[GETARG_Bx(w)];
  const int nups = inner->nups;
  f.publish(L);
  LClosure *made = toL(luaF_newLclosure(L, nups, &f.closure->g));
  made->p = inner;
  // One pseudo-instruction per upvalue: GETUPVAL shares an upvalue of this
  // closure, MOVE captures a register.
  for (int u = 0; u < nups; ++u) {
    const Instruction source = *f.pc++;
    const int from = GETARG_B(source);
    made->upvals[u] = GET_OPCODE(source) == OP_GETUPVAL ? f.closure->upvals[from]
                                                        : luaF_findupval(L, f.reg(from));
  }
  setclvalue(ra, made);
  f.publish(L);
  luaC_checkGC(L);
  f.reload(L);
  VM_DISPATCH();
}
op_bad:
  f.publish(L);
  badinstruction(L, "unknown opcode");
}
