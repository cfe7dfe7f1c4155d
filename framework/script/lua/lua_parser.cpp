// Parser: recursive descent over the token stream with one token of
// look-ahead. No syntax tree is built: every construct drives the code
// generator as soon as it is read, and every function body becomes a
// prototype of its own.
//
// Errors leave through luaX_syntaxerror (or the run-time error of a vector
// growth) by the engine's longjmp, and a failed compilation keeps nothing.
// So the helper objects here own nothing and have no destructors: a scope
// that an error jumps over has nothing to undo. Scopes are opened by their
// constructors and closed by an explicit call where the grammar ends them,
// because closing one emits code.
#include "framework/script/lua/lua_parser.h"

#include <math.h>
#include <string.h>

#include "framework/script/lua/lua_codegen.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_table.h"

// One open block of the function being compiled, chained from the
// innermost outward.
struct BlockCnt {
  BlockCnt *previous;   // enclosing block
  int breaklist;        // jumps of `break' leaving this loop
  int continuelist;     // jumps of `continue' aimed at this loop
  int nactvar;          // active locals when the block was entered
  lu_byte upval;        // some local of this block is captured by a closure
  lu_byte isbreakable;  // the block of a loop
};

namespace {

constexpr int kMaxWhileCondition = 100;  // instructions of a moved `while' condition
constexpr int kMaxLoopCount = 100;       // N of `break N' and `continue N'

// Binding strength of the infix operators, by BinOpr. An operator continues
// an expression while its left priority exceeds the current limit; its
// right operand is read with the right priority as the limit (right below
// left: right associative).
struct Priority {
  lu_byte left;
  lu_byte right;
};
constexpr Priority kPriority[] = {
    {6, 6},   // +
    {6, 6},   // -
    {7, 7},   // *
    {7, 7},   // /
    {8, 8},   // &
    {8, 8},   // |
    {8, 8},   // <<
    {8, 8},   // >>
    {10, 9},  // ^
    {5, 4},   // ..
    {3, 3},   // ~=
    {3, 3},   // ==
    {3, 3},   // <
    {3, 3},   // <=
    {3, 3},   // >
    {3, 3},   // >=
    {2, 2},   // and
    {1, 1},   // or
};
static_assert(sizeof(kPriority) / sizeof(kPriority[0]) == static_cast<size_t>(OPR_NOBINOPR),
              "one priority per infix operator");
constexpr int kUnaryPriority = 8;  // operand limit of - and not

// The token of each infix operator.
struct InfixToken {
  int token;
  BinOpr op;
};
constexpr InfixToken kInfixTokens[] = {
    {'+', OPR_ADD},   {'-', OPR_SUB},       {'*', OPR_MUL},    {'/', OPR_DIV},
    {'&', OPR_BAND},  {'|', OPR_BOR},       {TK_SHL, OPR_SHL}, {TK_SHR, OPR_SHR},
    {'^', OPR_POW},   {TK_CONCAT, OPR_CONCAT}, {TK_NE, OPR_NE}, {TK_EQ, OPR_EQ},
    {'<', OPR_LT},    {TK_LE, OPR_LE},      {'>', OPR_GT},     {TK_GE, OPR_GE},
    {TK_AND, OPR_AND}, {TK_OR, OPR_OR},
};

BinOpr infixOperator(int token) {
  for (const InfixToken &entry : kInfixTokens) {
    if (entry.token == token) return entry.op;
  }
  return OPR_NOBINOPR;
}

UnOpr prefixOperator(int token) {
  if (token == TK_NOT) return OPR_NOT;
  if (token == '-') return OPR_MINUS;
  return OPR_NOUNOPR;
}

// Tokens that end a block.
bool endsBlock(int token) {
  return token == TK_ELSE || token == TK_ELSEIF || token == TK_END || token == TK_UNTIL ||
         token == TK_EOS;
}

inline void setExp(expdesc *e, expkind k, int info) {
  e->k = k;
  e->info = info;
  e->t = NO_JUMP;
  e->f = NO_JUMP;
}

// ---- blocks ------------------------------------------------------------------

void enterblock(FuncState *fs, BlockCnt *bl, lu_byte isbreakable) {
  *bl = BlockCnt{fs->bl, NO_JUMP, NO_JUMP, fs->nactvar, 0, isbreakable};
  fs->bl = bl;
}

// Ends the scope of the locals declared from `level' on: their records end
// at the current pc.
void retireLocals(FuncState *fs, int level) {
  while (fs->nactvar > level) {
    fs->nactvar--;
    fs->f->locvars[fs->actvar[fs->nactvar]].endpc = fs->pc;
  }
}

void closeUpvaluesFrom(FuncState *fs, int level) { luaK_codeABC(fs, OP_CLOSE, level, 0, 0); }

void leaveblock(FuncState *fs) {
  BlockCnt *ending = fs->bl;
  fs->bl = ending->previous;
  retireLocals(fs, ending->nactvar);
  if (ending->upval) closeUpvaluesFrom(fs, ending->nactvar);
  fs->freereg = fs->nactvar;  // the block's temporaries and locals are free again
  luaK_patchtohere(fs, ending->breaklist);
}

// An open block: entered when made, left by leave().
class BlockScope {
 public:
  BlockScope(FuncState *fs, bool loop) : fs_(fs) { enterblock(fs, &cnt_, loop ? 1 : 0); }
  BlockCnt &cnt() { return cnt_; }
  // Lands the `continue' jumps aimed at this loop on the current position.
  void continueHere() {
    luaK_patchtohere(fs_, cnt_.continuelist);
    cnt_.continuelist = NO_JUMP;
  }
  void leave() { leaveblock(fs_); }

