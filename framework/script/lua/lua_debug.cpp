// Debug layer: stack levels and function information, run-time error
// messages with positions, type errors, and verification of loaded code.
//
// The verifier (CodeWalk) doubles as the tool that names values in error
// messages: walking a function's code up to the failing instruction, it
// remembers which instruction last wrote a register.
#include "framework/script/lua/lua_debug.h"

#include <stdarg.h>
#include <string.h>

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_vm.h"

namespace {

// The prototype run by a script call record, null for program functions.
Proto *scriptproto(CallInfo *ci) { return isLua(ci) ? toL(ci_func(ci))->p : nullptr; }

// Index of the instruction running in ci; -1 for program functions and
// before a script function's first instruction.
int runningpc(CallInfo *ci) {
  const Proto *p = scriptproto(ci);
  return p ? pcRel(ci->savedpc, p) : -1;
}

void pushvalue(lua_State *L, const TObject *o) {
  setobj2s(L->top, o);
  incr_top(L);
}

}  // namespace

int luaG_currentline(lua_State *, CallInfo *ci) {
  const int pc = runningpc(ci);
  return pc < 0 ? -1 : getfuncline(scriptproto(ci), pc);
}

void luaG_inithooks(lua_State *L) { L->hookinit = 1; }

// ---------------------------------------------------------------------------
// Hooks and stack levels

int lua_sethook(lua_State *L, lua_Hook func, int mask, int count) {
  const bool off = func == nullptr || mask == 0;
  L->hook = off ? nullptr : func;
  L->hookmask = static_cast<lu_byte>(off ? 0 : mask);
  L->basehookcount = count;
  resethookcount(L);
  L->hookinit = 0;
  return 1;
}

lua_Hook lua_gethook(lua_State *L) { return L->hook; }
int lua_gethookmask(lua_State *L) { return L->hookmask; }
int lua_gethookcount(lua_State *L) { return L->basehookcount; }

int lua_getstack(lua_State *L, int level, lua_Debug *ar) {
  // Walk down from the running record; tail calls a script function made
  // on its way here were lost but still count as levels.
  CallInfo *ci = L->ci;
  while (level > 0 && ci > L->base_ci) {
    --level;
    if (isLua(ci)) level -= ci->tailcalls;
    --ci;
  }
  if (level > 0 || ci == L->base_ci) return 0;
  // A level inside a run of lost tail calls has no record: index 0.
  ar->i_ci = level < 0 ? 0 : static_cast<int>(ci - L->base_ci);
  return 1;
}

const char *lua_getlocal(lua_State *L, const lua_Debug *ar, int n) {
  CallInfo *ci = L->base_ci + ar->i_ci;
  const Proto *p = scriptproto(ci);
  const char *name = p ? luaF_getlocalname(p, n, runningpc(ci)) : nullptr;
  if (name) pushvalue(L, ci->base + (n - 1));
  return name;
}

// The value at the top is popped whether or not the local exists.
const char *lua_setlocal(lua_State *L, const lua_Debug *ar, int n) {
  CallInfo *ci = L->base_ci + ar->i_ci;
  const Proto *p = scriptproto(ci);
  --L->top;
  const char *name = p ? luaF_getlocalname(p, n, runningpc(ci)) : nullptr;
  if (name) setobjs2s(ci->base + (n - 1), L->top);
  return name;
}

// ---------------------------------------------------------------------------
// Verification of code, and the last writer of a register

namespace {

// Walks a prototype's code from the start up to (not including) a stop
// instruction, checking every instruction it passes. Given a register, it
// also follows forward jumps that stay before the stop and records the
// last instruction that wrote the register; without one (NO_REG) it checks
// every instruction in order.
class CodeWalk {
 public:
  CodeWalk(const Proto *p, int reg) : p_(p), reg_(reg), writer_(p->sizecode - 1) {}

