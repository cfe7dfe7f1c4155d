// Debug layer: stack levels and function information, run-time error
// messages with positions, type errors, and verification of loaded code.
#include "framework/script/lua/lua_debug.h"

#include <stdarg.h>
#include <string.h>

#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"
#include "framework/script/lua/lua_tm.h"
#include "framework/script/lua/lua_vm.h"

static const char *getfuncname(lua_State *L, CallInfo *ci, const char **name);

// Prototype of the script function of ci, or null.
static Proto *getluaproto(CallInfo *ci) { return isLua(ci) ? toL(ci_func(ci))->p : NULL; }

// Index of the instruction being run by ci (-1 before the first one).
static int currentpc(CallInfo *ci) {
  if (!isLua(ci)) return -1;
  return pcRel(ci->savedpc, toL(ci_func(ci))->p);
}

int luaG_currentline(lua_State *L, CallInfo *ci) {
  (void)L;
  int pc = currentpc(ci);
  if (pc < 0) return -1;
  return getfuncline(toL(ci_func(ci))->p, pc);
}

void luaG_inithooks(lua_State *L) { L->hookinit = 1; }

int lua_sethook(lua_State *L, lua_Hook func, int mask, int count) {
  if (func == NULL || mask == 0) {  // turn hooks off
    mask = 0;
    func = NULL;
  }
  L->hook = func;
  L->basehookcount = count;
  resethookcount(L);
  L->hookmask = cast(lu_byte, mask);
  L->hookinit = 0;
  return 1;
}

lua_Hook lua_gethook(lua_State *L) { return L->hook; }
int lua_gethookmask(lua_State *L) { return L->hookmask; }
int lua_gethookcount(lua_State *L) { return L->basehookcount; }

int lua_getstack(lua_State *L, int level, lua_Debug *ar) {
  CallInfo *ci;
  for (ci = L->ci; level > 0 && ci > L->base_ci; ci--) {
    level--;
    if (isLua(ci)) level -= ci->tailcalls;  // lost tail calls count as levels
  }
  if (level > 0 || ci == L->base_ci) return 0;  // no such level
  ar->i_ci = (level < 0) ? 0 : cast(int, ci - L->base_ci);  // 0: a lost tail call
  return 1;
}

static void pushobject(lua_State *L, const TObject *o) {
  setobj2s(L->top, o);
  incr_top(L);
}

const char *lua_getlocal(lua_State *L, const lua_Debug *ar, int n) {
  CallInfo *ci = L->base_ci + ar->i_ci;
  Proto *fp = getluaproto(ci);
  const char *name = fp ? luaF_getlocalname(fp, n, currentpc(ci)) : NULL;
  if (name) pushobject(L, ci->base + n - 1);
  return name;
}

const char *lua_setlocal(lua_State *L, const lua_Debug *ar, int n) {
  CallInfo *ci = L->base_ci + ar->i_ci;
  Proto *fp = getluaproto(ci);
  L->top--;  // the value is popped in every case
  const char *name = fp ? luaF_getlocalname(fp, n, currentpc(ci)) : NULL;
  if (!name) return NULL;
  setobjs2s(ci->base + n - 1, L->top);
  return name;
}

static void funcinfo(lua_Debug *ar, const TObject *func) {
  Closure *cl = clvalue(func);
  if (cl->isC) {
    ar->source = "=[C]";
    ar->linedefined = -1;
    ar->what = "C";
  } else {
    Proto *p = toL(cl)->p;
    ar->source = getstr(p->source);
    ar->linedefined = p->lineDefined;
    ar->what = (ar->linedefined == 0) ? "main" : "Lua";
  }
  luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
}

static void info_tailcall(lua_State *L, lua_Debug *ar) {
  (void)L;
  ar->name = ar->namewhat = "";
  ar->what = "tail";
  ar->linedefined = ar->currentline = -1;
  ar->source = "=(tail call)";
  luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
  ar->nups = 0;
}

