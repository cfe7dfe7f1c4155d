// Code generator: turns expression descriptors into instructions, hands out
// registers, keeps the constant array and patches jump lists.
//
// A condition compiles to a test (EQ, LT, LE or TEST) followed by a JMP; the
// test skips the jump when its outcome is not the one the instruction
// expects (A of a comparison, C of a TEST). Jumps whose target is not known
// yet form lists threaded through their own sBx fields (NO_JUMP ends a list)
// and are patched once it is.
#include "framework/script/lua/lua_codegen.h"

#include <utility>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"

namespace {

inline void setKind(expdesc *x, expkind k, int info) {
  x->k = k;
  x->info = info;
}

inline bool hasJumps(const expdesc *x) { return x->t != x->f; }

inline Instruction &codeAt(FuncState *fn, int pc) { return fn->f->code[pc]; }

// ---- jump lists ------------------------------------------------------------

// The jump after the one at pc in its list, or NO_JUMP.
int nextInList(FuncState *fn, int pc) {
  const int offset = GETARG_sBx(codeAt(fn, pc));
  return offset == NO_JUMP ? NO_JUMP : pc + 1 + offset;
}

// Points the jump at pc to dest.
void aimJump(FuncState *fn, int pc, int dest) {
  const int offset = dest - (pc + 1);
  if (offset < -MAXARG_sBx || MAXARG_sBx < offset) {
    luaX_syntaxerror(fn->ls, "control structure too long");
  }
  SETARG_sBx(codeAt(fn, pc), offset);
}

// The instruction deciding whether the jump at pc is taken: the test right
// before it, or the jump itself when it is unconditional.
Instruction &guardOf(FuncState *fn, int pc) {
  if (pc > 0) {
    Instruction &before = codeAt(fn, pc - 1);
    if (testOpMode(GET_OPCODE(before), OpModeT)) return before;
  }
  return codeAt(fn, pc);
}

// Only a TEST that jumps when its value has truth `cond` brings a value of
// its own to the target.
bool carriesValue(Instruction guard, int cond) {
  return GET_OPCODE(guard) == OP_TEST && GETARG_C(guard) == cond;
}

// Whether some jump of the list arrives without a value (its target must
// load one).
bool listNeedsLoads(FuncState *fn, int list, int cond) {
  for (int pc = list; pc != NO_JUMP; pc = nextInList(fn, pc)) {
    if (!carriesValue(guardOf(fn, pc), cond)) return true;
  }
  return false;
}

// Patches every jump of a list. A TEST jumping on `cond` goes to valueTarget
// and copies its value into reg on the way; every other jump goes to
// otherTarget. A TEST that copies nothing has A = B (reg NO_REG asks for
// that too).
void patchJumps(FuncState *fn, int list, int cond, int valueTarget, int reg, int otherTarget) {
  while (list != NO_JUMP) {
    const int following = nextInList(fn, list);
    Instruction &guard = guardOf(fn, list);
    int target = otherTarget;
    if (GET_OPCODE(guard) == OP_TEST) {
      const bool carries = GETARG_C(guard) == cond;
      const int copyTo = carries && reg != NO_REG ? reg : GETARG_B(guard);
      SETARG_A(guard, copyTo);
      if (carries) target = valueTarget;
    }
    aimJump(fn, list, target);
    list = following;
  }
}

// Every jump of the list goes to target; TESTs copy nothing.
void patchAllTo(FuncState *fn, int list, int target) {
  patchJumps(fn, list, 0, target, NO_REG, target);
}

// The jumps waiting for the next instruction land on it.
void landWaitingJumps(FuncState *fn) {
  patchAllTo(fn, fn->jpc, fn->pc);
  fn->jpc = NO_JUMP;
}

// A test (or comparison) followed by the jump it controls; returns the jump.
int testAndJump(FuncState *fn, OpCode op, int a, int b, int c) {
  luaK_codeABC(fn, op, a, b, c);
  return luaK_jump(fn);
}

// ---- registers ---------------------------------------------------------------

// Gives a temporary register back; locals and constant operands stay.
void releaseReg(FuncState *fn, int reg) {
  const bool temporary = reg >= fn->nactvar && reg < MAXSTACK;
  if (temporary) fn->freereg--;
}

void releaseExp(FuncState *fn, const expdesc *x) {
  if (x->k == VNONRELOC) releaseReg(fn, x->info);
}

// ---- constants -----------------------------------------------------------------

// Index of the constant `value`, found under `key` in the function's lookup
// table or appended to the constant array.
int constantIndex(FuncState *fn, const TObject *key, const TObject *value) {
  const TObject *known = luaH_get(fn->h, key);
  if (ttisnumber(known)) return static_cast<int>(nvalue(known));
  Proto *f = fn->f;
  const int oldSize =
      growProtoVector(fn->L, f->k, fn->nk, f->sizek, MAXARG_Bx, "constant table overflow");
  for (TObject *slot = f->k + oldSize; slot < f->k + f->sizek; ++slot) setnilvalue(slot);
  setobj2n(&f->k[fn->nk], value);
  TObject *entry = luaH_set(fn->L, fn->h, key);
  setnvalue(entry, static_cast<lua_Number>(fn->nk));
  return fn->nk++;
}

// The nil constant. Nil cannot be a key, so the lookup table itself stands
// for it.
int nilConstant(FuncState *fn) {
  TObject key, nil;
  sethvalue(&key, fn->h);
  setnilvalue(&nil);
  return constantIndex(fn, &key, &nil);
}

// ---- values into registers ---------------------------------------------------

// Puts a value without pending jumps into reg: loads a constant, aims a
// relocatable instruction at reg or copies another register. VVOID and
// VJMP stay as they are.
void placeIn(FuncState *fn, expdesc *x, int reg) {
  luaK_dischargevars(fn, x);
  switch (x->k) {
    case VNIL:
      luaK_nil(fn, reg, 1);
      break;
    case VTRUE:
    case VFALSE:
      luaK_codeABC(fn, OP_LOADBOOL, reg, x->k == VTRUE ? 1 : 0, 0);
      break;
    case VK:
      luaK_codeABx(fn, OP_LOADK, reg, x->info);
      break;
    case VRELOCABLE:
      SETARG_A(getcode(fn, x), reg);
      break;
    case VNONRELOC:
      if (x->info != reg) luaK_codeABC(fn, OP_MOVE, reg, x->info, 0);
      break;
    default:
      return;
  }
  setKind(x, VNONRELOC, reg);
}

// Like placeIn, into a new register unless the value has one already.
void placeInSomeReg(FuncState *fn, expdesc *x) {
  if (x->k == VNONRELOC) return;
  luaK_reserveregs(fn, 1);
  placeIn(fn, x, fn->freereg - 1);
}

// LOADBOOL reg, b, skip as a jump target.
int loadBoolTarget(FuncState *fn, int reg, int b, int skip) {
  luaK_getlabel(fn);
  return luaK_codeABC(fn, OP_LOADBOOL, reg, b, skip);
}

// Puts the whole value of x into reg, the outcome of its pending jumps
// included: jumps that carry their value copy it into reg on their way to
// the end; the others land on a pair of LOADBOOLs (false, then true) that
// the value computed in place jumps over.
void settle(FuncState *fn, expdesc *x, int reg) {
  placeIn(fn, x, reg);
  if (x->k == VJMP) luaK_concat(fn, &x->t, x->info);  // a comparison jumps when true
  if (hasJumps(x)) {
    int loadFalse = NO_JUMP;
    int loadTrue = NO_JUMP;
    if (listNeedsLoads(fn, x->t, 1) || listNeedsLoads(fn, x->f, 0)) {
      const int skip = x->k == VJMP ? NO_JUMP : luaK_jump(fn);
      loadFalse = loadBoolTarget(fn, reg, 0, 1);
      loadTrue = loadBoolTarget(fn, reg, 1, 0);
      luaK_patchtohere(fn, skip);
    }
    const int end = luaK_getlabel(fn);
    patchJumps(fn, x->f, 0, end, reg, loadFalse);
    patchJumps(fn, x->t, 1, end, reg, loadTrue);
  }
  x->t = NO_JUMP;
  x->f = NO_JUMP;
  setKind(x, VNONRELOC, reg);
}

// ---- conditions ----------------------------------------------------------------

// Turns the comparison controlling x's jump around.
void flipComparison(FuncState *fn, const expdesc *x) {
  Instruction &guard = guardOf(fn, x->info);
  SETARG_A(guard, GETARG_A(guard) == 0 ? 1 : 0);
}

// A jump taken when the truth of x equals cond. A NOT just emitted for x is
// taken back and its operand tested the other way round.
int jumpWhen(FuncState *fn, expdesc *x, int cond) {
  if (x->k == VRELOCABLE) {
    const Instruction made = getcode(fn, x);
    if (GET_OPCODE(made) == OP_NOT) {
      fn->pc--;
      return testAndJump(fn, OP_TEST, NO_REG, GETARG_B(made), cond ? 0 : 1);
    }
  }
  placeInSomeReg(fn, x);
  releaseExp(fn, x);
  return testAndJump(fn, OP_TEST, NO_REG, x->info, cond);
}

void codeNot(FuncState *fn, expdesc *x) {
  luaK_dischargevars(fn, x);
  switch (x->k) {
    case VNIL:
    case VFALSE:
      x->k = VTRUE;
      break;
    case VK:
    case VTRUE:
      x->k = VFALSE;
      break;
    case VJMP:
      flipComparison(fn, x);
      break;
    case VRELOCABLE:
    case VNONRELOC:
      placeInSomeReg(fn, x);
      releaseExp(fn, x);
      setKind(x, VRELOCABLE, luaK_codeABC(fn, OP_NOT, 0, x->info, 0));
      break;
    default:
      break;  // the parser passes no other kind
  }
  std::swap(x->t, x->f);  // what left on true now leaves on false
}

// ---- operators -----------------------------------------------------------------

// The comparisons in operator order from OPR_NE: opcode, the outcome A that
// makes the jump, and whether the operands change places (a > b is b < a).
struct Comparison {
  OpCode op;
  int expect;
  bool swapped;
};
constexpr Comparison kComparisons[] = {
    {OP_EQ, 0, false},  // ~=
    {OP_EQ, 1, false},  // ==
    {OP_LT, 1, false},  // <
    {OP_LE, 1, false},  // <=
    {OP_LT, 1, true},   // >
    {OP_LE, 1, true},   // >=
};
static_assert(sizeof(kComparisons) / sizeof(kComparisons[0]) ==
                  static_cast<size_t>(OPR_GE - OPR_NE + 1),
              "one entry per comparison operator");

// An infix operator other than and, or and .. over two RK operands.
void emitInfix(FuncState *fn, expdesc *res, BinOpr op, int lhs, int rhs) {
  if (op <= OPR_POW) {  // arithmetic and bitwise: the opcodes follow the operators
    const OpCode code = static_cast<OpCode>(OP_ADD + (op - OPR_ADD));
    setKind(res, VRELOCABLE, luaK_codeABC(fn, code, 0, lhs, rhs));
    return;
  }
  const Comparison &c = kComparisons[op - OPR_NE];
  if (c.swapped) std::swap(lhs, rhs);
  setKind(res, VJMP, testAndJump(fn, c.op, c.expect, lhs, rhs));
}

}  // namespace