 private:
  FuncState *fs_;
  BlockCnt cnt_;
};

// Registers in use at a point of a statement; release() frees every
// register taken after it.
class RegisterMark {
 public:
  explicit RegisterMark(FuncState *fs) : fs_(fs), level_(fs->freereg) {}
  int level() const { return level_; }
  void release() { fs_->freereg = level_; }

 private:
  FuncState *fs_;
  int level_;
};

// ---- the parser --------------------------------------------------------------

// Targets of a multiple assignment, chained from the last one back.
struct AssignTarget {
  AssignTarget *prev;
  expdesc v;
};

// A table constructor being read.
struct ConsControl {
  expdesc v;    // last list item, not yet stored (VVOID: none)
  expdesc *t;   // the table
  int nh;       // record items
  int na;       // list items
  int tostore;  // list items waiting for a SETLIST
};

class Parser {
 public:
  explicit Parser(LexState *ls) : ls(ls) {}

  Proto *mainFunction();

 private:
  LexState *ls;

  FuncState *fs() const { return ls->fs; }
  int token() const { return ls->t.token; }

  // tokens
  void next();
  void peek();
  bool accept(int c);
  void expect(int c);
  [[noreturn]] void expected(int c);
  void expectClosing(int what, int who, int where);
  void require(bool ok, const char *msg) {
    if (!ok) luaX_syntaxerror(ls, msg);
  }
  TString *expectName();
  void nameConstant(expdesc *e);
  void codestring(expdesc *e, TString *s) { setExp(e, VK, luaK_stringK(fs(), s)); }
  void codewstring(expdesc *e, TString *s) { setExp(e, VK, luaK_wstringK(fs(), s)); }
  void enterNesting();
  void leaveNesting() { ls->nestlevel--; }

  // variables
  int addLocalRecord(TString *name);
  void declareLocal(TString *name, int n);
  void declareLocal(const char *name, int n) { declareLocal(luaS_new(ls->L, name), n); }
  void activateLocals(int n);
  void declareActive(const char *name);
  void variable(expdesc *var, bool here);
  void matchValues(int nvars, int nexps, expdesc *last);

  // functions
  void openFunction(FuncState *fs);
  void closeFunction();
  void emitClosure(FuncState *child, expdesc *v);
  void parlist();
  void body(expdesc *e, bool needself, int line);

  // expressions
  int exprList(expdesc *v);
  void fieldAccess(expdesc *v);
  void bracketKey(expdesc *v);
  void recordItem(ConsControl *cc);
  void flushListItem(ConsControl *cc);
  void storeListTail(ConsControl *cc);
  void listItem(ConsControl *cc);
  int sizehint();
  void constructor(expdesc *t);
  void funcargs(expdesc *f);
  void prefixexp(expdesc *v);
  void primaryexp(expdesc *v);
  void simpleexp(expdesc *v);
  BinOpr subexpr(expdesc *v, int limit);
  void expr(expdesc *v) { subexpr(v, -1); }

  // statements
  void chunk();
  bool statement();
  void block();
  void copyReusedLocal(AssignTarget *targets, const expdesc *v);
  void assignment(AssignTarget *targets, int nvars);
  int condition();
  int loopcount();
  BlockCnt *jumpTarget(int count, const char *none, bool *mustClose);
  void breakstat();
  void continuestat();
  void whilestat(int line);
  void repeatstat(int line);
  int forControl();
  void forbody(int base, int line, int nvars, bool isnum);
  void fornum(TString *varname, int line);
  void forlist(TString *indexname);
  void forstat(int line);
  int thenBlock();
  void ifstat(int line);
  void localfunc();
  void localstat();
  bool funcname(expdesc *v);
  void funcstat(int line);
  void exprstat();
  void retstat();
};

// ---- tokens ------------------------------------------------------------------

void Parser::next() {
  ls->lastline = ls->linenumber;
  Token &ahead = ls->lookahead;
  if (ahead.token == TK_EOS) {
    ls->t.token = luaX_lex(ls, &ls->t.seminfo);
    return;
  }
  ls->t = ahead;
  ahead.token = TK_EOS;  // taken
}

// Reads the token after the current one into the look-ahead slot.
void Parser::peek() { ls->lookahead.token = luaX_lex(ls, &ls->lookahead.seminfo); }

bool Parser::accept(int c) {
  if (token() == c) {
    next();
    return true;
  }
  return false;
}

void Parser::expected(int c) {
  luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "`%s' expected", luaX_token2str(ls, c)));
}

void Parser::expect(int c) {
  if (!accept(c)) expected(c);
}

// The token `what' closing `who' opened at line `where'; the message names
// the opening line when it lies elsewhere.
void Parser::expectClosing(int what, int who, int where) {
  if (accept(what)) return;
  if (where == ls->linenumber) expected(what);
  const char *msg = luaO_pushfstring(ls->L, "`%s' expected (to close `%s' at line %d)",
                                     luaX_token2str(ls, what), luaX_token2str(ls, who), where);
  luaX_syntaxerror(ls, msg);
}

TString *Parser::expectName() {
  require(token() == TK_NAME, "<name> expected");
  TString *name = ls->t.seminfo.ts;
  next();
  return name;
}

void Parser::nameConstant(expdesc *e) { codestring(e, expectName()); }

void Parser::enterNesting() {
  ls->nestlevel++;
  if (ls->nestlevel > LUA_MAXPARSERLEVEL) luaX_syntaxerror(ls, "too many syntax levels");
}

// ---- variables ---------------------------------------------------------------