// Name of a global whose value is o, searched from the last node down.
static const char *travglobals(lua_State *L, const TObject *o) {
  Table *g = hvalue(gt(L));
  for (int i = sizenode(g) - 1; i >= 0; i--) {
    Node *n = gnode(g, i);
    if (luaO_rawequalObj(o, gval(n)) && ttisstring(gkey(n))) return getstr(tsvalue(gkey(n)));
  }
  return NULL;
}

static int getinfo(lua_State *L, const char *what, lua_Debug *ar, const TObject *f,
                   CallInfo *ci) {
  int status = 1;
  for (; *what; what++) {
    switch (*what) {
      case 'S':
        if (f) funcinfo(ar, f); else info_tailcall(L, ar);
        break;
      case 'l':
        ar->currentline = (ci) ? luaG_currentline(L, ci) : -1;
        break;
      case 'u':
        ar->nups = (f) ? clvalue(f)->nupvalues : 0;
        break;
      case 'n':
        ar->namewhat = (ci) ? getfuncname(L, ci, &ar->name) : NULL;
        if (ar->namewhat == NULL) {  // try a global holding the function
          const char *g = f ? travglobals(L, f) : NULL;
          if (g) {
            ar->name = g;
            ar->namewhat = "global";
          } else {
            ar->name = NULL;
            ar->namewhat = "";
          }
        }
        break;
      case 'f':
        if (f) {
          setobj2s(L->top, f);
        } else {
          setnilvalue(L->top);
        }
        incr_top(L);
        break;
      default:
        status = 0;  // invalid option
    }
  }
  return status;
}

int lua_getinfo(lua_State *L, const char *what, lua_Debug *ar) {
  // The function is read through a copy: option 'f' may move the stack.
  TObject fcopy;
  CallInfo *ci = NULL;
  const TObject *f = NULL;
  if (*what == '>') {
    StkId func = L->top - 1;
    if (!ttisfunction(func)) luaG_runerror(L, "value for `lua_getinfo' is not a function");
    what++;  // skip the `>'
    fcopy = *func;
    f = &fcopy;
    L->top--;
  } else if (ar->i_ci != 0) {  // not a lost tail call
    ci = L->base_ci + ar->i_ci;
    fcopy = *(ci->base - 1);
    f = &fcopy;
  }
  return getinfo(L, what, ar, f, ci);
}

// ---------------------------------------------------------------- code checking

#define check(x) { if (!(x)) return 0; }
#define checkreg(pt, reg) check((reg) < (pt)->maxstacksize)

static int precheck(const Proto *pt) {
  check(pt->sizecode > 0);
  check(pt->maxstacksize <= MAXSTACK);
  check(pt->numparams + pt->is_vararg <= pt->maxstacksize);
  check(pt->sizelineinfo == pt->sizecode || pt->sizelineinfo == 0);
  check(GET_OPCODE(pt->code[pt->sizecode - 1]) == OP_RETURN);
  return 1;
}

// An instruction that leaves an open result must be followed by one that
// takes it.
static int checkopenop(const Proto *pt, int pc) {
  Instruction i = pt->code[pc + 1];
  switch (GET_OPCODE(i)) {
    case OP_CALL:
    case OP_TAILCALL:
    case OP_RETURN:
      check(GETARG_B(i) == 0);
      return 1;
    case OP_SETLISTO:
      return 1;
    default:
      return 0;
  }
}

static int checkRK(const Proto *pt, int r) {
  return r < pt->maxstacksize || (r >= MAXSTACK && r - MAXSTACK < pt->sizek);
}

