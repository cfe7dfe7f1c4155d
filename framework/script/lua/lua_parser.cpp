// Parser: recursive descent over the token stream with one look-ahead token,
// driving the code generator to build one prototype per function.
#include "framework/script/lua/lua_parser.h"

#include <math.h>
#include <string.h>

#include "framework/script/lua/lua_codegen.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"

// One open block of the function being compiled.
struct BlockCnt {
  BlockCnt *previous;  // enclosing block
  int breaklist;       // jumps of `break' that leave this loop
  int continuelist;    // jumps of `continue' aimed at this loop
  int nactvar;         // active locals when the block was entered
  lu_byte upval;       // some local of this block is captured by a closure
  lu_byte isbreakable; // the block of a loop
};

namespace {

// Size limits of the language.
const int kMaxWhileCondition = 100;  // instructions of a moved while condition
const int kMaxLoopCount = 100;       // N of `break N' / `continue N'

// Priorities of the infix operators (by BinOpr): an operator continues an
// expression while its left priority exceeds the current limit; its right
// operand is read with the right priority as the limit.
struct Priority {
  lu_byte left;
  lu_byte right;
};
const Priority kPriority[] = {
    {6, 6}, {6, 6},            // + -
    {7, 7}, {7, 7},            // * /
    {8, 8}, {8, 8},            // & |
    {8, 8}, {8, 8},            // << >>
    {10, 9},                   // ^ (right associative)
    {5, 4},                    // .. (right associative)
    {3, 3}, {3, 3},            // ~= ==
    {3, 3}, {3, 3},            // < <=
    {3, 3}, {3, 3},            // > >=
    {2, 2}, {1, 1}             // and or
};
const int kUnaryPriority = 8;

// Targets of a multiple assignment, chained from the last one back.
struct LHS_assign {
  LHS_assign *prev;
  expdesc v;
};

// State of a table constructor.
struct ConsControl {
  expdesc v;     // last list item read
  expdesc *t;    // the table
  int nh;        // record items
  int na;        // list items
  int tostore;   // list items not yet stored
};

void expr(LexState *ls, expdesc *v);
void chunk(LexState *ls);

// ---- tokens ----------------------------------------------------------------

void next(LexState *ls) {
  ls->lastline = ls->linenumber;
  if (ls->lookahead.token != TK_EOS) {
    ls->t = ls->lookahead;
    ls->lookahead.token = TK_EOS;
  } else {
    ls->t.token = luaX_lex(ls, &ls->t.seminfo);
  }
}

void lookahead(LexState *ls) { ls->lookahead.token = luaX_lex(ls, &ls->lookahead.seminfo); }

[[noreturn]] void error_expected(LexState *ls, int token) {
  luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "`%s' expected", luaX_token2str(ls, token)));
}

bool testnext(LexState *ls, int c) {
  if (ls->t.token != c) return false;
  next(ls);
  return true;
}

// Requires token c and consumes it.
void check(LexState *ls, int c) {
  if (ls->t.token != c) error_expected(ls, c);
  next(ls);
}

void check_condition(LexState *ls, bool ok, const char *msg) {
  if (!ok) luaX_syntaxerror(ls, msg);
}

// Requires the token `what' closing `who' opened at line `where'.
void check_match(LexState *ls, int what, int who, int where) {
  if (testnext(ls, what)) return;
  if (where == ls->linenumber) error_expected(ls, what);
  luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "`%s' expected (to close `%s' at line %d)",
                                        luaX_token2str(ls, what), luaX_token2str(ls, who),
                                        where));
}

TString *str_checkname(LexState *ls) {
  check_condition(ls, ls->t.token == TK_NAME, "<name> expected");
  TString *ts = ls->t.seminfo.ts;
  next(ls);
  return ts;
}

void init_exp(expdesc *e, expkind k, int i) {
  e->f = e->t = NO_JUMP;
  e->k = k;
  e->info = i;
}

void codestring(LexState *ls, expdesc *e, TString *s) { init_exp(e, VK, luaK_stringK(ls->fs, s)); }

void codewstring(LexState *ls, expdesc *e, TString *s) {
  init_exp(e, VK, luaK_wstringK(ls->fs, s));
}

void checkname(LexState *ls, expdesc *e) { codestring(ls, e, str_checkname(ls)); }

void enterlevel(LexState *ls) {
  if (++ls->nestlevel > LUA_MAXPARSERLEVEL) luaX_syntaxerror(ls, "too many syntax levels");
}

void leavelevel(LexState *ls) { ls->nestlevel--; }

// ---- variables -----------------------------------------------------------------

int registerlocalvar(LexState *ls, TString *varname) {
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  int oldsize = f->sizelocvars;
  luaM_growvector(ls->L, f->locvars, fs->nlocvars, f->sizelocvars, LocVar, MAX_INT, "");
  for (int i = oldsize; i < f->sizelocvars; ++i) f->locvars[i].varname = NULL;
  f->locvars[fs->nlocvars].varname = varname;
  f->locvars[fs->nlocvars].startpc = 0;
  f->locvars[fs->nlocvars].endpc = 0;
  return fs->nlocvars++;
}