// A new local-variable record of the prototype; its pcs are set when the
// variable becomes active and when its scope ends.
int Parser::addLocalRecord(TString *name) {
  FuncState *f = fs();
  Proto *p = f->f;
  const int oldSize = growProtoVector(ls->L, p->locvars, f->nlocvars, p->sizelocvars, MAX_INT, "");
  for (LocVar *rec = p->locvars + oldSize; rec < p->locvars + p->sizelocvars; ++rec) {
    rec->varname = nullptr;  // the collector may walk the vector
  }
  p->locvars[f->nlocvars] = LocVar{name, 0, 0};
  return f->nlocvars++;
}

// The n-th name of a declaration being read; it becomes visible with
// activateLocals, after the declaration's values.
void Parser::declareLocal(TString *name, int n) {
  FuncState *f = fs();
  luaX_checklimit(ls, f->nactvar + n + 1, MAXVARS, "local variables");
  f->actvar[f->nactvar + n] = addLocalRecord(name);
}

void Parser::activateLocals(int n) {
  FuncState *f = fs();
  const int first = f->nactvar;
  f->nactvar += n;
  for (int i = first; i < f->nactvar; ++i) f->f->locvars[f->actvar[i]].startpc = f->pc;
}

void Parser::declareActive(const char *name) {
  declareLocal(name, 0);
  activateLocals(1);
}

// Active local of fs named `name', innermost first; -1 when there is none.
int findLocal(FuncState *fs, TString *name) {
  for (int i = fs->nactvar - 1; i >= 0; i--) {
    if (fs->f->locvars[fs->actvar[i]].varname == name) return i;
  }
  return -1;
}

// Upvalue of fs for the variable v of the enclosing function (a local or an
// upvalue there), added when fs does not have it yet.
int upvalueIndex(FuncState *fs, TString *name, const expdesc *v) {
  Proto *p = fs->f;
  for (int i = 0; i < p->nups; i++) {
    const expdesc &known = fs->upvalues[i];
    if (known.k == v->k && known.info == v->info) return i;
  }
  luaX_checklimit(fs->ls, p->nups + 1, MAXUPVALUES, "upvalues");
  const int oldSize = growProtoVector(fs->L, p->upvalues, p->nups, p->sizeupvalues, MAX_INT, "");
  for (int i = oldSize; i < p->sizeupvalues; i++) p->upvalues[i] = nullptr;
  p->upvalues[p->nups] = name;
  fs->upvalues[p->nups] = *v;
  return p->nups++;
}

// A local at `level' is captured by a nested function: the block declaring
// it must close upvalues when it ends.
void markCaptured(FuncState *fs, int level) {
  BlockCnt *bl = fs->bl;
  while (bl != nullptr && bl->nactvar > level) bl = bl->previous;
  if (bl != nullptr) bl->upval = 1;
}

// Resolves a name as seen from fs: a local of fs, an upvalue (a variable of
// an enclosing function) or a global. `here' is true for the function that
// uses the name; only there does a global get its name constant.
void resolveName(FuncState *fs, TString *name, expdesc *var, bool here) {
  if (fs == nullptr) {
    setExp(var, VGLOBAL, NO_REG);
    return;
  }
  const int local = findLocal(fs, name);
  if (local >= 0) {
    setExp(var, VLOCAL, local);
    if (!here) markCaptured(fs, local);
    return;
  }
  resolveName(fs->prev, name, var, false);
  if (var->k == VGLOBAL) {
    if (here) var->info = luaK_stringK(fs, name);
    return;
  }
  var->info = upvalueIndex(fs, name, var);
  var->k = VUPVAL;
}

void Parser::variable(expdesc *var, bool here) { resolveName(fs(), expectName(), var, here); }

// Matches nexps values (the last one, `last', still open) to nvars targets:
// an open call supplies as many results as are missing, otherwise missing
// values are nils. Surplus values stay in registers for the caller to drop.
void Parser::matchValues(int nvars, int nexps, expdesc *last) {
  FuncState *f = fs();
  const int missing = nvars - nexps;
  if (last->k == VCALL) {
    const int results = missing >= 0 ? missing + 1 : 0;
    if (results > 0) luaK_reserveregs(f, results - 1);
    luaK_setcallreturns(f, last, results);
    return;
  }
  if (last->k != VVOID) luaK_exp2nextreg(f, last);
  if (missing > 0) {
    const int first = f->freereg;
    luaK_reserveregs(f, missing);
    luaK_nil(f, first, missing);
  }
}

// ---- functions ---------------------------------------------------------------

void Parser::openFunction(FuncState *f) {
  lua_State *L = ls->L;
  *f = FuncState();
  f->prev = ls->fs;
  f->ls = ls;
  f->L = L;
  f->jpc = NO_JUMP;
  f->hintlist = NO_JUMP;
  f->f = luaF_newproto(L);
  f->f->source = ls->source;
  f->f->maxstacksize = 2;  // registers 0 and 1 always exist
  f->h = luaH_new(L, 0, 0);
  ls->fs = f;
}

// Gives a vector of the finished prototype exactly `used' entries.
template <typename T>
void fitVector(lua_State *L, T *&v, int &size, int used) {
  v = static_cast<T *>(luaM_realloc(L, v, static_cast<lu_mem>(size) * sizeof(T),
                                    static_cast<lu_mem>(used) * sizeof(T)));
  size = used;
}