// Walks the code up to lastpc verifying it; with a register (not NO_REG),
// *setter receives the instruction that last set it before lastpc.
static int symbexec(const Proto *pt, int lastpc, int reg, Instruction *setter) {
  check(precheck(pt));
  int last = pt->sizecode - 1;  // the final return: a neutral instruction
  for (int pc = 0; pc < lastpc; pc++) {
    const Instruction i = pt->code[pc];
    OpCode op = GET_OPCODE(i);
    check(cast(int, op) < NUM_OPCODES);
    int a = GETARG_A(i);
    int b = 0;
    int c = 0;
    checkreg(pt, a);
    switch (getOpMode(op)) {
      case iABC:
        b = GETARG_B(i);
        c = GETARG_C(i);
        if (testOpMode(op, OpModeBreg)) {
          checkreg(pt, b);
        } else if (testOpMode(op, OpModeBrk)) {
          check(checkRK(pt, b));
        }
        if (testOpMode(op, OpModeCrk)) check(checkRK(pt, c));
        break;
      case iABx:
        b = GETARG_Bx(i);
        if (testOpMode(op, OpModeK)) check(b < pt->sizek);
        break;
      case iAsBx:
        b = GETARG_sBx(i);
        break;
    }
    if (testOpMode(op, OpModesetA) && a == reg) last = pc;
    if (testOpMode(op, OpModeT)) {
      check(pc + 2 < pt->sizecode);  // room for the skip
      check(GET_OPCODE(pt->code[pc + 1]) == OP_JMP);
    }
    switch (op) {
      case OP_LOADBOOL:
        check(c == 0 || pc + 2 < pt->sizecode);
        break;
      case OP_LOADNIL:
        if (a <= reg && reg <= b) last = pc;
        break;
      case OP_GETUPVAL:
      case OP_SETUPVAL:
        check(b < pt->nups);
        break;
      case OP_GETGLOBAL:
      case OP_SETGLOBAL:
        check(ttisstring(&pt->k[b]));
        break;
      case OP_SELF:
        checkreg(pt, a + 1);
        if (reg == a + 1) last = pc;
        break;
      case OP_CONCAT:
        check(c < MAXSTACK && b < c);  // c a register, at least two operands
        break;
      case OP_CALL:
      case OP_TAILCALL:
        if (b != 0) checkreg(pt, a + b - 1);
        c--;  // number of results
        if (c == LUA_MULTRET) {
          check(pc + 1 < pt->sizecode && checkopenop(pt, pc));
        } else if (c != 0) {
          checkreg(pt, a + c - 1);
        }
        if (reg >= a) last = pc;  // every register from the base on
        break;
      case OP_RETURN:
        b--;  // number of results
        if (b > 0) checkreg(pt, a + b - 1);
        break;
      case OP_TFORLOOP:
        checkreg(pt, a + c + 5);
        if (reg >= a) last = pc;
        // fall through: its jump
      case OP_FORLOOP:
        checkreg(pt, a + 2);
        // fall through: its jump
      case OP_JMP:
      case OP_TFORPREP: {
        int dest = pc + 1 + b;
        check(0 <= dest && dest < pt->sizecode);
        // follow a forward jump that does not pass lastpc
        if (reg != NO_REG && pc < dest && dest <= lastpc) pc += b;
        break;
      }
      case OP_SETLIST:
      case OP_SETLISTO:
        checkreg(pt, a + (b & (LFIELDS_PER_FLUSH - 1)) + 1);
        break;
      case OP_CLOSURE: {
        check(b < pt->sizep);
        int nup = pt->p[b]->nups;
        check(pc + nup < pt->sizecode);
        for (; nup > 0; nup--) {
          OpCode op1 = GET_OPCODE(pt->code[pc + nup]);
          check(op1 == OP_GETUPVAL || op1 == OP_MOVE);
        }
        break;
      }
      default:
        break;
    }
  }
  if (setter) *setter = pt->code[last];
  return 1;
}

int luaG_checkcode(const Proto *pt) { return symbexec(pt, pt->sizecode, NO_REG, NULL); }

static const char *kname(const Proto *p, int c) {
  if (c >= MAXSTACK && ttisstring(&p->k[c - MAXSTACK])) return svalue(&p->k[c - MAXSTACK]);
  return "?";
}

