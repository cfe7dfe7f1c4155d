// Fixture and helpers for the standard-library tests: a state with the base,
// coroutine, string, table and math libraries open, scripts run from text,
// results rendered as text, and an in-memory file layer for luaL_loadfile.
#ifndef VELM_TESTS_LUA_LIBTESTUTIL_H
#define VELM_TESTS_LUA_LIBTESTUTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"
#include "framework/script/lua/lualib.h"

namespace libtest {

// Text of one value: strings as they are, numbers as the engine writes them,
// wide strings as L"..." with units above 126 or below 32 as \x{hhhh}, other
// types by their type name (tables, functions ... without addresses).
inline std::string Describe(lua_State *L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE: return "none";
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNUMBER: {
      char buff[LUA_NUMBERBUFFSIZE];
      lua_number2str(buff, lua_tonumber(L, idx));
      return buff;
    }
    case LUA_TSTRING: return std::string(lua_tostring(L, idx), lua_strlen(L, idx));
    case LUA_TWSTRING: {
      const lua_WChar *w = lua_towstring(L, idx);
      size_t n = lua_strlen(L, idx);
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
    default: return lua_typename(L, lua_type(L, idx));
  }
}

// Bytes of a string as upper-case hex pairs separated by blanks.
inline std::string Hex(const std::string &s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof(b), out.empty() ? "%02X" : " %02X", c);
    out += b;
  }
  return out;
}

// An in-memory file layer for luaL_loadfile. Records the modes in which files
// were opened.
struct MemoryFiles {
  std::map<std::string, std::string> files;
  std::vector<std::pair<std::string, int>> opened;
  int loseBackendOf = 0;  // opens after which notopen reports a lost backend (0: never)

  struct Handle {
    MemoryFiles *owner;
    const std::string *data;
    size_t pos;
    bool lost;
  };

  static MemoryFiles *&Current() {
    static MemoryFiles *current = nullptr;
    return current;
  }

  static void *Open(const char *name, int mode) {
    MemoryFiles *self = Current();
    self->opened.emplace_back(name, mode);
    auto it = self->files.find(name);
    if (it == self->files.end()) return nullptr;
    bool lost = self->loseBackendOf > 0 && static_cast<int>(self->opened.size()) >= self->loseBackendOf;
    return new Handle{self, &it->second, 0, lost};
  }
  static size_t Read(void *f, void *buffer, size_t size) {
    Handle *h = static_cast<Handle *>(f);
    size_t n = std::min(size, h->data->size() - h->pos);
    std::memcpy(buffer, h->data->data() + h->pos, n);
    h->pos += n;
    return n;
  }
  static int Eof(void *f) {
    Handle *h = static_cast<Handle *>(f);
    return h->pos >= h->data->size();
  }
  static int NotOpen(void *f) { return static_cast<Handle *>(f)->lost ? 1 : 0; }
  static void Close(void *f) { delete static_cast<Handle *>(f); }

  static const luaL_FileOps *Ops() {
    static const luaL_FileOps ops = {Open, Read, Eof, NotOpen, Close};
    return &ops;
  }
};

// wide(u1, u2, ...): the wide string of the given units.
inline int WideFromUnits(lua_State *L) {
  int n = lua_gettop(L);
  std::vector<lua_WChar> units(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; i++) units[static_cast<size_t>(i - 1)] = static_cast<lua_WChar>(lua_tonumber(L, i));
  lua_pushlwstring(L, units.data(), static_cast<size_t>(n));
  return 1;
}

class LibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    ASSERT_NE(L, nullptr);
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    luaopen_math(L);
    lua_settop(L, 0);
    lua_register(L, "wide", WideFromUnits);
    MemoryFiles::Current() = &files;
    luaL_setfileops(MemoryFiles::Ops());
  }
  void TearDown() override {
    lua_close(L);
    luaL_setfileops(nullptr);
    MemoryFiles::Current() = nullptr;
  }

  // Runs a chunk; "" on success, else the error message (or its description).
  std::string Run(const std::string &code) {
    int top = lua_gettop(L);
    int status = luaL_loadbuffer(L, code.data(), code.size(), "test");
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    std::string msg = status == 0 ? "" : Describe(L, -1);
    if (status != 0 && msg.empty()) msg = "(empty error)";
    lua_settop(L, top);
    return msg;
  }

  // Evaluates "return <expr>" and describes every result, joined by ", ";
  // a failure gives "error: " and the message.
  std::string Eval(const std::string &expr) {
    int top = lua_gettop(L);
    std::string code = "return " + expr;
    int status = luaL_loadbuffer(L, code.data(), code.size(), "test");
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

  // The message of the error that code raises ("no error" when it runs).
  std::string Error(const std::string &code) {
    std::string msg = Run(code);
    return msg.empty() ? "no error" : msg;
  }

  // Evaluates an expression giving a string and returns its bytes in hex.
  std::string EvalHex(const std::string &expr) {
    int top = lua_gettop(L);
    std::string code = "return " + expr;
    int status = luaL_loadbuffer(L, code.data(), code.size(), "test");
    if (status == 0) status = lua_pcall(L, 0, 1, 0);
    std::string out;
    if (status != 0)
      out = "error: " + Describe(L, -1);
    else if (lua_type(L, -1) != LUA_TSTRING)
      out = "not a string: " + Describe(L, -1);
    else
      out = Hex(std::string(lua_tostring(L, -1), lua_strlen(L, -1)));
    lua_settop(L, top);
    return out;
  }

  lua_State *L = nullptr;
  MemoryFiles files;
};

inline bool StartsWith(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// One expression and the text of its results.
struct EvalCase {
  const char *expr;
  const char *expected;
};

}  // namespace libtest

#endif