void Parser::closeFunction() {
  lua_State *L = ls->L;
  FuncState *f = fs();
  Proto *p = f->f;
  retireLocals(f, 0);
  luaK_codeABC(f, OP_RETURN, 0, 1, 0);  // falling off the end returns nothing
  fitVector(L, p->code, p->sizecode, f->pc);
  fitVector(L, p->lineinfo, p->sizelineinfo, f->pc);
  fitVector(L, p->k, p->sizek, f->nk);
  fitVector(L, p->p, p->sizep, f->np);
  fitVector(L, p->locvars, p->sizelocvars, f->nlocvars);
  fitVector(L, p->upvalues, p->sizeupvalues, p->nups);
  ls->fs = f->prev;
}

// The CLOSURE of the function just compiled in child, followed by one
// pseudo-instruction per upvalue it captures: MOVE for a local of this
// function, GETUPVAL for an upvalue of it.
void Parser::emitClosure(FuncState *child, expdesc *v) {
  FuncState *f = fs();
  Proto *p = f->f;
  const int oldSize =
      growProtoVector(ls->L, p->p, f->np, p->sizep, MAXARG_Bx, "constant table overflow");
  for (int i = oldSize; i < p->sizep; i++) p->p[i] = nullptr;
  p->p[f->np] = child->f;
  f->np++;
  setExp(v, VRELOCABLE, luaK_codeABx(f, OP_CLOSURE, 0, f->np - 1));
  for (int i = 0; i < child->f->nups; i++) {
    const expdesc &captured = child->upvalues[i];
    const OpCode op = captured.k == VLOCAL ? OP_MOVE : OP_GETUPVAL;
    luaK_codeABC(f, op, 0, captured.info, 0);
  }
}

// The parameter names up to `)', the last of them possibly `...'.
void Parser::parlist() {
  FuncState *f = fs();
  int named = 0;
  bool vararg = false;
  if (token() != ')') {
    do {
      if (token() == TK_NAME) {
        declareLocal(expectName(), named++);
      } else if (token() == TK_DOTS) {
        vararg = true;
        next();
      } else {
        luaX_syntaxerror(ls, "<name> or `...' expected");
      }
    } while (!vararg && accept(','));
  }
  activateLocals(named);
  luaX_checklimit(ls, f->nactvar, MAXPARAMS, "parameters");
  f->f->numparams = static_cast<lu_byte>(f->nactvar);
  f->f->is_vararg = vararg ? 1 : 0;
  if (vararg) declareActive("arg");  // the extra arguments arrive in this table
  luaK_reserveregs(f, f->nactvar);
}

// A function's parameters and statements, from `(' to its `end', compiled
// into a prototype of its own; e receives the closure.
void Parser::body(expdesc *e, bool needself, int line) {
  FuncState child;
  openFunction(&child);
  child.f->lineDefined = line;
  expect('(');
  if (needself) declareActive("self");
  parlist();
  expect(')');
  chunk();
  expectClosing(TK_END, TK_FUNCTION, line);
  closeFunction();
  emitClosure(&child, e);
}

// ---- expressions -------------------------------------------------------------

// One or more comma-separated expressions: every value but the last goes
// to the next register; the last one is left open in v. Returns the count.
int Parser::exprList(expdesc *v) {
  int count = 1;
  expr(v);
  while (accept(',')) {
    luaK_exp2nextreg(fs(), v);
    expr(v);
    count++;
  }
  return count;
}

// `.name' or `:name' after v: v becomes the indexed variable.
void Parser::fieldAccess(expdesc *v) {
  expdesc key;
  luaK_exp2anyreg(fs(), v);
  next();
  nameConstant(&key);
  luaK_indexed(fs(), v, &key);
}

// The key of `[key]'.
void Parser::bracketKey(expdesc *v) {
  next();
  expr(v);
  luaK_exp2val(fs(), v);
  expect(']');
}

// A record item `name = value' or `[key] = value', stored at once.
void Parser::recordItem(ConsControl *cc) {
  FuncState *f = fs();
  RegisterMark mark(f);
  expdesc key, value;
  if (token() != TK_NAME) {
    bracketKey(&key);
  } else {
    luaX_checklimit(ls, cc->nh, MAX_INT, "items in a constructor");
    cc->nh++;
    nameConstant(&key);
  }
  expect('=');
  const int keyOperand = luaK_exp2RK(f, &key);
  expr(&value);
  const int valueOperand = luaK_exp2RK(f, &value);
  luaK_codeABC(f, OP_SETTABLE, cc->t->info, keyOperand, valueOperand);
  mark.release();
}

// Settles the pending list item in its register; a full group is stored.
void Parser::flushListItem(ConsControl *cc) {
  if (cc->v.k == VVOID) return;
  FuncState *f = fs();
  luaK_exp2nextreg(f, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore != LFIELDS_PER_FLUSH) return;
  luaK_codeABx(f, OP_SETLIST, cc->t->info, cc->na - 1);
  cc->tostore = 0;
  f->freereg = cc->t->info + 1;  // only the table stays
}

// Stores the last group; an open call or `...' at the end gives all its
// values (SETLISTO).
void Parser::storeListTail(ConsControl *cc) {
  if (cc->tostore == 0) return;
  FuncState *f = fs();
  OpCode store = OP_SETLIST;
  if (cc->v.k == VCALL) {
    luaK_setcallreturns(f, &cc->v, LUA_MULTRET);
    store = OP_SETLISTO;
  } else if (cc->v.k != VVOID) {
    luaK_exp2nextreg(f, &cc->v);
  }
  luaK_codeABx(f, store, cc->t->info, cc->na - 1);
  f->freereg = cc->t->info + 1;
}

void Parser::listItem(ConsControl *cc) {
  expr(&cc->v);
  luaX_checklimit(ls, cc->na, MAXARG_Bx, "items in a constructor");
  cc->na++;
  cc->tostore++;
}