// Kind and name of the value in register stackpos of ci, when known.
static const char *getobjname(CallInfo *ci, int stackpos, const char **name) {
  if (!isLua(ci)) return NULL;
  Proto *p = toL(ci_func(ci))->p;
  int pc = currentpc(ci);
  *name = luaF_getlocalname(p, stackpos + 1, pc);
  if (*name) return "local";
  Instruction i;
  if (pc < 0 || !symbexec(p, pc, stackpos, &i)) return NULL;
  switch (GET_OPCODE(i)) {
    case OP_GETGLOBAL: {
      int g = GETARG_Bx(i);
      if (!ttisstring(&p->k[g])) return NULL;
      *name = svalue(&p->k[g]);
      return "global";
    }
    case OP_MOVE: {
      int a = GETARG_A(i);
      int b = GETARG_B(i);  // moved from b to a
      if (b < a) return getobjname(ci, b, name);
      break;
    }
    case OP_GETTABLE:
      *name = kname(p, GETARG_C(i));
      return "field";
    case OP_SELF:
      *name = kname(p, GETARG_C(i));
      return "method";
    default:
      break;
  }
  return NULL;
}

static const char *getfuncname(lua_State *L, CallInfo *ci, const char **name) {
  (void)L;
  if ((isLua(ci) && ci->tailcalls > 0) || !isLua(ci - 1)) return NULL;  // caller unknown
  ci--;  // the calling function
  int pc = currentpc(ci);
  if (pc < 0) return NULL;
  Instruction i = toL(ci_func(ci))->p->code[pc];
  if (GET_OPCODE(i) == OP_CALL || GET_OPCODE(i) == OP_TAILCALL)
    return getobjname(ci, GETARG_A(i), name);
  return NULL;
}

// Only for messages: whether o is a slot of ci's frame.
static int isinstack(CallInfo *ci, const TObject *o) {
  for (StkId p = ci->base; p < ci->top; p++) {
    if (o == p) return 1;
  }
  return 0;
}

void luaG_typeerror(lua_State *L, const TObject *o, const char *op) {
  const char *name = NULL;
  int tt = ttype(o);
  const char *t = (tt >= 0 && tt <= LUA_TWSTRING) ? luaT_typenames[tt] : "?";
  const char *kind = isinstack(L->ci, o) ? getobjname(L->ci, cast(int, o - L->base), &name) : NULL;
  if (kind)
    luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
  else
    luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_concaterror(lua_State *L, StkId p1, StkId p2) {
  if (ttisstring(p1)) p1 = p2;  // the first operand is fine: blame the second
  luaG_typeerror(L, p1, "concatenate");
}

void luaG_aritherror(lua_State *L, const TObject *p1, const TObject *p2) {
  TObject temp;
  if (luaV_tonumber(p1, &temp) == NULL) p2 = p1;  // the first operand is wrong
  luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_ordererror(lua_State *L, const TObject *p1, const TObject *p2) {
  const char *t1 = luaT_typenames[ttype(p1)];
  const char *t2 = luaT_typenames[ttype(p2)];
  if (t1[2] == t2[2])
    luaG_runerror(L, "attempt to compare two %s values", t1);
  else
    luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

// Prefixes msg (at the top) with the position of the running script
// function.
static void addinfo(lua_State *L, const char *msg) {
  CallInfo *ci = L->ci;
  if (isLua(ci)) {
    char buff[LUA_IDSIZE];
    int line = luaG_currentline(L, ci);
    luaO_chunkid(buff, getstr(getluaproto(ci)->source), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
  }
}

void luaG_errormsg(lua_State *L) {
  if (L->errfunc != 0) {  // an error handler is set
    StkId errfunc = restorestack(L, L->errfunc);
    if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
    setobjs2s(L->top, L->top - 1);  // the message becomes the argument
    setobjs2s(L->top - 1, errfunc);
    incr_top(L);
    luaD_call(L, L->top - 2, 1);
  }
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State *L, const char *fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char *msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  addinfo(L, msg);
  luaG_errormsg(L);
}