// ---- emitting ------------------------------------------------------------------

int luaK_code(FuncState *fn, Instruction i, int line) {
  landWaitingJumps(fn);
  Proto *f = fn->f;
  growProtoVector(fn->L, f->code, fn->pc, f->sizecode, MAX_INT, "code size overflow");
  f->code[fn->pc] = i;
  growProtoVector(fn->L, f->lineinfo, fn->pc, f->sizelineinfo, MAX_INT, "code size overflow");
  f->lineinfo[fn->pc] = line;
  return fn->pc++;
}

int luaK_codeABC(FuncState *fn, OpCode o, int a, int b, int c) {
  return luaK_code(fn, CREATE_ABC(o, a, b, c), fn->ls->lastline);
}

int luaK_codeABx(FuncState *fn, OpCode o, int a, unsigned int bc) {
  return luaK_code(fn, CREATE_ABx(o, a, bc), fn->ls->lastline);
}

void luaK_fixline(FuncState *fn, int line) { fn->f->lineinfo[fn->pc - 1] = line; }

void luaK_nil(FuncState *fn, int from, int n) {
  const int last = from + n - 1;
  // Nothing jumps here and a LOADNIL precedes whose range touches this one:
  // widen it instead of emitting another.
  if (fn->pc > fn->lasttarget && fn->pc > 0) {
    Instruction &before = codeAt(fn, fn->pc - 1);
    const bool joins = GET_OPCODE(before) == OP_LOADNIL && GETARG_A(before) <= from &&
                       from <= GETARG_B(before) + 1;
    if (joins) {
      if (last > GETARG_B(before)) SETARG_B(before, last);
      return;
    }
  }
  luaK_codeABC(fn, OP_LOADNIL, from, last, 0);
}