// A size hint after `&': a numeral truncated toward zero. A value outside
// the int range counts as INT_MIN, which never raises a count.
int Parser::sizehint() {
  if (token() != TK_NUMBER) {
    const char *msg =
        luaO_pushfstring(ls->L, "size expected following & (line %d)", ls->linenumber);
    luaX_syntaxerror(ls, msg);
  }
  const lua_Number written = ls->t.seminfo.r;
  next();
  const lua_Number whole = written < 0 ? ceil(written) : floor(written);
  const bool fits = whole >= static_cast<lua_Number>(INT_MIN) &&
                    whole <= static_cast<lua_Number>(INT_MAX);
  return fits ? static_cast<int>(whole) : INT_MIN;
}

// A table constructor, with the optional size hints `&records &items' after `{'.
void Parser::constructor(expdesc *t) {
  FuncState *f = fs();
  const int line = ls->linenumber;
  const int newtable = luaK_codeABC(f, OP_NEWTABLE, 0, 0, 0);  // sizes come at the end
  ConsControl cc;
  cc.t = t;
  cc.nh = 0;
  cc.na = 0;
  cc.tostore = 0;
  setExp(t, VRELOCABLE, newtable);
  setExp(&cc.v, VVOID, 0);
  luaK_exp2nextreg(f, t);  // the table stays on top while it is filled
  expect('{');
  int recordHint = 0;
  int listHint = 0;
  if (accept('&')) {
    recordHint = sizehint();
    if (accept('&')) listHint = sizehint();
  }
  do {
    accept(';');  // an optional `;' before each item
    if (token() == '}') break;
    flushListItem(&cc);
    bool record = token() == '[';
    if (token() == TK_NAME) {  // `name =' starts a record item, a name alone an expression
      peek();
      record = ls->lookahead.token == '=';
    }
    if (record) {
      recordItem(&cc);
    } else {
      listItem(&cc);
    }
  } while (accept(',') || accept(';'));
  expectClosing('}', '{', line);
  storeListTail(&cc);
  const int listSize = listHint > cc.na ? listHint : cc.na;
  const int recordSize = recordHint > cc.nh ? recordHint : cc.nh;
  Instruction &sizes = f->f->code[newtable];
  SETARG_B(sizes, luaO_int2fb(static_cast<unsigned int>(listSize)));
  SETARG_C(sizes, luaO_log2(static_cast<unsigned int>(recordSize)) + 1);
}

// The arguments of a call of f: a list in parentheses, a constructor, or
// one string or wide string literal.
void Parser::funcargs(expdesc *f) {
  FuncState *func = fs();
  const int line = ls->linenumber;
  expdesc args;
  switch (token()) {
    case '(':
      if (line != ls->lastline) {
        luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
      }
      next();
      if (token() == ')') {
        args.k = VVOID;
      } else {
        exprList(&args);
        luaK_setcallreturns(func, &args, LUA_MULTRET);
      }
      expectClosing(')', '(', line);
      break;
    case '{':
      constructor(&args);
      break;
    case TK_STRING:
    case TK_WSTRING:
      // the constant goes in before the next token is read
      if (token() == TK_STRING) {
        codestring(&args, ls->t.seminfo.ts);
      } else {
        codewstring(&args, ls->t.seminfo.ts);
      }
      next();
      break;
    default:
      luaX_syntaxerror(ls, "function arguments expected");
  }
  const int callee = f->info;
  int argCount = LUA_MULTRET;  // an open last argument passes all its values
  if (args.k != VCALL) {
    if (args.k != VVOID) luaK_exp2nextreg(func, &args);
    argCount = func->freereg - (callee + 1);
  }
  setExp(f, VCALL, luaK_codeABC(func, OP_CALL, callee, argCount + 1, 2));
  luaK_fixline(func, line);
  func->freereg = callee + 1;  // one result, unless the caller asks for others
}

// A name, or an expression in parentheses.
void Parser::prefixexp(expdesc *v) {
  if (token() == TK_NAME) {
    variable(v, true);
    return;
  }
  if (token() != '(') luaX_syntaxerror(ls, "unexpected symbol");
  const int line = ls->linenumber;
  next();
  expr(v);
  expectClosing(')', '(', line);
  luaK_dischargevars(fs(), v);  // parentheses make a value of a variable or call
}

// A name or parenthesised expression followed by any chain of fields,
// keys, method calls and calls.
void Parser::primaryexp(expdesc *v) {
  FuncState *f = fs();
  prefixexp(v);
  for (;;) {
    expdesc key;
    switch (token()) {
      case '.':
        fieldAccess(v);
        break;
      case '[':
        luaK_exp2anyreg(f, v);
        bracketKey(&key);
        luaK_indexed(f, v, &key);
        break;
      case ':':
        next();
        nameConstant(&key);
        luaK_self(f, v, &key);
        funcargs(v);
        break;
      case '(':
      case '{':
      case TK_STRING:
      case TK_WSTRING:
        luaK_exp2nextreg(f, v);
        funcargs(v);
        break;
      default:
        return;
    }
  }
}

// An operand: a literal, a constructor, a function, or a primary expression.
void Parser::simpleexp(expdesc *v) {
  switch (token()) {
    case TK_NUMBER:
      setExp(v, VK, luaK_numberK(fs(), ls->t.seminfo.r));
      break;
    case TK_STRING:
      codestring(v, ls->t.seminfo.ts);
      break;
    case TK_WSTRING:
      codewstring(v, ls->t.seminfo.ts);
      break;
    case TK_NIL:
      setExp(v, VNIL, 0);
      break;
    case TK_TRUE:
      setExp(v, VTRUE, 0);
      break;
    case TK_FALSE:
      setExp(v, VFALSE, 0);
      break;
    case '{':
      constructor(v);
      return;
    case TK_FUNCTION:
      next();
      body(v, false, ls->linenumber);
      return;
    default:
      primaryexp(v);
      return;
  }
  next();  // the single-token values
}