LocVar &getlocvar(FuncState *fs, int i) { return fs->f->locvars[fs->actvar[i]]; }

// Declares the n-th variable of a declaration still being read (active only
// after adjustlocalvars).
void new_localvar(LexState *ls, TString *name, int n) {
  FuncState *fs = ls->fs;
  luaX_checklimit(ls, fs->nactvar + n + 1, MAXVARS, "local variables");
  fs->actvar[fs->nactvar + n] = registerlocalvar(ls, name);
}

void new_localvarstr(LexState *ls, const char *name, int n) {
  new_localvar(ls, luaS_new(ls->L, name), n);
}

void adjustlocalvars(LexState *ls, int nvars) {
  FuncState *fs = ls->fs;
  fs->nactvar += nvars;
  for (; nvars; nvars--) getlocvar(fs, fs->nactvar - nvars).startpc = fs->pc;
}

void removevars(LexState *ls, int tolevel) {
  FuncState *fs = ls->fs;
  while (fs->nactvar > tolevel) getlocvar(fs, --fs->nactvar).endpc = fs->pc;
}

void create_local(LexState *ls, const char *name) {
  new_localvarstr(ls, name, 0);
  adjustlocalvars(ls, 1);
}

int indexupvalue(FuncState *fs, TString *name, expdesc *v) {
  Proto *f = fs->f;
  for (int i = 0; i < f->nups; i++) {
    if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->info) return i;
  }
  luaX_checklimit(fs->ls, f->nups + 1, MAXUPVALUES, "upvalues");
  int oldsize = f->sizeupvalues;
  luaM_growvector(fs->L, f->upvalues, f->nups, f->sizeupvalues, TString *, MAX_INT, "");
  for (int i = oldsize; i < f->sizeupvalues; ++i) f->upvalues[i] = NULL;
  f->upvalues[f->nups] = name;
  fs->upvalues[f->nups] = *v;
  return f->nups++;
}

int searchvar(FuncState *fs, TString *n) {
  for (int i = fs->nactvar - 1; i >= 0; i--) {
    if (n == getlocvar(fs, i).varname) return i;
  }
  return -1;
}

// Marks the block that declares the local at `level' as having a captured
// local, so that leaving it closes upvalues.
void markupval(FuncState *fs, int level) {
  BlockCnt *bl = fs->bl;
  while (bl && bl->nactvar > level) bl = bl->previous;
  if (bl) bl->upval = 1;
}

// Resolves a name in fs and its enclosing functions: a local of fs, an
// upvalue, or a global (base: fs is the function where the name is used).
void singlevaraux(FuncState *fs, TString *n, expdesc *var, int base) {
  if (fs == NULL) {
    init_exp(var, VGLOBAL, NO_REG);
    return;
  }
  int v = searchvar(fs, n);
  if (v >= 0) {
    init_exp(var, VLOCAL, v);
    if (!base) markupval(fs, v);  // captured by an inner function
    return;
  }
  singlevaraux(fs->prev, n, var, 0);
  if (var->k == VGLOBAL) {
    if (base) var->info = luaK_stringK(fs, n);
  } else {
    var->info = indexupvalue(fs, n, var);
    var->k = VUPVAL;
  }
}

void singlevar(LexState *ls, expdesc *var, int base) {
  singlevaraux(ls->fs, str_checkname(ls), var, base);
}

// Matches nexps values (the last one e) to nvars targets: extra results of
// an open call, or nils for missing values.
void adjust_assign(LexState *ls, int nvars, int nexps, expdesc *e) {
  FuncState *fs = ls->fs;
  int extra = nvars - nexps;
  if (e->k == VCALL) {
    extra++;  // the call itself gives one value
    if (extra <= 0) {
      extra = 0;
    } else {
      luaK_reserveregs(fs, extra - 1);
    }
    luaK_setcallreturns(fs, e, extra);
  } else {
    if (e->k != VVOID) luaK_exp2nextreg(fs, e);
    if (extra > 0) {
      int reg = fs->freereg;
      luaK_reserveregs(fs, extra);
      luaK_nil(fs, reg, extra);
    }
  }
}

// ---- blocks and functions --------------------------------------------------------

void enterblock(FuncState *fs, BlockCnt *bl, lu_byte isbreakable) {
  bl->breaklist = NO_JUMP;
  bl->continuelist = NO_JUMP;
  bl->isbreakable = isbreakable;
  bl->nactvar = fs->nactvar;
  bl->upval = 0;
  bl->previous = fs->bl;
  fs->bl = bl;
}