// ---- jumps ---------------------------------------------------------------------

int luaK_jump(FuncState *fn) {
  // Jumps waiting for this position would land on the new jump: they join
  // its list and go where it goes.
  const int waiting = fn->jpc;
  fn->jpc = NO_JUMP;
  int list = luaK_codeAsBx(fn, OP_JMP, 0, NO_JUMP);
  luaK_concat(fn, &list, waiting);
  return list;
}

int luaK_getlabel(FuncState *fn) {
  fn->lasttarget = fn->pc;
  return fn->pc;
}

void luaK_patchlist(FuncState *fn, int list, int target) {
  if (target != fn->pc) {
    patchAllTo(fn, list, target);
  } else {
    luaK_patchtohere(fn, list);
  }
}

void luaK_patchtohere(FuncState *fn, int list) {
  luaK_getlabel(fn);
  luaK_concat(fn, &fn->jpc, list);
}

void luaK_concat(FuncState *fn, int *l1, int l2) {
  if (l2 == NO_JUMP) return;
  if (*l1 == NO_JUMP) {
    *l1 = l2;
    return;
  }
  int tail = *l1 == fn->hintlist ? fn->hintjump : *l1;
  for (int after = nextInList(fn, tail); after != NO_JUMP; after = nextInList(fn, tail)) {
    tail = after;
  }
  aimJump(fn, tail, l2);
  fn->hintlist = *l1;
  fn->hintjump = l2;
}