// An operand with its prefix operators, then every infix operator that
// binds more tightly than limit with its right-hand side. Returns the first
// operator not taken.
BinOpr Parser::subexpr(expdesc *v, int limit) {
  enterNesting();
  const UnOpr prefix = prefixOperator(token());
  if (prefix == OPR_NOUNOPR) {
    simpleexp(v);
  } else {
    next();
    subexpr(v, kUnaryPriority);
    luaK_prefix(fs(), prefix, v);
  }
  BinOpr op = infixOperator(token());
  while (op != OPR_NOBINOPR && kPriority[op].left > limit) {
    expdesc right;
    next();
    luaK_infix(fs(), op, v);
    const BinOpr following = subexpr(&right, kPriority[op].right);
    luaK_posfix(fs(), op, v, &right);
    op = following;
  }
  leaveNesting();
  return op;
}

// ---- statements --------------------------------------------------------------

void Parser::block() {
  BlockScope scope(fs(), false);
  chunk();
  scope.leave();
}

// In `a, b, ... = ...' an earlier target may index with a local that a
// later target assigns (`t[i], i = 1, 2'). All values are computed before
// any is stored, so such targets use a copy of the local made now.
void Parser::copyReusedLocal(AssignTarget *targets, const expdesc *v) {
  FuncState *f = fs();
  const int copy = f->freereg;
  bool conflict = false;
  for (AssignTarget *t = targets; t != nullptr; t = t->prev) {
    if (t->v.k != VINDEXED) continue;
    if (t->v.info == v->info) {
      t->v.info = copy;
      conflict = true;
    }
    if (t->v.aux == v->info) {
      t->v.aux = copy;
      conflict = true;
    }
  }
  if (conflict) {
    luaK_codeABC(f, OP_MOVE, copy, v->info, 0);
    luaK_reserveregs(f, 1);
  }
}

// The rest of `t1, t2, ... = values' after the target just read. Each
// level stores one value, the last target first.
void Parser::assignment(AssignTarget *targets, int nvars) {
  require(VLOCAL <= targets->v.k && targets->v.k <= VINDEXED, "syntax error");
  FuncState *f = fs();
  expdesc value;
  if (accept(',')) {
    // more targets than registers can never compile: stop before the
    // recursion gets deep
    if (nvars >= MAXSTACK) luaX_syntaxerror(ls, "function or expression too complex");
    AssignTarget further;
    further.prev = targets;
    primaryexp(&further.v);
    if (further.v.k == VLOCAL) copyReusedLocal(targets, &further.v);
    assignment(&further, nvars + 1);
  } else {
    expect('=');
    const int nexps = exprList(&value);
    if (nexps == nvars) {  // the last value goes straight to the last target
      luaK_setcallreturns(f, &value, 1);
      luaK_storevar(f, &targets->v, &value);
      return;
    }
    matchValues(nvars, nexps, &value);
    if (nexps > nvars) f->freereg -= nexps - nvars;  // drop the surplus
  }
  setExp(&value, VNONRELOC, f->freereg - 1);  // this target's value is on top
  luaK_storevar(f, &targets->v, &value);
}

// Condition of if, elseif and until; returns the jumps taken when it is
// false.
int Parser::condition() {
  expdesc v;
  expr(&v);
  if (v.k == VNIL) v.k = VFALSE;  // every false value tests the same
  luaK_goiftrue(fs(), &v);
  luaK_patchtohere(fs(), v.t);
  return v.f;
}

// The optional loop count after `break' or `continue'.
int Parser::loopcount() {
  if (token() != TK_NUMBER) return 1;
  const lua_Number n = ls->t.seminfo.r;
  next();
  if (floor(n) != n) luaX_syntaxerror(ls, "loop block number must be integer");
  if (n < 1 || n > kMaxLoopCount) luaX_syntaxerror(ls, "loop block number out of range");
  return static_cast<int>(n);
}

// The loop block that `break N' or `continue N' is aimed at (N = count),
// or the syntax error `none'. *mustClose tells whether captured locals of
// the blocks left must be closed before the jump.
BlockCnt *Parser::jumpTarget(int count, const char *none, bool *mustClose) {
  bool captured = false;
  bool leavesLoop = false;
  BlockCnt *bl = fs()->bl;
  for (; bl != nullptr; bl = bl->previous) {
    if (!bl->isbreakable) {
      captured = captured || bl->upval;
    } else if (--count == 0) {
      break;
    } else {
      leavesLoop = true;
    }
  }
  if (bl == nullptr) luaX_syntaxerror(ls, none);
  // Leaving an inner loop, a closure made in an earlier turn of that loop
  // may capture a local whose capture comes later in the text (its block is
  // not marked yet): then close whenever locals are left at all.
  *mustClose = captured || (leavesLoop && fs()->nactvar > bl->nactvar);
  return bl;
}

// `break' with an optional loop count.
void Parser::breakstat() {
  next();
  bool mustClose;
  BlockCnt *loop = jumpTarget(loopcount(), "no loop to break", &mustClose);
  if (mustClose) closeUpvaluesFrom(fs(), loop->nactvar);
  luaK_concat(fs(), &loop->breaklist, luaK_jump(fs()));
}

// `continue' with an optional loop count.
void Parser::continuestat() {
  next();
  bool mustClose;
  BlockCnt *loop = jumpTarget(loopcount(), "no loop to continue", &mustClose);
  if (mustClose) closeUpvaluesFrom(fs(), loop->nactvar);
  luaK_concat(fs(), &loop->continuelist, luaK_jump(fs()));
}