void leaveblock(FuncState *fs) {
  BlockCnt *bl = fs->bl;
  fs->bl = bl->previous;
  removevars(fs->ls, bl->nactvar);
  if (bl->upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  fs->freereg = fs->nactvar;  // free the block's registers
  luaK_patchtohere(fs, bl->breaklist);
}

void open_func(LexState *ls, FuncState *fs) {
  lua_State *L = ls->L;
  Proto *f = luaF_newproto(L);
  fs->f = f;
  fs->prev = ls->fs;
  fs->ls = ls;
  fs->L = L;
  ls->fs = fs;
  fs->pc = 0;
  fs->lasttarget = 0;
  fs->jpc = NO_JUMP;
  fs->freereg = 0;
  fs->nk = 0;
  fs->h = luaH_new(L, 0, 0);
  fs->np = 0;
  fs->nlocvars = 0;
  fs->nactvar = 0;
  fs->bl = NULL;
  f->source = ls->source;
  f->maxstacksize = 2;  // registers 0 and 1 are always valid
}

void close_func(LexState *ls) {
  lua_State *L = ls->L;
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  removevars(ls, 0);
  luaK_codeABC(fs, OP_RETURN, 0, 1, 0);  // final return
  luaM_reallocvector(L, f->code, f->sizecode, fs->pc, Instruction);
  f->sizecode = fs->pc;
  luaM_reallocvector(L, f->lineinfo, f->sizelineinfo, fs->pc, int);
  f->sizelineinfo = fs->pc;
  luaM_reallocvector(L, f->k, f->sizek, fs->nk, TObject);
  f->sizek = fs->nk;
  luaM_reallocvector(L, f->p, f->sizep, fs->np, Proto *);
  f->sizep = fs->np;
  luaM_reallocvector(L, f->locvars, f->sizelocvars, fs->nlocvars, LocVar);
  f->sizelocvars = fs->nlocvars;
  luaM_reallocvector(L, f->upvalues, f->sizeupvalues, f->nups, TString *);
  f->sizeupvalues = f->nups;
  ls->fs = fs->prev;
}

// Emits the CLOSURE of the function just compiled in func, followed by one
// MOVE (a local of this function) or GETUPVAL per upvalue it captures.
void pushclosure(LexState *ls, FuncState *func, expdesc *v) {
  FuncState *fs = ls->fs;
  Proto *f = fs->f;
  int oldsize = f->sizep;
  luaM_growvector(ls->L, f->p, fs->np, f->sizep, Proto *, MAXARG_Bx, "constant table overflow");
  for (int i = oldsize; i < f->sizep; ++i) f->p[i] = NULL;
  f->p[fs->np++] = func->f;
  init_exp(v, VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, fs->np - 1));
  for (int i = 0; i < func->f->nups; i++) {
    OpCode o = (func->upvalues[i].k == VLOCAL) ? OP_MOVE : OP_GETUPVAL;
    luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
  }
}

void code_params(LexState *ls, int nparams, bool dots) {
  FuncState *fs = ls->fs;
  adjustlocalvars(ls, nparams);
  luaX_checklimit(ls, fs->nactvar, MAXPARAMS, "parameters");
  fs->f->numparams = cast(lu_byte, fs->nactvar);
  fs->f->is_vararg = dots ? 1 : 0;
  if (dots) create_local(ls, "arg");  // the extra arguments arrive in this table
  luaK_reserveregs(fs, fs->nactvar);
}

void parlist(LexState *ls) {
  int nparams = 0;
  bool dots = false;
  if (ls->t.token != ')') {
    do {
      switch (ls->t.token) {
        case TK_DOTS:
          dots = true;
          next(ls);
          break;
        case TK_NAME:
          new_localvar(ls, str_checkname(ls), nparams++);
          break;
        default:
          luaX_syntaxerror(ls, "<name> or `...' expected");
      }
    } while (!dots && testnext(ls, ','));
  }
  code_params(ls, nparams, dots);
}

// body -> `(' parlist `)' chunk END
void body(LexState *ls, expdesc *e, bool needself, int line) {
  FuncState new_fs;
  open_func(ls, &new_fs);
  new_fs.f->lineDefined = line;
  check(ls, '(');
  if (needself) create_local(ls, "self");
  parlist(ls);
  check(ls, ')');
  chunk(ls);
  check_match(ls, TK_END, TK_FUNCTION, line);
  close_func(ls);
  pushclosure(ls, &new_fs, e);
}

// ---- expressions ---------------------------------------------------------------

// explist1 -> expr { `,' expr }; all but the last go to the next registers.
int explist1(LexState *ls, expdesc *v) {
  int n = 1;
  expr(ls, v);
  while (testnext(ls, ',')) {
    luaK_exp2nextreg(ls->fs, v);
    expr(ls, v);
    n++;
  }
  return n;
}

void luaY_field(LexState *ls, expdesc *v) {
  FuncState *fs = ls->fs;
  expdesc key;
  luaK_exp2anyreg(fs, v);
  next(ls);  // the dot or colon
  checkname(ls, &key);
  luaK_indexed(fs, v, &key);
}

// index -> `[' expr `]'
void luaY_index(LexState *ls, expdesc *v) {
  next(ls);
  expr(ls, v);
  luaK_exp2val(ls->fs, v);
  check(ls, ']');
}