// ---- registers and constants ---------------------------------------------------

void luaK_checkstack(FuncState *fn, int n) {
  const int needed = fn->freereg + n;
  if (needed <= fn->f->maxstacksize) return;
  if (needed >= MAXSTACK) luaX_syntaxerror(fn->ls, "function or expression too complex");
  fn->f->maxstacksize = static_cast<lu_byte>(needed);
}

void luaK_reserveregs(FuncState *fn, int n) {
  luaK_checkstack(fn, n);
  fn->freereg += n;
}

int luaK_stringK(FuncState *fn, TString *s) {
  TObject k;
  setsvalue(&k, s);
  return constantIndex(fn, &k, &k);
}

int luaK_wstringK(FuncState *fn, TString *s) {
  TObject k;
  setwsvalue(&k, s);
  return constantIndex(fn, &k, &k);
}

int luaK_numberK(FuncState *fn, lua_Number r) {
  TObject k;
  setnvalue(&k, r);
  return constantIndex(fn, &k, &k);
}

// ---- expressions ---------------------------------------------------------------

void luaK_setcallreturns(FuncState *fn, expdesc *x, int nresults) {
  if (x->k != VCALL) return;
  Instruction &call = getcode(fn, x);
  SETARG_C(call, nresults + 1);
  // one result stays in the call's own register
  if (nresults == 1) setKind(x, VNONRELOC, GETARG_A(call));
}