// `while condition do body end'. The condition is compiled first,
// then taken out and emitted again behind the body, so that a turn costs
// one test and one jump.
void Parser::whilestat(int line) {
  FuncState *f = fs();
  Instruction moved[kMaxWhileCondition];
  expdesc v;
  next();
  const int toCondition = luaK_jump(f);
  const int conditionStart = luaK_getlabel(f);
  expr(&v);
  if (v.k == VK) v.k = VTRUE;  // every true constant tests the same
  const int conditionLine = ls->linenumber;
  luaK_goiffalse(f, &v);
  luaK_concat(f, &v.f, f->jpc);  // what falls out of the condition ends the loop
  f->jpc = NO_JUMP;
  const int conditionSize = f->pc - conditionStart;
  if (conditionSize > kMaxWhileCondition) luaX_syntaxerror(ls, "`while' condition too complex");
  memcpy(moved, f->f->code + conditionStart, sizeof(Instruction) * conditionSize);
  f->pc = conditionStart;
  f->hintlist = NO_JUMP;  // the jumps it may name are taken out
  BlockScope loop(f, true);
  expect(TK_DO);
  const int bodyStart = luaK_getlabel(f);
  block();
  luaK_patchtohere(f, toCondition);
  loop.continueHere();  // `continue' tests the condition again
  // jumps inside the condition are relative: only the list heads move
  const int shift = f->pc - conditionStart;
  if (v.t != NO_JUMP) v.t += shift;
  if (v.f != NO_JUMP) v.f += shift;
  for (int i = 0; i < conditionSize; i++) luaK_code(f, moved[i], conditionLine);
  expectClosing(TK_END, TK_WHILE, line);
  loop.leave();
  luaK_patchlist(f, v.t, bodyStart);  // true: another turn
  luaK_patchtohere(f, v.f);           // false: out
}

// `repeat body until condition'; the condition sees the body's locals.
void Parser::repeatstat(int line) {
  FuncState *f = fs();
  const int top = luaK_getlabel(f);
  BlockScope loop(f, true);
  next();
  block();
  expectClosing(TK_UNTIL, TK_REPEAT, line);
  loop.continueHere();  // `continue' evaluates the condition
  luaK_patchlist(f, condition(), top);
  loop.leave();
}

// A `for' control expression, in the next register.
int Parser::forControl() {
  expdesc e;
  expr(&e);
  const int kind = e.k;
  luaK_exp2nextreg(fs(), &e);
  return kind;
}

// The body of both `for' forms. base is the register of the first control
// variable; the control variables are one set for the whole loop (they
// live in the `for' statement's own block), while the body is a block of
// its own whose locals are new in every turn.
void Parser::forbody(int base, int line, int nvars, bool isnum) {
  FuncState *f = fs();
  activateLocals(nvars);
  expect(TK_DO);
  BlockScope loop(f, true);
  const int bodyStart = luaK_getlabel(f);
  block();
  luaK_patchtohere(f, bodyStart - 1);  // the jump (or TFORPREP) in front of the body
  loop.continueHere();                 // `continue' takes the next step
  const int step = isnum ? luaK_codeAsBx(f, OP_FORLOOP, base, NO_JUMP)
                         : luaK_codeABC(f, OP_TFORLOOP, base, 0, nvars - 3);
  luaK_fixline(f, line);  // the step belongs to the `for' line
  const int back = isnum ? step : luaK_jump(f);
  luaK_patchlist(f, back, bodyStart);
  loop.leave();
}

// The numeric loop after `for name': `= start, limit [, step] do body'.
void Parser::fornum(TString *varname, int line) {
  FuncState *f = fs();
  const int base = f->freereg;
  declareLocal(varname, 0);
  declareLocal("(for limit)", 1);
  declareLocal("(for step)", 2);
  expect('=');
  forControl();  // start
  expect(',');
  forControl();  // limit
  if (accept(',')) {
    forControl();  // step
  } else {
    luaK_codeABx(f, OP_LOADK, f->freereg, luaK_numberK(f, 1));
    luaK_reserveregs(f, 1);
  }
  // start one step early: the loop instruction adds the step first
  const int index = f->freereg - 3;
  luaK_codeABC(f, OP_SUB, index, index, f->freereg - 1);
  luaK_jump(f);
  forbody(base, line, 3, true);
}

// The generic loop after `for name': `[, names] in values do body'.
void Parser::forlist(TString *indexname) {
  FuncState *f = fs();
  const int base = f->freereg;
  int nvars = 0;
  declareLocal("(for generator)", nvars++);
  declareLocal("(for state)", nvars++);
  declareLocal(indexname, nvars++);
  while (accept(',')) declareLocal(expectName(), nvars++);
  expect(TK_IN);
  const int line = ls->linenumber;
  expdesc e;
  const int nexps = exprList(&e);
  matchValues(nvars, nexps, &e);
  luaK_checkstack(f, 3);  // room to call the generator
  luaK_codeAsBx(f, OP_TFORPREP, base, NO_JUMP);
  forbody(base, line, nvars, false);
}

// Either form of `for ... end'.
void Parser::forstat(int line) {
  BlockScope controls(fs(), false);  // scope of the control variables
  next();
  TString *name = expectName();
  const int form = token();
  if (form == '=') {
    fornum(name, line);
  } else if (form == ',' || form == TK_IN) {
    forlist(name);
  } else {
    luaX_syntaxerror(ls, "`=' or `in' expected");
  }
  expectClosing(TK_END, TK_FOR, line);
  controls.leave();
}

