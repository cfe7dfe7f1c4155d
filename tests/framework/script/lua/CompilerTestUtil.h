// Helpers of the compiler tests: lexing a text into printable tokens,
// compiling a text and printing the instructions of its prototypes.
#ifndef VELM_TESTS_LUA_COMPILER_TEST_UTIL_H
#define VELM_TESTS_LUA_COMPILER_TEST_UTIL_H

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "framework/script/lua/lua.h"
#include "framework/script/lua/lua_codegen.h"
#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"

namespace compiler_test {

// Reader handing out one block.
struct TextReader {
  const char *text;
  size_t size;
  bool done;
};

inline const char *readText(lua_State *, void *ud, size_t *size) {
  TextReader *r = static_cast<TextReader *>(ud);
  if (r->done) return NULL;
  r->done = true;
  *size = r->size;
  return r->text;
}

// Reader handing out one byte per block, to exercise block boundaries.
inline const char *readByteByByte(lua_State *, void *ud, size_t *size) {
  TextReader *r = static_cast<TextReader *>(ud);
  if (r->size == 0) return NULL;
  *size = 1;
  r->size--;
  return r->text++;
}

// Renders wide units: ASCII as is, anything else as \u{hex}.
inline std::string wideText(const lua_WChar *u, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (u[i] >= 32 && u[i] < 127) {
      out += static_cast<char>(u[i]);
    } else {
      char buf[16];
      snprintf(buf, sizeof buf, "\\u{%x}", u[i]);
      out += buf;
    }
  }
  return out;
}

// Renders bytes: printable ASCII as is, anything else as \hex.
inline std::string byteText(const char *s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\%x", c);
      out += buf;
    }
  }
  return out;
}

struct LexJob {
  TextReader reader;
  bool wide;
  std::vector<std::string> *tokens;
};

inline void lexAll(lua_State *L, void *ud) {
  LexJob *job = static_cast<LexJob *>(ud);
  ZIO z;
  luaZ_init(&z, readText, &job->reader, "=lex");
  z.wide = job->wide ? 1 : 0;
  LexState ls;
  ls.buff = &G(L)->buff;
  ls.nestlevel = 0;
  luaX_setinput(L, &ls, &z, luaS_new(L, "=lex"));
  for (;;) {
    SemInfo si;
    int t = luaX_lex(&ls, &si);
    if (t == TK_EOS) break;
    char buf[64];
    switch (t) {
      case TK_NAME:
        job->tokens->push_back("name:" + std::string(getstr(si.ts), si.ts->len));
        break;
      case TK_NUMBER:
        snprintf(buf, sizeof buf, "num:%.14g", si.r);
        job->tokens->push_back(buf);
        break;
      case TK_STRING:
        job->tokens->push_back("str:" + byteText(getstr(si.ts), si.ts->len));
        break;
      case TK_WSTRING:
        job->tokens->push_back("wstr:" + wideText(getwstr(si.ts), si.ts->len));
        break;
      default:
        job->tokens->push_back(luaX_token2str(&ls, t));
        lua_settop(L, 0);  // token2str may push the text of a character
        break;
    }
  }
}

// Lexes text; returns the tokens, or sets *error to the message.
inline std::vector<std::string> lex(lua_State *L, const std::string &text, std::string *error,
                                    bool wide = false) {
  std::vector<std::string> tokens;
  LexJob job = {{text.data(), text.size(), false}, wide, &tokens};
  int status = luaD_rawrunprotected(L, lexAll, &job);
  error->clear();
  if (status != 0) {
    const char *msg = lua_tostring(L, -1);
    *error = msg ? msg : "?";
  }
  lua_settop(L, 0);
  return tokens;
}

// Compiles text with lua_load; on success leaves the function at the top and
// returns its prototype, else returns null and sets *error.
inline Proto *compile(lua_State *L, const std::string &text, std::string *error,
                      const char *name = "=test") {
  TextReader reader = {text.data(), text.size(), false};
  int status = lua_load(L, readText, &reader, name);
  if (status != 0) {
    const char *msg = lua_tostring(L, -1);
    *error = msg ? msg : "?";
    lua_pop(L, 1);
    return NULL;
  }
  error->clear();
  return toL(clvalue(L->top - 1))->p;
}

// One instruction as "NAME a b c" (ABC), "NAME a bx" (ABx), "NAME a sbx"
// (AsBx) or "JMP sbx".
inline std::string instructionText(Instruction i) {
  OpCode op = GET_OPCODE(i);
  char buf[64];
  switch (getOpMode(op)) {
    case iABC:
      snprintf(buf, sizeof buf, "%s %d %d %d", luaP_opnames[op], GETARG_A(i), GETARG_B(i),
               GETARG_C(i));
      break;
    case iABx:
      snprintf(buf, sizeof buf, "%s %d %d", luaP_opnames[op], GETARG_A(i), GETARG_Bx(i));
      break;
    default:
      if (op == OP_JMP) {  // A is unused
        snprintf(buf, sizeof buf, "JMP %d", GETARG_sBx(i));
      } else {
        snprintf(buf, sizeof buf, "%s %d %d", luaP_opnames[op], GETARG_A(i), GETARG_sBx(i));
      }
      break;
  }
  return buf;
}

inline std::vector<std::string> code(const Proto *p) {
  std::vector<std::string> out;
  for (int i = 0; i < p->sizecode; ++i) out.push_back(instructionText(p->code[i]));
  return out;
}

// Constants as "n:5", "s:text", "w:text", "nil".
inline std::vector<std::string> constants(const Proto *p) {
  std::vector<std::string> out;
  for (int i = 0; i < p->sizek; ++i) {
    const TObject *o = &p->k[i];
    char buf[64];
    switch (ttype(o)) {
      case LUA_TNUMBER:
        snprintf(buf, sizeof buf, "n:%.14g", nvalue(o));
        out.push_back(buf);
        break;
      case LUA_TSTRING:
        out.push_back("s:" + byteText(svalue(o), tsvalue(o)->len));
        break;
      case LUA_TWSTRING:
        out.push_back("w:" + wideText(wsvalue(o), tsvalue(o)->len));
        break;
      case LUA_TNIL:
        out.push_back("nil");
        break;
      default:
        out.push_back("?");
        break;
    }
  }
  return out;
}

// Whether every prototype of the tree passes the loader's code check.
inline bool allCodeValid(const Proto *p) {
  if (!luaG_checkcode(p)) return false;
  for (int i = 0; i < p->sizep; ++i) {
    if (!allCodeValid(p->p[i])) return false;
  }
  return true;
}

}  // namespace compiler_test

#endif