// A record item: (NAME | `[' exp `]') `=' exp
void recfield(LexState *ls, ConsControl *cc) {
  FuncState *fs = ls->fs;
  int reg = fs->freereg;
  expdesc key, val;
  if (ls->t.token == TK_NAME) {
    luaX_checklimit(ls, cc->nh, MAX_INT, "items in a constructor");
    cc->nh++;
    checkname(ls, &key);
  } else {
    luaY_index(ls, &key);
  }
  check(ls, '=');
  luaK_exp2RK(fs, &key);
  expr(ls, &val);
  luaK_codeABC(fs, OP_SETTABLE, cc->t->info, luaK_exp2RK(fs, &key), luaK_exp2RK(fs, &val));
  fs->freereg = reg;
}

// Puts the pending list item in its register and stores a full group.
void closelistfield(FuncState *fs, ConsControl *cc) {
  if (cc->v.k == VVOID) return;
  luaK_exp2nextreg(fs, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore == LFIELDS_PER_FLUSH) {
    luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
    cc->tostore = 0;
    fs->freereg = cc->t->info + 1;
  }
}

// Stores the last group; an open call or `...' at the end gives all its values.
void lastlistfield(FuncState *fs, ConsControl *cc) {
  if (cc->tostore == 0) return;
  if (cc->v.k == VCALL) {
    luaK_setcallreturns(fs, &cc->v, LUA_MULTRET);
    luaK_codeABx(fs, OP_SETLISTO, cc->t->info, cc->na - 1);
  } else {
    if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
    luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
  }
  fs->freereg = cc->t->info + 1;
}

void listfield(LexState *ls, ConsControl *cc) {
  expr(ls, &cc->v);
  luaX_checklimit(ls, cc->na, MAXARG_Bx, "items in a constructor");
  cc->na++;
  cc->tostore++;
}

// A size hint after `&': a numeral truncated toward zero. A value outside the
// int range counts as INT_MIN, which never raises a count.
int sizehint(LexState *ls) {
  if (ls->t.token != TK_NUMBER) {
    luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "size expected following & (line %d)",
                                          ls->linenumber));
  }
  lua_Number r = ls->t.seminfo.r;
  next(ls);
  lua_Number t = (r < 0) ? ceil(r) : floor(r);
  if (!(t >= cast(lua_Number, INT_MIN) && t <= cast(lua_Number, INT_MAX))) return INT_MIN;
  return cast(int, t);
}

// constructor -> `{' [`&' size [`&' size]] [fields] `}'
void constructor(LexState *ls, expdesc *t) {
  FuncState *fs = ls->fs;
  int line = ls->linenumber;
  int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
  ConsControl cc;
  cc.na = cc.nh = cc.tostore = 0;
  cc.t = t;
  init_exp(t, VRELOCABLE, pc);
  init_exp(&cc.v, VVOID, 0);
  luaK_exp2nextreg(fs, t);  // the table stays at the stack top while it is filled
  check(ls, '{');
  int recordhint = 0;
  int listhint = 0;
  if (testnext(ls, '&')) {
    recordhint = sizehint(ls);
    if (testnext(ls, '&')) listhint = sizehint(ls);
  }
  do {
    testnext(ls, ';');  // an optional `;' before each item
    if (ls->t.token == '}') break;
    closelistfield(fs, &cc);
    switch (ls->t.token) {
      case TK_NAME:
        lookahead(ls);
        if (ls->lookahead.token != '=') {
          listfield(ls, &cc);  // an expression starting with a name
        } else {
          recfield(ls, &cc);
        }
        break;
      case '[':
        recfield(ls, &cc);
        break;
      default:
        listfield(ls, &cc);
        break;
    }
  } while (testnext(ls, ',') || testnext(ls, ';'));
  check_match(ls, '}', '{', line);
  lastlistfield(fs, &cc);
  int listsize = (listhint > cc.na) ? listhint : cc.na;
  int recordsize = (recordhint > cc.nh) ? recordhint : cc.nh;
  SETARG_B(fs->f->code[pc], luaO_int2fb(cast(unsigned int, listsize)));
  SETARG_C(fs->f->code[pc], luaO_log2(cast(unsigned int, recordsize)) + 1);
}

void funcargs(LexState *ls, expdesc *f) {
  FuncState *fs = ls->fs;
  expdesc args;
  int line = ls->linenumber;
  switch (ls->t.token) {
    case '(':
      if (line != ls->lastline) {
        luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
      }
      next(ls);
      if (ls->t.token == ')') {
        args.k = VVOID;
      } else {
        explist1(ls, &args);
        luaK_setcallreturns(fs, &args, LUA_MULTRET);
      }
      check_match(ls, ')', '(', line);
      break;
    case '{':
      constructor(ls, &args);
      break;
    case TK_STRING:
      codestring(ls, &args, ls->t.seminfo.ts);
      next(ls);  // only now: the constant must be added before reading on
      break;
    case TK_WSTRING:
      codewstring(ls, &args, ls->t.seminfo.ts);
      next(ls);
      break;
    default:
      luaX_syntaxerror(ls, "function arguments expected");
  }
  int base = f->info;  // the function's register
  int nparams;
  if (args.k == VCALL) {
    nparams = LUA_MULTRET;  // all results of the last argument
  } else {
    if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
    nparams = fs->freereg - (base + 1);
  }
  init_exp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
  luaK_fixline(fs, line);
  fs->freereg = base + 1;  // the call leaves one result (unless changed later)
}