// The `condition then block' after `if' or `elseif'; returns the jumps taken
// when the condition is false.
int Parser::thenBlock() {
  next();
  const int whenFalse = condition();
  expect(TK_THEN);
  block();
  return whenFalse;
}

// `if' with its `elseif' and `else' branches; every branch ends with a
// jump to the end.
void Parser::ifstat(int line) {
  FuncState *f = fs();
  int toEnd = NO_JUMP;  // the jumps out of every branch taken
  int whenFalse = thenBlock();
  while (token() == TK_ELSEIF) {
    luaK_concat(f, &toEnd, luaK_jump(f));
    luaK_patchtohere(f, whenFalse);
    whenFalse = thenBlock();
  }
  if (token() != TK_ELSE) {
    luaK_concat(f, &toEnd, whenFalse);
  } else {
    luaK_concat(f, &toEnd, luaK_jump(f));
    luaK_patchtohere(f, whenFalse);
    next();  // after the patch, so that the line information is right
    block();
  }
  luaK_patchtohere(f, toEnd);
  expectClosing(TK_END, TK_IF, line);
}

// `local function name body'. The register is taken and the name
// made visible before the body is compiled: the function can call itself,
// and no temporary of the body lands in its slot.
void Parser::localfunc() {
  FuncState *f = fs();
  expdesc var, closure;
  declareLocal(expectName(), 0);
  setExp(&var, VLOCAL, f->freereg);
  luaK_reserveregs(f, 1);
  activateLocals(1);
  body(&closure, false, ls->linenumber);
  luaK_storevar(f, &var, &closure);
}

// `local names [= values]': the names become visible after the values.
void Parser::localstat() {
  int nvars = 0;
  do {
    declareLocal(expectName(), nvars++);
  } while (accept(','));
  expdesc e;
  int nexps = 0;
  if (accept('=')) {
    nexps = exprList(&e);
  } else {
    e.k = VVOID;
  }
  matchValues(nvars, nexps, &e);
  activateLocals(nvars);
}

// The name after `function': a variable, any fields, and a method name
// after `:'; returns whether it names a method (which gets `self').
bool Parser::funcname(expdesc *v) {
  variable(v, true);
  while (token() == '.') fieldAccess(v);
  if (token() != ':') return false;
  fieldAccess(v);
  return true;
}

// `function name body': an assignment of a new closure.
void Parser::funcstat(int line) {
  expdesc target, closure;
  next();
  const bool method = funcname(&target);
  body(&closure, method, line);
  luaK_storevar(fs(), &target, &closure);
  luaK_fixline(fs(), line);  // the definition belongs to the `function' line
}

// A call or an assignment.
void Parser::exprstat() {
  AssignTarget first;
  primaryexp(&first.v);
  if (first.v.k == VCALL) {
    luaK_setcallreturns(fs(), &first.v, 0);  // a call statement keeps no result
    return;
  }
  first.prev = nullptr;
  assignment(&first, 1);
}

// `return [values]'.
void Parser::retstat() {
  FuncState *f = fs();
  next();
  int first = 0;
  int count = 0;
  if (!endsBlock(token()) && token() != ';') {
    expdesc e;
    count = exprList(&e);
    if (e.k == VCALL) {  // all results of the last call
      luaK_setcallreturns(f, &e, LUA_MULTRET);
      if (count == 1) SET_OPCODE(getcode(f, &e), OP_TAILCALL);  // return f(...)
      first = f->nactvar;
      count = LUA_MULTRET;
    } else if (count == 1) {
      first = luaK_exp2anyreg(f, &e);
    } else {
      luaK_exp2nextreg(f, &e);  // the values are consecutive from the first free local
      first = f->nactvar;
    }
  }
  luaK_codeABC(f, OP_RETURN, first, count + 1, 0);
}

// One statement; returns true for the ones that must end their block.
bool Parser::statement() {
  const int line = ls->linenumber;
  switch (token()) {
    case TK_IF:
      ifstat(line);
      return false;
    case TK_WHILE:
      whilestat(line);
      return false;
    case TK_DO:
      next();
      block();
      expectClosing(TK_END, TK_DO, line);
      return false;
    case TK_FOR:
      forstat(line);
      return false;
    case TK_REPEAT:
      repeatstat(line);
      return false;
    case TK_FUNCTION:
      funcstat(line);
      return false;
    case TK_LOCAL:
      next();
      if (accept(TK_FUNCTION)) {
        localfunc();
      } else {
        localstat();
      }
      return false;
    case TK_RETURN:
      retstat();
      return true;
    case TK_BREAK:
      breakstat();
      return true;
    case TK_CONTINUE:
      continuestat();
      return true;
    default:
      exprstat();
      return false;
  }
}

// Statements, each with an optional `;', up to the end of the block.
void Parser::chunk() {
  enterNesting();
  bool ended = false;
  while (!ended && !endsBlock(token())) {
    ended = statement();
    accept(';');
    fs()->freereg = fs()->nactvar;  // a statement's temporaries do not outlive it
  }
  leaveNesting();
}

Proto *Parser::mainFunction() {
  FuncState main;
  openFunction(&main);
  next();  // the first token
  chunk();
  require(token() == TK_EOS, "<eof> expected");
  closeFunction();
  return main.f;
}

}  // namespace

Proto *luaY_parser(lua_State *L, ZIO *z, Mbuffer *buff) {
  LexState lexer;
  lexer.buff = buff;
  lexer.nestlevel = 0;
  luaX_setinput(L, &lexer, z, luaS_new(L, zname(z)));
  return Parser(&lexer).mainFunction();
}
