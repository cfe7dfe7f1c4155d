// Helpers of the runtime tests: a state with the standard libraries, script
// runners, value rendering, an accounting allocator, and an assembler that
// builds script functions from hand-written instructions (so the virtual
// machine is tested apart from the compiler).
#ifndef VELM_TESTS_LUA_ENGINETESTUTIL_H
#define VELM_TESTS_LUA_ENGINETESTUTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_opcodes.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lualib.h"

namespace enginetest {

// Wide string of an ASCII text.
inline std::vector<lua_WChar> W(const std::string &s) {
  std::vector<lua_WChar> w;
  for (unsigned char c : s) w.push_back(c);
  w.push_back(0);
  return w;
}

inline std::string Hex(const std::string &s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof(b), out.empty() ? "%02X" : " %02X", c);
    out += b;
  }
  return out;
}

// Text of one value: strings as they are, numbers as the engine writes them,
// wide strings as L"..." (other units as \x{hhhh}), other kinds by type name.
inline std::string Describe(lua_State *L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
      return "none";
    case LUA_TNIL:
      return "nil";
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNUMBER: {
      char buff[LUA_NUMBERBUFFSIZE];
      lua_number2str(buff, lua_tonumber(L, idx));
      return buff;
    }
    case LUA_TSTRING:
      return std::string(lua_tostring(L, idx), lua_strlen(L, idx));
    case LUA_TWSTRING: {
      // read the units without converting anything in place
      const TObject *o = (idx > 0) ? L->base + idx - 1 : L->top + idx;
      const lua_WChar *w = wsvalue(o);
      size_t n = tsvalue(o)->len;
      std::string out = "L\"";
      for (size_t i = 0; i < n; i++) {
        if (w[i] >= 32 && w[i] <= 126) {
          out += static_cast<char>(w[i]);
        } else {
          char hex[16];
          std::snprintf(hex, sizeof(hex), "\\x{%04x}", w[i]);
          out += hex;
        }
      }
      return out + "\"";
    }
    default:
      return lua_typename(L, lua_type(L, idx));
  }
}

// Allocation function that keeps the live byte count (by the sizes the
// engine reports) and can fail on request.
struct CountingAlloc {
  long long live = 0;
  long long failAfter = -1;  // allocations still allowed (-1: unlimited)
  int bufferGrowths = 0;     // allocations made with LUA_ALLOCKIND_BUFFER
  size_t lastFreedSize = 0;

  static void *Fn(void *ud, void *block, size_t osize, size_t nsize, int reserved, int kind) {
    CountingAlloc *self = static_cast<CountingAlloc *>(ud);
    EXPECT_EQ(reserved, 0);
    if (nsize == 0) {
      if (block) {
        self->live -= static_cast<long long>(osize);
        self->lastFreedSize = osize;
      }
      std::free(block);
      return nullptr;
    }
    if (nsize > osize && self->failAfter == 0) return nullptr;
    if (nsize > osize && self->failAfter > 0) self->failAfter--;
    if (kind == LUA_ALLOCKIND_BUFFER) self->bufferGrowths++;
    void *p = std::realloc(block, nsize);
    if (p) self->live += static_cast<long long>(nsize) - static_cast<long long>(block ? osize : 0);
    return p;
  }
};

// Base fixture: a fresh state with the base, string and table libraries.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    ASSERT_NE(L, nullptr);
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    lua_settop(L, 0);
  }
  void TearDown() override {
    if (L) lua_close(L);
  }

  // Loads and runs code; "" on success, else the error message.
  std::string Run(const std::string &code, const char *name = "=test") {
    int top = lua_gettop(L);
    int status = luaL_loadbuffer(L, code.data(), code.size(), name);
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    std::string msg = status == 0 ? "" : Describe(L, -1);
    lua_settop(L, top);
    return msg;
  }

  // "return <expr>" rendered value by value, joined by ", "; an error gives
  // "error: " and the message.
  std::string Eval(const std::string &expr) {
    int top = lua_gettop(L);
    std::string code = "return " + expr;
    int status = luaL_loadbuffer(L, code.data(), code.size(), "=test");
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string out;
    if (status != 0) {
      out = "error: " + Describe(L, -1);
    } else {
      for (int i = top + 1; i <= lua_gettop(L); i++) {
        if (!out.empty()) out += ", ";
        out += Describe(L, i);
      }
    }
    lua_settop(L, top);
    return out;
  }

  lua_State *L = nullptr;
};