  // False when the code is invalid.
  bool run(int stop) {
    if (!wellformed()) return false;
    for (int pc = 0; pc < stop; ++pc) {
      if (!step(pc, stop)) return false;
    }
    return true;
  }

  // The last writer found, or the final return when none was.
  Instruction writer() const { return p_->code[writer_]; }

 private:
  // The prototype as a whole: code that ends with a return, a register
  // file within the limit that holds the parameters, line information for
  // every instruction or none.
  bool wellformed() const {
    if (p_->sizecode <= 0 || p_->maxstacksize > MAXSTACK) return false;
    if (p_->numparams + p_->is_vararg > p_->maxstacksize) return false;
    if (p_->sizelineinfo != 0 && p_->sizelineinfo != p_->sizecode) return false;
    return GET_OPCODE(p_->code[p_->sizecode - 1]) == OP_RETURN;
  }

  bool isreg(int r) const { return r < p_->maxstacksize; }
  bool isconst(int index) const { return index < p_->sizek; }
  // An RK operand: a register, or MAXSTACK plus a constant index.
  bool isregorconst(int rk) const { return isreg(rk) || (rk >= MAXSTACK && isconst(rk - MAXSTACK)); }
  bool hasinstruction(int pc) const { return pc < p_->sizecode; }
  OpCode opat(int pc) const { return GET_OPCODE(p_->code[pc]); }

  bool hasflag(OpCode op, int flag) const { return testOpMode(op, flag) != 0; }

  // The instruction after pc takes the open result that pc leaves: a call
  // or return with an open count, or an open list store.
  bool takesopenresult(int pc) const {
    const Instruction next = p_->code[pc + 1];
    switch (GET_OPCODE(next)) {
      case OP_CALL:
      case OP_TAILCALL:
      case OP_RETURN:
        return GETARG_B(next) == 0;
      case OP_SETLISTO:
        return true;
      default:
        return false;
    }
  }

  void wrote(int pc) { writer_ = pc; }
  bool tracking() const { return reg_ != NO_REG; }

  // A jump of offset from pc must land in the code. While tracking, a
  // forward jump that stays before the stop is taken.
  bool jump(int &pc, int offset, int stop) const {
    const int target = pc + 1 + offset;
    if (target < 0 || !hasinstruction(target)) return false;
    if (tracking() && pc < target && target <= stop) pc += offset;
    return true;
  }

  // Pulls B and C out of i by the instruction's format and checks the
  // register and constant operands that its mode marks.
  bool operands(OpCode op, Instruction i, int *b, int *c) const {
    switch (getOpMode(op)) {
      case iABC:
        *b = GETARG_B(i);
        *c = GETARG_C(i);
        if (hasflag(op, OpModeBreg) && !isreg(*b)) return false;
        if (!hasflag(op, OpModeBreg) && hasflag(op, OpModeBrk) && !isregorconst(*b)) return false;
        return !hasflag(op, OpModeCrk) || isregorconst(*c);
      case iABx:
        *b = GETARG_Bx(i);
        return !hasflag(op, OpModeK) || isconst(*b);
      case iAsBx:
        *b = GETARG_sBx(i);
        return true;
    }
    return true;
  }