// prefixexp -> NAME | `(' expr `)'
void prefixexp(LexState *ls, expdesc *v) {
  switch (ls->t.token) {
    case '(': {
      int line = ls->linenumber;
      next(ls);
      expr(ls, v);
      check_match(ls, ')', '(', line);
      luaK_dischargevars(ls->fs, v);
      return;
    }
    case TK_NAME:
      singlevar(ls, v, 1);
      return;
    default:
      luaX_syntaxerror(ls, "unexpected symbol");
  }
}

// primaryexp -> prefixexp { `.' NAME | `[' exp `]' | `:' NAME funcargs | funcargs }
void primaryexp(LexState *ls, expdesc *v) {
  FuncState *fs = ls->fs;
  prefixexp(ls, v);
  for (;;) {
    switch (ls->t.token) {
      case '.':
        luaY_field(ls, v);
        break;
      case '[': {
        expdesc key;
        luaK_exp2anyreg(fs, v);
        luaY_index(ls, &key);
        luaK_indexed(fs, v, &key);
        break;
      }
      case ':': {
        expdesc key;
        next(ls);
        checkname(ls, &key);
        luaK_self(fs, v, &key);
        funcargs(ls, v);
        break;
      }
      case '(':
      case TK_STRING:
      case TK_WSTRING:
      case '{':
        luaK_exp2nextreg(fs, v);
        funcargs(ls, v);
        break;
      default:
        return;
    }
  }
}

void simpleexp(LexState *ls, expdesc *v) {
  switch (ls->t.token) {
    case TK_NUMBER:
      init_exp(v, VK, luaK_numberK(ls->fs, ls->t.seminfo.r));
      break;
    case TK_STRING:
      codestring(ls, v, ls->t.seminfo.ts);
      break;
    case TK_WSTRING:
      codewstring(ls, v, ls->t.seminfo.ts);
      break;
    case TK_NIL:
      init_exp(v, VNIL, 0);
      break;
    case TK_TRUE:
      init_exp(v, VTRUE, 0);
      break;
    case TK_FALSE:
      init_exp(v, VFALSE, 0);
      break;
    case '{':
      constructor(ls, v);
      return;
    case TK_FUNCTION:
      next(ls);
      body(ls, v, false, ls->linenumber);
      return;
    default:
      primaryexp(ls, v);
      return;
  }
  next(ls);
}

UnOpr getunopr(int op) {
  switch (op) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    default: return OPR_NOUNOPR;
  }
}

BinOpr getbinopr(int op) {
  switch (op) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MUL;
    case '/': return OPR_DIV;
    case '&': return OPR_BAND;
    case '|': return OPR_BOR;
    case TK_SHL: return OPR_SHL;
    case TK_SHR: return OPR_SHR;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
  }
}

// subexpr -> (simpleexp | unop subexpr) { binop subexpr }, where each binop
// binds more tightly than limit. Returns the first operator not taken.
BinOpr subexpr(LexState *ls, expdesc *v, int limit) {
  enterlevel(ls);
  UnOpr uop = getunopr(ls->t.token);
  if (uop != OPR_NOUNOPR) {
    next(ls);
    subexpr(ls, v, kUnaryPriority);
    luaK_prefix(ls->fs, uop, v);
  } else {
    simpleexp(ls, v);
  }
  BinOpr op = getbinopr(ls->t.token);
  while (op != OPR_NOBINOPR && kPriority[op].left > limit) {
    expdesc v2;
    next(ls);
    luaK_infix(ls->fs, op, v);
    BinOpr nextop = subexpr(ls, &v2, kPriority[op].right);
    luaK_posfix(ls->fs, op, v, &v2);
    op = nextop;
  }
  leavelevel(ls);
  return op;
}

void expr(LexState *ls, expdesc *v) { subexpr(ls, v, -1); }

// ---- statements ------------------------------------------------------------------

bool block_follow(int token) {
  switch (token) {
    case TK_ELSE:
    case TK_ELSEIF:
    case TK_END:
    case TK_UNTIL:
    case TK_EOS:
      return true;
    default:
      return false;
  }
}

void block(LexState *ls) {
  FuncState *fs = ls->fs;
  BlockCnt bl;
  enterblock(fs, &bl, 0);
  chunk(ls);
  leaveblock(fs);
}

// In a multiple assignment, a local assigned here may be the table or key of
// an earlier indexed target: those targets then use a copy made now.
void check_conflict(LexState *ls, LHS_assign *lh, expdesc *v) {
  FuncState *fs = ls->fs;
  int extra = fs->freereg;
  bool conflict = false;
  for (; lh; lh = lh->prev) {
    if (lh->v.k == VINDEXED) {
      if (lh->v.info == v->info) {
        conflict = true;
        lh->v.info = extra;
      }
      if (lh->v.aux == v->info) {
        conflict = true;
        lh->v.aux = extra;
      }
    }
  }
  if (conflict) {
    luaK_codeABC(fs, OP_MOVE, fs->freereg, v->info, 0);
    luaK_reserveregs(fs, 1);
  }
}

