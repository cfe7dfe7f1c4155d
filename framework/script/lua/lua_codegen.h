// Code generator of the script compiler: expression descriptors, registers,
// constants and jump lists of the function being compiled.
#ifndef VELM_LUA_CODEGEN_H
#define VELM_LUA_CODEGEN_H

#include "framework/script/lua/lua_lexer.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_opcodes.h"

// End of a jump list (a jump whose offset is -1 links nowhere).
constexpr int NO_JUMP = -1;

// Infix operators; the arithmetic ones (up to OPR_POW) are in the order of
// their opcodes from OP_ADD on.
enum BinOpr {
  OPR_ADD,
  OPR_SUB,
  OPR_MUL,
  OPR_DIV,
  OPR_BAND,
  OPR_BOR,
  OPR_SHL,
  OPR_SHR,
  OPR_POW,
  OPR_CONCAT,
  OPR_NE,
  OPR_EQ,
  OPR_LT,
  OPR_LE,
  OPR_GT,
  OPR_GE,
  OPR_AND,
  OPR_OR,
  OPR_NOBINOPR
};

enum UnOpr { OPR_MINUS, OPR_NOT, OPR_NOUNOPR };

// Kinds of expression descriptors.
enum expkind {
  VVOID,       // no value (an empty list)
  VNIL,
  VTRUE,
  VFALSE,
  VK,          // info = constant index
  VLOCAL,      // info = register of a local variable
  VUPVAL,      // info = upvalue index
  VGLOBAL,     // info = constant index of the name
  VINDEXED,    // info = table register, aux = key (register or constant)
  VJMP,        // info = pc of the jump that follows a test
  VRELOCABLE,  // info = pc of the instruction whose A is still to be set
  VNONRELOC,   // info = register holding the value
  VCALL        // info = pc of the call instruction
};

struct expdesc {
  expkind k;
  int info;
  int aux;
  int t;  // jumps taken when the expression is true
  int f;  // jumps taken when the expression is false
};

struct BlockCnt;

// State of one function being compiled.
struct FuncState {
  Proto *f;
  Table *h;            // constant value -> index, so equal constants share one entry
  FuncState *prev;     // enclosing function
  LexState *ls;
  lua_State *L;
  BlockCnt *bl;        // innermost open block
  int pc;              // next instruction position
  int lasttarget;      // pc of the last jump target
  int jpc;             // jumps still to be patched to pc
  // The list luaK_concat last appended to (its head) and the first jump it
  // appended, which stays on that list: lists grow only at their end and
  // are patched whole. The next search for that list's end starts at that
  // jump, so a list that grows a jump at a time (a chain of `and', `or',
  // `elseif' or `break') is walked once in all, not once per jump. NO_JUMP
  // when none is known; the parser clears it when it takes back code that
  // holds jumps (a `while' condition, moved behind the body).
  int hintlist;
  int hintjump;
  int freereg;         // first free register
  int nk;              // constants in f->k
  int np;              // nested prototypes in f->p
  int nlocvars;        // entries of f->locvars
  int nactvar;         // active local variables
  expdesc upvalues[MAXUPVALUES];
  int actvar[MAXVARS]; // locvars index of each active variable
};

// The instruction of a VRELOCABLE, VCALL or VJMP expression.
inline Instruction &getcode(FuncState *fs, const expdesc *e) { return fs->f->code[e->info]; }

// Makes room in a vector of the prototype being built for entry `used`,
// doubling it (at least 4) up to `limit` entries; beyond that `what` is
// raised as a run-time error. Returns the size before, so that callers can
// clear new entries the collector may walk.
template <typename T>
int growProtoVector(lua_State *L, T *&v, int used, int &size, int limit, const char *what) {
  const int before = size;
  if (used >= size) v = static_cast<T *>(luaM_growaux(L, v, &size, sizeof(T), limit, what));
  return before;
}

// Appends an instruction (first patching the pending jumps to it) with its
// line; returns its pc.
int luaK_code(FuncState *fs, Instruction i, int line);
int luaK_codeABC(FuncState *fs, OpCode o, int a, int b, int c);
int luaK_codeABx(FuncState *fs, OpCode o, int a, unsigned int bc);
inline int luaK_codeAsBx(FuncState *fs, OpCode o, int a, int sbx) {
  return luaK_codeABx(fs, o, a, static_cast<unsigned int>(sbx + MAXARG_sBx));
}
void luaK_fixline(FuncState *fs, int line);
void luaK_nil(FuncState *fs, int from, int n);
void luaK_reserveregs(FuncState *fs, int n);
void luaK_checkstack(FuncState *fs, int n);
int luaK_stringK(FuncState *fs, TString *s);
int luaK_wstringK(FuncState *fs, TString *s);
int luaK_numberK(FuncState *fs, lua_Number r);
void luaK_dischargevars(FuncState *fs, expdesc *e);
int luaK_exp2anyreg(FuncState *fs, expdesc *e);
void luaK_exp2nextreg(FuncState *fs, expdesc *e);
void luaK_exp2val(FuncState *fs, expdesc *e);
int luaK_exp2RK(FuncState *fs, expdesc *e);
void luaK_self(FuncState *fs, expdesc *e, expdesc *key);
void luaK_indexed(FuncState *fs, expdesc *t, expdesc *k);
void luaK_goiftrue(FuncState *fs, expdesc *e);
void luaK_goiffalse(FuncState *fs, expdesc *e);
void luaK_storevar(FuncState *fs, expdesc *var, expdesc *e);
void luaK_setcallreturns(FuncState *fs, expdesc *var, int nresults);
int luaK_jump(FuncState *fs);
void luaK_patchlist(FuncState *fs, int list, int target);
void luaK_patchtohere(FuncState *fs, int list);
void luaK_concat(FuncState *fs, int *l1, int l2);
// Marks the current pc as a jump target and returns it.
int luaK_getlabel(FuncState *fs);
void luaK_prefix(FuncState *fs, UnOpr op, expdesc *v);
void luaK_infix(FuncState *fs, BinOpr op, expdesc *v);
void luaK_posfix(FuncState *fs, BinOpr op, expdesc *v1, expdesc *v2);

#endif