  // Checks the instruction at pc; pc may move along a jump.
  bool step(int &pc, int stop) {
    const Instruction i = p_->code[pc];
    const OpCode op = GET_OPCODE(i);
    if (static_cast<int>(op) >= NUM_OPCODES) return false;
    const int a = GETARG_A(i);
    int b = 0;
    int c = 0;
    if (!isreg(a) || !operands(op, i, &b, &c)) return false;
    if (hasflag(op, OpModesetA) && a == reg_) wrote(pc);
    // A test skips the next instruction, which must be a jump.
    if (hasflag(op, OpModeT) && (!hasinstruction(pc + 2) || opat(pc + 1) != OP_JMP)) return false;
    switch (op) {
      case OP_LOADBOOL:
        return c == 0 || hasinstruction(pc + 2);  // with C set it skips one
      case OP_LOADNIL:
        if (a <= reg_ && reg_ <= b) wrote(pc);
        return true;
      case OP_GETUPVAL:
      case OP_SETUPVAL:
        return b < p_->nups;
      case OP_GETGLOBAL:
      case OP_SETGLOBAL:
        return ttisstring(&p_->k[b]);  // a wide-string name is refused
      case OP_SELF:
        if (!isreg(a + 1)) return false;
        if (reg_ == a + 1) wrote(pc);
        return true;
      case OP_CONCAT:
        return c < MAXSTACK && b < c;  // at least two registers
      case OP_CALL:
      case OP_TAILCALL:
        return call(pc, a, b, c);
      case OP_RETURN:
        return b - 1 <= 0 || isreg(a + b - 2);  // B - 1 values from A
      case OP_TFORLOOP:
        if (!isreg(a + c + 5)) return false;
        if (reg_ >= a) wrote(pc);
        return isreg(a + 2) && jump(pc, b, stop);
      case OP_FORLOOP:
        return isreg(a + 2) && jump(pc, b, stop);
      case OP_JMP:
      case OP_TFORPREP:
        return jump(pc, b, stop);
      case OP_SETLIST:
      case OP_SETLISTO:
        return isreg(a + (b & (LFIELDS_PER_FLUSH - 1)) + 1);
      case OP_CLOSURE:
        return closure(pc, b);
      default:
        return true;
    }
  }

  // A call of B - 1 arguments (B 0: open) from register A + 1 that keeps
  // C - 1 results (C 0: open, taken by the next instruction).
  bool call(int pc, int a, int b, int c) {
    if (b != 0 && !isreg(a + b - 1)) return false;
    const int results = c - 1;
    if (results == LUA_MULTRET) {
      if (!hasinstruction(pc + 1) || !takesopenresult(pc)) return false;
    } else if (results != 0 && !isreg(a + results - 1)) {
      return false;
    }
    if (reg_ >= a) wrote(pc);  // the call may change every register from A
    return true;
  }

  // A closure of nested prototype index is followed by one GETUPVAL or MOVE
  // per upvalue of that prototype.
  bool closure(int pc, int index) const {
    if (index >= p_->sizep) return false;
    const int nups = p_->p[index]->nups;
    if (!hasinstruction(pc + nups)) return false;
    for (int k = 1; k <= nups; ++k) {
      const OpCode capture = opat(pc + k);
      if (capture != OP_GETUPVAL && capture != OP_MOVE) return false;
    }
    return true;
  }

  const Proto *p_;
  const int reg_;
  int writer_;
};

}  // namespace

int luaG_checkcode(const Proto *pt) { return CodeWalk(pt, NO_REG).run(pt->sizecode) ? 1 : 0; }

// ---------------------------------------------------------------------------
// Names of values and functions