void assignment(LexState *ls, LHS_assign *lh, int nvars) {
  expdesc e;
  check_condition(ls, VLOCAL <= lh->v.k && lh->v.k <= VINDEXED, "syntax error");
  if (testnext(ls, ',')) {
    // More targets than registers can never compile; stop before the
    // recursion gets deep.
    if (nvars >= MAXSTACK) luaX_syntaxerror(ls, "function or expression too complex");
    LHS_assign nv;
    nv.prev = lh;
    primaryexp(ls, &nv.v);
    if (nv.v.k == VLOCAL) check_conflict(ls, lh, &nv.v);
    assignment(ls, &nv, nvars + 1);
  } else {
    check(ls, '=');
    int nexps = explist1(ls, &e);
    if (nexps != nvars) {
      adjust_assign(ls, nvars, nexps, &e);
      if (nexps > nvars) ls->fs->freereg -= nexps - nvars;  // drop the extra values
    } else {
      luaK_setcallreturns(ls->fs, &e, 1);
      luaK_storevar(ls->fs, &lh->v, &e);
      return;
    }
  }
  init_exp(&e, VNONRELOC, ls->fs->freereg - 1);  // the value for this target
  luaK_storevar(ls->fs, &lh->v, &e);
}

// Condition of if/elseif/until: returns the jumps taken when it is false.
int cond(LexState *ls) {
  expdesc v;
  expr(ls, &v);
  if (v.k == VNIL) v.k = VFALSE;  // all false values are the same here
  luaK_goiftrue(ls->fs, &v);
  luaK_patchtohere(ls->fs, v.t);
  return v.f;
}

// The optional loop count after `break' or `continue'.
int loopcount(LexState *ls) {
  if (ls->t.token != TK_NUMBER) return 1;
  lua_Number r = ls->t.seminfo.r;
  next(ls);
  if (floor(r) != r) luaX_syntaxerror(ls, "loop block number must be integer");
  if (r < 1 || r > kMaxLoopCount) luaX_syntaxerror(ls, "loop block number out of range");
  return cast(int, r);
}

// `break [N]' and `continue [N]': leaves N loops (or continues the N-th),
// closing the captured locals of every block left.
void loopjumpstat(LexState *ls, bool isbreak) {
  FuncState *fs = ls->fs;
  next(ls);  // the keyword
  int n = loopcount(ls);
  BlockCnt *bl = fs->bl;
  int upval = 0;
  bool crossesloop = false;
  for (; bl; bl = bl->previous) {
    if (bl->isbreakable) {
      if (--n == 0) break;
      crossesloop = true;
    } else {
      upval |= bl->upval;
    }
  }
  if (!bl) luaX_syntaxerror(ls, isbreak ? "no loop to break" : "no loop to continue");
  // Leaving an inner loop, a closure made in an earlier turn of that loop may
  // capture a local whose capture comes later in the text (so its block is
  // not marked yet): then close whenever locals are left at all.
  if (upval || (crossesloop && fs->nactvar > bl->nactvar)) {
    luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  }
  luaK_concat(fs, isbreak ? &bl->breaklist : &bl->continuelist, luaK_jump(fs));
}

// whilestat -> WHILE cond DO block END. The condition is compiled first, then
// moved behind the body, so that each turn costs one test and one jump.
void whilestat(LexState *ls, int line) {
  Instruction codeexp[kMaxWhileCondition];
  FuncState *fs = ls->fs;
  expdesc v;
  BlockCnt bl;
  next(ls);
  int whileinit = luaK_jump(fs);  // to the condition
  int expinit = luaK_getlabel(fs);
  expr(ls, &v);
  if (v.k == VK) v.k = VTRUE;  // all true constants are the same here
  int lineexp = ls->linenumber;
  luaK_goiffalse(fs, &v);
  luaK_concat(fs, &v.f, fs->jpc);  // what falls out of the condition ends the loop
  fs->jpc = NO_JUMP;
  int sizeexp = fs->pc - expinit;
  if (sizeexp > kMaxWhileCondition) luaX_syntaxerror(ls, "`while' condition too complex");
  for (int i = 0; i < sizeexp; i++) codeexp[i] = fs->f->code[expinit + i];
  fs->pc = expinit;  // take the condition out again
  enterblock(fs, &bl, 1);
  check(ls, TK_DO);
  int blockinit = luaK_getlabel(fs);
  block(ls);
  luaK_patchtohere(fs, whileinit);
  luaK_patchtohere(fs, bl.continuelist);  // `continue' re-tests the condition
  bl.continuelist = NO_JUMP;
  // jumps inside the condition are relative, so only the list heads move
  if (v.t != NO_JUMP) v.t += fs->pc - expinit;
  if (v.f != NO_JUMP) v.f += fs->pc - expinit;
  for (int i = 0; i < sizeexp; i++) luaK_code(fs, codeexp[i], lineexp);
  check_match(ls, TK_END, TK_WHILE, line);
  leaveblock(fs);
  luaK_patchlist(fs, v.t, blockinit);  // true goes back to the body
  luaK_patchtohere(fs, v.f);           // false leaves the loop
}