void luaK_dischargevars(FuncState *fn, expdesc *x) {
  switch (x->k) {
    case VLOCAL:
      x->k = VNONRELOC;
      break;
    case VUPVAL:
      setKind(x, VRELOCABLE, luaK_codeABC(fn, OP_GETUPVAL, 0, x->info, 0));
      break;
    case VGLOBAL:
      setKind(x, VRELOCABLE, luaK_codeABx(fn, OP_GETGLOBAL, 0, x->info));
      break;
    case VINDEXED: {
      const int table = x->info;
      const int key = x->aux;
      releaseReg(fn, key);
      releaseReg(fn, table);
      setKind(x, VRELOCABLE, luaK_codeABC(fn, OP_GETTABLE, 0, table, key));
      break;
    }
    case VCALL:
      luaK_setcallreturns(fn, x, 1);
      break;
    default:
      break;  // already a value
  }
}

void luaK_exp2nextreg(FuncState *fn, expdesc *x) {
  luaK_dischargevars(fn, x);
  releaseExp(fn, x);
  luaK_reserveregs(fn, 1);
  settle(fn, x, fn->freereg - 1);
}

int luaK_exp2anyreg(FuncState *fn, expdesc *x) {
  luaK_dischargevars(fn, x);
  if (x->k == VNONRELOC) {
    if (!hasJumps(x)) return x->info;  // already in place
    // a temporary can take its own jumps' outcome; a local must keep its value
    if (x->info >= fn->nactvar) {
      settle(fn, x, x->info);
      return x->info;
    }
  }
  luaK_exp2nextreg(fn, x);
  return x->info;
}

void luaK_exp2val(FuncState *fn, expdesc *x) {
  if (!hasJumps(x)) {
    luaK_dischargevars(fn, x);
    return;
  }
  luaK_exp2anyreg(fn, x);
}

int luaK_exp2RK(FuncState *fn, expdesc *x) {
  luaK_exp2val(fn, x);
  // A constant whose index fits the operand is encoded in place; nil
  // becomes a constant when any index still fits.
  if (x->k == VNIL && fn->nk + MAXSTACK <= MAXARG_C) setKind(x, VK, nilConstant(fn));
  if (x->k == VK && x->info + MAXSTACK <= MAXARG_C) return RKASK(x->info);
  return luaK_exp2anyreg(fn, x);
}

void luaK_storevar(FuncState *fn, expdesc *var, expdesc *ex) {
  switch (var->k) {
    case VLOCAL:
      releaseExp(fn, ex);
      settle(fn, ex, var->info);
      return;
    case VUPVAL: {
      const int value = luaK_exp2anyreg(fn, ex);
      luaK_codeABC(fn, OP_SETUPVAL, value, var->info, 0);
      break;
    }
    case VGLOBAL: {
      const int value = luaK_exp2anyreg(fn, ex);
      luaK_codeABx(fn, OP_SETGLOBAL, value, var->info);
      break;
    }
    case VINDEXED: {
      const int value = luaK_exp2RK(fn, ex);
      luaK_codeABC(fn, OP_SETTABLE, var->info, var->aux, value);
      break;
    }
    default:
      break;  // the parser stores only into variables
  }
  releaseExp(fn, ex);
}

void luaK_self(FuncState *fn, expdesc *x, expdesc *key) {
  luaK_exp2anyreg(fn, x);
  releaseExp(fn, x);
  const int method = fn->freereg;  // the method, then self right above it
  luaK_reserveregs(fn, 2);
  luaK_codeABC(fn, OP_SELF, method, x->info, luaK_exp2RK(fn, key));
  releaseExp(fn, key);
  setKind(x, VNONRELOC, method);
}

void luaK_indexed(FuncState *fn, expdesc *t, expdesc *k) {
  t->aux = luaK_exp2RK(fn, k);
  t->k = VINDEXED;
}