namespace {

// The string constant an RK operand names, or "?" for anything else.
const char *constantname(const Proto *p, int rk) {
  if (rk < MAXSTACK) return "?";
  const TObject *k = &p->k[rk - MAXSTACK];
  return ttisstring(k) ? svalue(k) : "?";
}

// What the value in register reg of ci is ("local", "global", "field",
// "method") with its name in *name; null when that cannot be told.
const char *describeregister(CallInfo *ci, int reg, const char **name) {
  const Proto *p = scriptproto(ci);
  if (!p) return nullptr;
  const int pc = runningpc(ci);
  *name = luaF_getlocalname(p, reg + 1, pc);
  if (*name) return "local";
  if (pc < 0) return nullptr;
  CodeWalk walk(p, reg);
  if (!walk.run(pc)) return nullptr;
  const Instruction writer = walk.writer();
  switch (GET_OPCODE(writer)) {
    case OP_GETGLOBAL: {
      const TObject *k = &p->k[GETARG_Bx(writer)];
      if (!ttisstring(k)) return nullptr;
      *name = svalue(k);
      return "global";
    }
    case OP_MOVE: {
      // A copy from a lower register: described as its source.
      const int from = GETARG_B(writer);
      if (from < GETARG_A(writer)) return describeregister(ci, from, name);
      return nullptr;
    }
    case OP_GETTABLE:
      *name = constantname(p, GETARG_C(writer));
      return "field";
    case OP_SELF:
      *name = constantname(p, GETARG_C(writer));
      return "method";
    default:
      return nullptr;
  }
}

// The function of ci as its caller named it, from the calling instruction;
// null when the caller is unknown (a program function, or lost to a tail
// call) or did not call through a register it can describe.
const char *describecallee(CallInfo *ci, const char **name) {
  if (isLua(ci) && ci->tailcalls > 0) return nullptr;
  CallInfo *caller = ci - 1;
  if (!isLua(caller)) return nullptr;
  const int pc = runningpc(caller);
  if (pc < 0) return nullptr;
  const Instruction call = scriptproto(caller)->code[pc];
  const OpCode op = GET_OPCODE(call);
  if (op != OP_CALL && op != OP_TAILCALL) return nullptr;
  return describeregister(caller, GETARG_A(call), name);
}

// A string key of the table of globals whose value is f; the node array
// is searched from its end.
const char *globalholding(lua_State *L, const TObject *f) {
  Table *globals = hvalue(gt(L));
  for (int n = sizenode(globals); n-- > 0;) {
    Node *node = gnode(globals, n);
    if (ttisstring(gkey(node)) && luaO_rawequalObj(f, gval(node))) return getstr(tsvalue(gkey(node)));
  }
  return nullptr;
}

void setshortsource(lua_Debug *ar) { luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE); }

// Option 'S' for a function value.
void describesource(lua_Debug *ar, const TObject *f) {
  Closure *cl = clvalue(f);
  if (cl->isC) {
    ar->source = "=[C]";
    ar->what = "C";
    ar->linedefined = -1;
  } else {
    const Proto *p = toL(cl)->p;
    ar->source = getstr(p->source);
    ar->linedefined = p->lineDefined;
    // A chunk's main function is the one defined on line 0.
    ar->what = p->lineDefined == 0 ? "main" : "Lua";
  }
  setshortsource(ar);
}

// Every field of a level lost to tail calls.
void describetailcall(lua_Debug *ar) {
  ar->name = "";
  ar->namewhat = "";
  ar->what = "tail";
  ar->source = "=(tail call)";
  ar->linedefined = -1;
  ar->currentline = -1;
  ar->nups = 0;
  setshortsource(ar);
}

// Option 'n': the caller's name for the function, else a global holding it.
void describename(lua_State *L, lua_Debug *ar, const TObject *f, CallInfo *ci) {
  ar->namewhat = ci ? describecallee(ci, &ar->name) : nullptr;
  if (ar->namewhat) return;
  ar->name = f ? globalholding(L, f) : nullptr;
  ar->namewhat = ar->name ? "global" : "";
}

// Fills ar by the option letters of what for function f (null for a lost
// tail call) running in ci (null when not on the stack). 0 when an option
// letter is unknown; the others are still answered.
int describe(lua_State *L, const char *what, lua_Debug *ar, const TObject *f, CallInfo *ci) {
  int status = 1;
  for (; *what != '\0'; ++what) {
    switch (*what) {
      case 'S':
        if (f)
          describesource(ar, f);
        else
          describetailcall(ar);
        break;
      case 'l':
        ar->currentline = ci ? luaG_currentline(L, ci) : -1;
        break;
      case 'u':
        ar->nups = f ? clvalue(f)->nupvalues : 0;
        break;
      case 'n':
        describename(L, ar, f, ci);
        break;
      case 'f':
        if (f)
          pushvalue(L, f);
        else {
          setnilvalue(L->top);
          incr_top(L);
        }
        break;
      default:
        status = 0;
        break;
    }
  }
  return status;
}

}  // namespace