// repeatstat -> REPEAT block UNTIL cond
void repeatstat(LexState *ls, int line) {
  FuncState *fs = ls->fs;
  int repeat_init = luaK_getlabel(fs);
  BlockCnt bl;
  enterblock(fs, &bl, 1);
  next(ls);
  block(ls);
  check_match(ls, TK_UNTIL, TK_REPEAT, line);
  luaK_patchtohere(fs, bl.continuelist);  // `continue' evaluates the condition
  bl.continuelist = NO_JUMP;
  int flist = cond(ls);
  luaK_patchlist(fs, flist, repeat_init);
  leaveblock(fs);
}

// The value of a `for' control expression in the next register.
int exp1(LexState *ls) {
  expdesc e;
  expr(ls, &e);
  int k = e.k;
  luaK_exp2nextreg(ls->fs, &e);
  return k;
}

// Body of both `for' forms; base is the register of the first control
// variable, nvars the number of control variables.
void forbody(LexState *ls, int base, int line, int nvars, bool isnum) {
  BlockCnt bl;
  FuncState *fs = ls->fs;
  adjustlocalvars(ls, nvars);
  check(ls, TK_DO);
  enterblock(fs, &bl, 1);
  int prep = luaK_getlabel(fs);
  block(ls);
  luaK_patchtohere(fs, prep - 1);        // the jump (or TFORPREP) before the body
  luaK_patchtohere(fs, bl.continuelist); // `continue' takes the next step
  bl.continuelist = NO_JUMP;
  int endfor = isnum ? luaK_codeAsBx(fs, OP_FORLOOP, base, NO_JUMP)
                     : luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars - 3);
  luaK_fixline(fs, line);  // the loop instruction belongs to the `for' line
  luaK_patchlist(fs, isnum ? endfor : luaK_jump(fs), prep);
  leaveblock(fs);
}

// fornum -> NAME = exp1, exp1 [, exp1] DO body
void fornum(LexState *ls, TString *varname, int line) {
  FuncState *fs = ls->fs;
  int base = fs->freereg;
  new_localvar(ls, varname, 0);
  new_localvarstr(ls, "(for limit)", 1);
  new_localvarstr(ls, "(for step)", 2);
  check(ls, '=');
  exp1(ls);  // initial value
  check(ls, ',');
  exp1(ls);  // limit
  if (testnext(ls, ',')) {
    exp1(ls);  // step
  } else {
    luaK_codeABx(fs, OP_LOADK, fs->freereg, luaK_numberK(fs, 1));
    luaK_reserveregs(fs, 1);
  }
  // start one step early: the loop instruction adds the step first
  luaK_codeABC(fs, OP_SUB, fs->freereg - 3, fs->freereg - 3, fs->freereg - 1);
  luaK_jump(fs);
  forbody(ls, base, line, 3, true);
}

// forlist -> NAME {, NAME} IN explist1 DO body
void forlist(LexState *ls, TString *indexname) {
  FuncState *fs = ls->fs;
  expdesc e;
  int nvars = 0;
  int base = fs->freereg;
  new_localvarstr(ls, "(for generator)", nvars++);
  new_localvarstr(ls, "(for state)", nvars++);
  new_localvar(ls, indexname, nvars++);
  while (testnext(ls, ',')) new_localvar(ls, str_checkname(ls), nvars++);
  check(ls, TK_IN);
  int line = ls->linenumber;
  adjust_assign(ls, nvars, explist1(ls, &e), &e);
  luaK_checkstack(fs, 3);  // room to call the generator
  luaK_codeAsBx(fs, OP_TFORPREP, base, NO_JUMP);
  forbody(ls, base, line, nvars, false);
}

void forstat(LexState *ls, int line) {
  FuncState *fs = ls->fs;
  BlockCnt bl;
  enterblock(fs, &bl, 0);  // scope of the control variables
  next(ls);
  TString *varname = str_checkname(ls);
  switch (ls->t.token) {
    case '=':
      fornum(ls, varname, line);
      break;
    case ',':
    case TK_IN:
      forlist(ls, varname);
      break;
    default:
      luaX_syntaxerror(ls, "`=' or `in' expected");
  }
  check_match(ls, TK_END, TK_FOR, line);
  leaveblock(fs);
}

// [IF | ELSEIF] cond THEN block; returns the jumps taken when cond is false.
int test_then_block(LexState *ls) {
  next(ls);
  int flist = cond(ls);
  check(ls, TK_THEN);
  block(ls);
  return flist;
}

void ifstat(LexState *ls, int line) {
  FuncState *fs = ls->fs;
  int escapelist = NO_JUMP;
  int flist = test_then_block(ls);
  while (ls->t.token == TK_ELSEIF) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    flist = test_then_block(ls);
  }
  if (ls->t.token == TK_ELSE) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    next(ls);  // after the patch, so the line information is right
    block(ls);
  } else {
    luaK_concat(fs, &escapelist, flist);
  }
  luaK_patchtohere(fs, escapelist);
  check_match(ls, TK_END, TK_IF, line);
}