// ---------------------------------------------------------------- assembler

// A constant of a hand-built function.
struct K {
  enum Kind { Nil, Num, Str, WStr } kind;
  double n;
  std::string s;
  static K nil() { return K{Nil, 0, ""}; }
  static K num(double v) { return K{Num, v, ""}; }
  static K str(const std::string &v) { return K{Str, 0, v}; }
  static K wstr(const std::string &v) { return K{WStr, 0, v}; }
};

inline Instruction ABC(OpCode o, int a, int b, int c) { return CREATE_ABC(o, a, b, c); }
inline Instruction ABx(OpCode o, int a, int bx) { return CREATE_ABx(o, a, bx); }
inline Instruction AsBx(OpCode o, int a, int sbx) { return CREATE_AsBx(o, a, sbx); }
inline int RK(int k) { return RKASK(k); }  // constant k as an RK operand

struct AsmFunction {
  std::vector<Instruction> code;
  std::vector<K> k;
  int maxstack = 10;
  int numparams = 0;
  int vararg = 0;
  int nups = 0;
  std::vector<AsmFunction> nested;
  std::vector<int> lines;  // empty: no line information
  const char *source = "=asm";
};

// Builds the prototype of fn (not anchored: no collection may run until it
// is reachable).
inline Proto *BuildProto(lua_State *L, const AsmFunction &fn) {
  Proto *f = luaF_newproto(L);
  f->source = luaS_new(L, fn.source);
  f->maxstacksize = static_cast<lu_byte>(fn.maxstack);
  f->numparams = static_cast<lu_byte>(fn.numparams);
  f->is_vararg = static_cast<lu_byte>(fn.vararg);
  f->nups = static_cast<lu_byte>(fn.nups);
  f->code = luaM_newvector(L, fn.code.size(), Instruction);
  f->sizecode = static_cast<int>(fn.code.size());
  for (size_t i = 0; i < fn.code.size(); i++) f->code[i] = fn.code[i];
  if (!fn.lines.empty()) {
    f->lineinfo = luaM_newvector(L, fn.lines.size(), int);
    f->sizelineinfo = static_cast<int>(fn.lines.size());
    for (size_t i = 0; i < fn.lines.size(); i++) f->lineinfo[i] = fn.lines[i];
  }
  f->k = luaM_newvector(L, fn.k.size(), TObject);
  f->sizek = static_cast<int>(fn.k.size());
  for (size_t i = 0; i < fn.k.size(); i++) {
    const K &c = fn.k[i];
    switch (c.kind) {
      case K::Nil:
        setnilvalue(&f->k[i]);
        break;
      case K::Num:
        setnvalue(&f->k[i], c.n);
        break;
      case K::Str:
        setsvalue(&f->k[i], luaS_newlstr(L, c.s.data(), c.s.size()));
        break;
      case K::WStr: {
        std::vector<lua_WChar> w = W(c.s);
        setwsvalue(&f->k[i], luaS_newlwstr(L, w.data(), c.s.size()));
        break;
      }
    }
  }
  f->p = luaM_newvector(L, fn.nested.size(), Proto *);
  f->sizep = static_cast<int>(fn.nested.size());
  for (size_t i = 0; i < fn.nested.size(); i++) f->p[i] = nullptr;
  for (size_t i = 0; i < fn.nested.size(); i++) f->p[i] = BuildProto(L, fn.nested[i]);
  return f;
}

// Pushes a closure (no upvalues, the globals of L) of the hand-built
// function.
inline void PushFunction(lua_State *L, const AsmFunction &fn) {
  Proto *p = BuildProto(L, fn);
  Closure *cl = luaF_newLclosure(L, 0, gt(L));
  toL(cl)->p = p;
  setclvalue(L->top, cl);
  L->top++;
  luaD_checkstack(L, 1);
}

}  // namespace enginetest

#endif