int lua_getinfo(lua_State *L, const char *what, lua_Debug *ar) {
  // The function is kept in a copy: option 'f' may grow (move) the stack.
  TObject function;
  const TObject *f = nullptr;
  CallInfo *ci = nullptr;
  if (*what == '>') {  // the function at the top, popped
    StkId top = L->top - 1;
    if (!ttisfunction(top)) luaG_runerror(L, "value for `lua_getinfo' is not a function");
    ++what;
    function = *top;
    f = &function;
    --L->top;
  } else if (ar->i_ci != 0) {  // 0: a level lost to tail calls
    ci = L->base_ci + ar->i_ci;
    function = *(ci->base - 1);
    f = &function;
  }
  return describe(L, what, ar, f, ci);
}

// ---------------------------------------------------------------------------
// Run-time errors

namespace {

// Only for messages: whether o is a slot of ci's frame (naming a value
// makes sense only for registers).
bool inframe(CallInfo *ci, const TObject *o) {
  for (StkId slot = ci->base; slot < ci->top; ++slot) {
    if (slot == o) return true;
  }
  return false;
}

const char *typenameof(const TObject *o) {
  const int tag = ttype(o);
  return tag >= 0 && tag <= LUA_TWSTRING ? luaT_typenames[tag] : "?";
}

// Pushes msg with "chunk:line: " of the running script function in front;
// pushes nothing when a program function runs.
void pushwithposition(lua_State *L, const char *msg) {
  CallInfo *ci = L->ci;
  const Proto *p = scriptproto(ci);
  if (!p) return;
  char chunk[LUA_IDSIZE];
  luaO_chunkid(chunk, getstr(p->source), LUA_IDSIZE);
  luaO_pushfstring(L, "%s:%d: %s", chunk, luaG_currentline(L, ci), msg);
}

}  // namespace

void luaG_typeerror(lua_State *L, const TObject *o, const char *op) {
  const char *name = nullptr;
  const char *kind = inframe(L->ci, o) ? describeregister(L->ci, static_cast<int>(o - L->base), &name)
                                       : nullptr;
  if (kind) luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, typenameof(o));
  luaG_runerror(L, "attempt to %s a %s value", op, typenameof(o));
}

// The first operand is blamed unless it is a string.
void luaG_concaterror(lua_State *L, StkId p1, StkId p2) {
  luaG_typeerror(L, ttisstring(p1) ? p2 : p1, "concatenate");
}

// The first operand that does not convert to a number is blamed.
void luaG_aritherror(lua_State *L, const TObject *p1, const TObject *p2) {
  TObject converted;
  const bool firstok = luaV_tonumber(p1, &converted) != nullptr;
  luaG_typeerror(L, firstok ? p2 : p1, "perform arithmetic on");
}

void luaG_ordererror(lua_State *L, const TObject *p1, const TObject *p2) {
  const char *left = luaT_typenames[ttype(p1)];
  const char *right = luaT_typenames[ttype(p2)];
  // Type names are told apart by their third letter.
  if (left[2] == right[2]) luaG_runerror(L, "attempt to compare two %s values", left);
  luaG_runerror(L, "attempt to compare %s with %s", left, right);
}

void luaG_errormsg(lua_State *L) {
  if (L->errfunc != 0) {
    // The handler is called with the message and its result replaces it.
    StkId handler = restorestack(L, L->errfunc);
    if (!ttisfunction(handler)) luaD_throw(L, LUA_ERRERR);
    setobjs2s(L->top, L->top - 1);
    setobjs2s(L->top - 1, handler);
    incr_top(L);
    luaD_call(L, L->top - 2, 1);
  }
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State *L, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const char *msg = luaO_pushvfstring(L, fmt, args);
  va_end(args);
  pushwithposition(L, msg);
  luaG_errormsg(L);
}