void localfunc(LexState *ls) {
  expdesc v, b;
  FuncState *fs = ls->fs;
  new_localvar(ls, str_checkname(ls), 0);
  // The register is taken before the body is compiled, so the function can
  // refer to itself and its temporaries never land in its own slot.
  init_exp(&v, VLOCAL, fs->freereg);
  luaK_reserveregs(fs, 1);
  adjustlocalvars(ls, 1);
  body(ls, &b, false, ls->linenumber);
  luaK_storevar(fs, &v, &b);
}

// localstat -> LOCAL NAME {`,' NAME} [`=' explist1]
void localstat(LexState *ls) {
  int nvars = 0;
  int nexps;
  expdesc e;
  do {
    new_localvar(ls, str_checkname(ls), nvars++);
  } while (testnext(ls, ','));
  if (testnext(ls, '=')) {
    nexps = explist1(ls, &e);
  } else {
    e.k = VVOID;
    nexps = 0;
  }
  adjust_assign(ls, nvars, nexps, &e);
  adjustlocalvars(ls, nvars);
}

// funcname -> NAME {`.' NAME} [`:' NAME]; returns whether it is a method.
bool funcname(LexState *ls, expdesc *v) {
  bool needself = false;
  singlevar(ls, v, 1);
  while (ls->t.token == '.') luaY_field(ls, v);
  if (ls->t.token == ':') {
    needself = true;
    luaY_field(ls, v);
  }
  return needself;
}

void funcstat(LexState *ls, int line) {
  expdesc v, b;
  next(ls);
  bool needself = funcname(ls, &v);
  body(ls, &b, needself, line);
  luaK_storevar(ls->fs, &v, &b);
  luaK_fixline(ls->fs, line);  // the definition belongs to the `function' line
}

void exprstat(LexState *ls) {
  FuncState *fs = ls->fs;
  LHS_assign v;
  primaryexp(ls, &v.v);
  if (v.v.k == VCALL) {
    luaK_setcallreturns(fs, &v.v, 0);  // a call statement keeps no result
  } else {
    v.prev = NULL;
    assignment(ls, &v, 1);
  }
}

void retstat(LexState *ls) {
  FuncState *fs = ls->fs;
  expdesc e;
  int first, nret;
  next(ls);
  if (block_follow(ls->t.token) || ls->t.token == ';') {
    first = nret = 0;
  } else {
    nret = explist1(ls, &e);
    if (e.k == VCALL) {
      luaK_setcallreturns(fs, &e, LUA_MULTRET);
      if (nret == 1) SET_OPCODE(getcode(fs, &e), OP_TAILCALL);  // return f(...)
      first = fs->nactvar;
      nret = LUA_MULTRET;
    } else if (nret == 1) {
      first = luaK_exp2anyreg(fs, &e);
    } else {
      luaK_exp2nextreg(fs, &e);  // the values are consecutive from the first free local
      first = fs->nactvar;
    }
  }
  luaK_codeABC(fs, OP_RETURN, first, nret + 1, 0);
}

// Returns true for the statements that must end their block.
bool statement(LexState *ls) {
  int line = ls->linenumber;
  switch (ls->t.token) {
    case TK_IF:
      ifstat(ls, line);
      return false;
    case TK_WHILE:
      whilestat(ls, line);
      return false;
    case TK_DO:
      next(ls);
      block(ls);
      check_match(ls, TK_END, TK_DO, line);
      return false;
    case TK_FOR:
      forstat(ls, line);
      return false;
    case TK_REPEAT:
      repeatstat(ls, line);
      return false;
    case TK_FUNCTION:
      funcstat(ls, line);
      return false;
    case TK_LOCAL:
      next(ls);
      if (testnext(ls, TK_FUNCTION)) {
        localfunc(ls);
      } else {
        localstat(ls);
      }
      return false;
    case TK_RETURN:
      retstat(ls);
      return true;
    case TK_BREAK:
      loopjumpstat(ls, true);
      return true;
    case TK_CONTINUE:
      loopjumpstat(ls, false);
      return true;
    default:
      exprstat(ls);
      return false;
  }
}

// chunk -> { stat [`;'] }
void chunk(LexState *ls) {
  bool islast = false;
  enterlevel(ls);
  while (!islast && !block_follow(ls->t.token)) {
    islast = statement(ls);
    testnext(ls, ';');
    ls->fs->freereg = ls->fs->nactvar;  // free the statement's registers
  }
  leavelevel(ls);
}

}  // namespace

Proto *luaY_parser(lua_State *L, ZIO *z, Mbuffer *buff) {
  LexState lexstate;
  FuncState funcstate;
  lexstate.buff = buff;
  lexstate.nestlevel = 0;
  luaX_setinput(L, &lexstate, z, luaS_new(L, zname(z)));
  open_func(&lexstate, &funcstate);
  next(&lexstate);
  chunk(&lexstate);
  check_condition(&lexstate, lexstate.t.token == TK_EOS, "<eof> expected");
  close_func(&lexstate);
  return funcstate.f;
}