void luaK_goiftrue(FuncState *fn, expdesc *x) {
  luaK_dischargevars(fn, x);
  int whenFalse;
  switch (x->k) {
    case VK:
    case VTRUE:
      whenFalse = NO_JUMP;  // never false
      break;
    case VFALSE:
      whenFalse = luaK_jump(fn);  // always false
      break;
    case VJMP:
      flipComparison(fn, x);
      whenFalse = x->info;
      break;
    default:
      whenFalse = jumpWhen(fn, x, 0);
      break;
  }
  luaK_concat(fn, &x->f, whenFalse);
}

void luaK_goiffalse(FuncState *fn, expdesc *x) {
  luaK_dischargevars(fn, x);
  int whenTrue;
  switch (x->k) {
    case VNIL:
    case VFALSE:
      whenTrue = NO_JUMP;  // never true
      break;
    case VTRUE:
      whenTrue = luaK_jump(fn);  // always true
      break;
    case VJMP:
      whenTrue = x->info;
      break;
    default:
      whenTrue = jumpWhen(fn, x, 1);
      break;
  }
  luaK_concat(fn, &x->t, whenTrue);
}

void luaK_prefix(FuncState *fn, UnOpr op, expdesc *x) {
  if (op == OPR_NOT) {
    codeNot(fn, x);
    return;
  }
  luaK_exp2val(fn, x);
  if (x->k == VK && ttisnumber(&fn->f->k[x->info])) {  // a numeral: negate the constant
    const lua_Number negated = -nvalue(&fn->f->k[x->info]);
    x->info = luaK_numberK(fn, negated);
    return;
  }
  luaK_exp2anyreg(fn, x);
  releaseExp(fn, x);
  setKind(x, VRELOCABLE, luaK_codeABC(fn, OP_UNM, 0, x->info, 0));
}

void luaK_infix(FuncState *fn, BinOpr op, expdesc *x) {
  switch (op) {
    case OPR_AND:  // go on to the right operand only when x is true
      luaK_goiftrue(fn, x);
      luaK_patchtohere(fn, x->t);
      x->t = NO_JUMP;
      break;
    case OPR_OR:  // ... only when x is false
      luaK_goiffalse(fn, x);
      luaK_patchtohere(fn, x->f);
      x->f = NO_JUMP;
      break;
    case OPR_CONCAT:  // CONCAT reads a run of consecutive registers
      luaK_exp2nextreg(fn, x);
      break;
    default:
      luaK_exp2RK(fn, x);
      break;
  }
}

void luaK_posfix(FuncState *fn, BinOpr op, expdesc *x1, expdesc *x2) {
  switch (op) {
    case OPR_AND:
    case OPR_OR: {
      // The result is the right operand; the left one's exits (on false
      // for and, on true for or) join the right one's list of that side.
      luaK_dischargevars(fn, x2);
      const bool isAnd = op == OPR_AND;
      int exits = isAnd ? x1->f : x1->t;
      luaK_concat(fn, &exits, isAnd ? x2->f : x2->t);
      *x1 = *x2;
      (isAnd ? x1->f : x1->t) = exits;
      break;
    }
    case OPR_CONCAT:
      luaK_exp2val(fn, x2);
      if (x2->k == VRELOCABLE && GET_OPCODE(getcode(fn, x2)) == OP_CONCAT) {
        // a .. (b .. c): the right CONCAT widens to start at a's register
        releaseExp(fn, x1);
        SETARG_B(getcode(fn, x2), x1->info);
        setKind(x1, x2->k, x2->info);
      } else {
        luaK_exp2nextreg(fn, x2);
        releaseExp(fn, x2);
        releaseExp(fn, x1);
        setKind(x1, VRELOCABLE, luaK_codeABC(fn, OP_CONCAT, 0, x1->info, x2->info));
      }
      break;
    default: {
      const int lhs = luaK_exp2RK(fn, x1);
      const int rhs = luaK_exp2RK(fn, x2);
      releaseExp(fn, x2);
      releaseExp(fn, x1);
      emitInfix(fn, x1, op, lhs, rhs);
      break;
    }
  }
}
