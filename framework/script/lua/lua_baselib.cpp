// Base library (the global functions of every script state) and the
// coroutine library, over the public interface only.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lualib.h"

namespace {

// Units written per piece by print's wide output.
const size_t kWidePiece = 1022;

// Global tables the base library keeps.
const char kLoadedTable[] = "_LOADED";
const char kPathVar[] = "LUA_PATH";
const char kPathDefault[] = "?;?.lua";
const char kPathSep = ';';
const char kPathMark = '?';

// Writes a pointer as the program's C runtime shows "%p": upper-case hex,
// zero-padded to the width of a pointer, with no prefix.
void formatpointer(char *out, const char *what, const void *p) {
  static const char kDigits[] = "0123456789ABCDEF";
  uintptr_t v = reinterpret_cast<uintptr_t>(p);
  size_t n = strlen(what);
  memcpy(out, what, n);
  out += n;
  for (int shift = static_cast<int>(sizeof(void *) * 8) - 4; shift >= 0; shift -= 4)
    *out++ = kDigits[(v >> shift) & 0xF];
  *out = '\0';
}

// The text tostring gives a value of a type that has no text of its own
// (numbers and strings excluded), without consulting "__tostring".
const char *plaintext(lua_State *L, int idx, char *buff) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TTABLE: formatpointer(buff, "table: ", lua_topointer(L, idx)); return buff;
    case LUA_TFUNCTION: formatpointer(buff, "function: ", lua_topointer(L, idx)); return buff;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      formatpointer(buff, "userdata: ", lua_touserdata(L, idx));
      return buff;
    case LUA_TTHREAD:
      formatpointer(buff, "thread: ", static_cast<void *>(lua_tothread(L, idx)));
      return buff;
    default: return nullptr;
  }
}

// Replaces the narrow string at the top by the wide string of its bytes.
void widentop(lua_State *L) {
  size_t n = lua_strlen(L, -1);
  const unsigned char *s = reinterpret_cast<const unsigned char *>(lua_tostring(L, -1));
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  for (size_t i = 0; i < n; i++) {
    lua_WChar u = s[i];
    luaL_addlwstring(&b, &u, 1);
  }
  luaL_pushresult(&b);
  lua_remove(L, -2);
}

// Puts the position of the given level in front of the error value at the top
// (a string, number or wide string; the prefix takes the value's kind).
void addposition(lua_State *L, int level) {
  bool wide = lua_type(L, -1) == LUA_TWSTRING;
  luaL_where(L, level);
  if (wide) widentop(L);
  lua_insert(L, -2);
  lua_concat(L, 2);
}

bool hastext(lua_State *L, int idx) {
  int t = lua_type(L, idx);
  return t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING;
}

// ---------------------------------------------------------------------------
// Output

void writewide(const lua_WChar *w, size_t n) {
  char piece[kWidePiece];
  while (n > 0) {
    size_t k = n < kWidePiece ? n : kWidePiece;
    // The "C" locale has a byte for each unit below 256 and none above.
    for (size_t i = 0; i < k; i++) piece[i] = w[i] < 256 ? static_cast<char>(w[i]) : '?';
    fwrite(piece, 1, k, stdout);
    w += k;
    n -= k;
  }
}

int luaB_print(lua_State *L) {
  int n = lua_gettop(L);
  lua_pushliteral(L, "tostring");
  lua_gettable(L, LUA_GLOBALSINDEX);  // n + 1
  lua_pushliteral(L, "towstring");
  lua_gettable(L, LUA_GLOBALSINDEX);  // n + 2
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, lua_type(L, i) == LUA_TWSTRING ? n + 2 : n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char *s = lua_tostring(L, -1);
    const lua_WChar *w = s ? nullptr : lua_towstring(L, -1);
    if (!s && !w) return luaL_error(L, "`tostring' must return a string to `print'");
    if (i > 1) fputc('\t', stdout);
    if (s)
      fputs(s, stdout);
    else
      writewide(w, lua_strlen(L, -1));
    lua_pop(L, 1);
  }
  fputc('\n', stdout);
  return 0;
}

// ---------------------------------------------------------------------------
// Errors, metatables, environments

int luaB_error(lua_State *L) {
  int level = luaL_optint(L, 2, 1);
  luaL_checkany(L, 1);
  lua_settop(L, 1);
  if (hastext(L, 1) && level != 0) addposition(L, level);  // no such level: "" in front
  return lua_error(L);
}

int luaB_getmetatable(lua_State *L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  luaL_getmetafield(L, 1, "__metatable");
  return 1;  // the "__metatable" field when there is one, else the metatable
}

int luaB_setmetatable(lua_State *L) {
  int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function named by argument 1: the function itself, or the one
// running at the level it gives (default 1).
void pushfunction(lua_State *L) {
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  lua_Debug ar;
  int level = luaL_optint(L, 1, 1);
  luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
  if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
  lua_getinfo(L, "f", &ar);
  if (lua_isnil(L, -1))
    luaL_error(L, "no function environment for tail call at level %d", level);
}

// Pushes the environment of the function at the top and its "__fenv" field;
// returns whether that field is set.
int pushenvironment(lua_State *L) {
  lua_getfenv(L, -1);
  lua_pushliteral(L, "__fenv");
  lua_rawget(L, -2);
  return !lua_isnil(L, -1);
}

int luaB_getfenv(lua_State *L) {
  pushfunction(L);
  if (!pushenvironment(L)) lua_pop(L, 1);  // no "__fenv": the environment itself
  return 1;
}

int luaB_setfenv(lua_State *L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  pushfunction(L);
  if (pushenvironment(L)) luaL_error(L, "`setfenv' cannot change a protected environment");
  lua_pop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0)
    lua_replace(L, LUA_GLOBALSINDEX);  // level 0: the thread's globals
  else if (lua_setfenv(L, -2) == 0)
    luaL_error(L, "`setfenv' cannot change environment of given function");
  return 0;
}

// ---------------------------------------------------------------------------
// Tables and iteration

int luaB_next(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

int luaB_pairs(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "next");
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int luaB_ipairs(lua_State *L) {
  lua_Number i = lua_tonumber(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (i == 0 && lua_isnone(L, 2)) {  // the start of a loop
    lua_pushliteral(L, "ipairs");
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    return 3;
  }
  i++;  // a step of the loop
  lua_pushnumber(L, i);
  lua_rawgeti(L, 1, lua_numtoint(i));
  return lua_isnil(L, -1) ? 0 : 2;
}

int luaB_unpack(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = luaL_getn(L, 1);
  if (n > 0) luaL_checkstack(L, n, "table too big to unpack");
  for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
  return n > 0 ? n : 0;
}

int luaB_rawequal(lua_State *L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

int luaB_rawget(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

int luaB_rawset(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Conversions

int luaB_type(lua_State *L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}

int luaB_tostring(lua_State *L) {
  char buff[64];
  luaL_checkany(L, 1);
  if (luaL_callmeta(L, 1, "__tostring")) return 1;
  switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
      lua_pushstring(L, lua_tostring(L, 1));
      return 1;
    case LUA_TSTRING:
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TWSTRING: {
      // The low byte of each unit.
      const lua_WChar *w = lua_towstring(L, 1);
      size_t n = lua_strlen(L, 1);
      luaL_Buffer b;
      luaL_buffinit(L, &b);
      for (size_t i = 0; i < n; i++) luaL_putchar(&b, static_cast<char>(w[i] & 0xFF));
      luaL_pushresult(&b);
      return 1;
    }
    default:
      lua_pushstring(L, plaintext(L, 1, buff));
      return 1;
  }
}

int luaB_towstring(lua_State *L) {
  char buff[64];
  luaL_checkany(L, 1);
  luaL_Buffer b;
  switch (lua_type(L, 1)) {
    case LUA_TWSTRING:
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TSTRING: {
      // Each byte sign-extended to a unit (0x80..0xFF give 0xFF80..0xFFFF).
      size_t n = lua_strlen(L, 1);
      const char *s = lua_tostring(L, 1);
      luaL_wbuffinit(L, &b);
      for (size_t i = 0; i < n; i++) {
        lua_WChar u = static_cast<lua_WChar>(static_cast<int16_t>(static_cast<signed char>(s[i])));
        luaL_addlwstring(&b, &u, 1);
      }
      luaL_pushresult(&b);
      return 1;
    }
    case LUA_TNUMBER:
      lua_number2str(buff, lua_tonumber(L, 1));
      lua_pushstring(L, buff);
      break;
    default:
      lua_pushstring(L, plaintext(L, 1, buff));
      break;
  }
  widentop(L);
  return 1;
}

// Reads an unsigned integer in the given base as a 32-bit C runtime's strtoul
// does: leading white space, an optional sign (a minus negates modulo 2^32),
// "0x" allowed in base 16, overflow clamped to 4294967295. *end is s when no
// digit was read.
uint32_t readunsigned(const char *s, const char **end, int base) {
  const char *p = s;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  auto digit = [base](char c) {
    int d = (c >= '0' && c <= '9') ? c - '0'
          : (c >= 'a' && c <= 'z') ? c - 'a' + 10
          : (c >= 'A' && c <= 'Z') ? c - 'A' + 10 : 99;
    return d < base ? d : -1;
  };
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) >= 0) p += 2;
  uint64_t v = 0;
  bool overflow = false;
  const char *digits = p;
  for (int d; (d = digit(*p)) >= 0; p++) {
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFu) {
      overflow = true;
      v = 0xFFFFFFFFu;
    }
  }
  if (p == digits) {
    *end = s;
    return 0;
  }
  *end = p;
  if (overflow) return 0xFFFFFFFFu;
  uint32_t r = static_cast<uint32_t>(v);
  return negative ? 0u - r : r;
}

int luaB_tonumber(lua_State *L) {
  int base = luaL_optint(L, 2, 10);
  if (base == 10) {
    luaL_checkany(L, 1);
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
    lua_pushnil(L);
    return 1;
  }
  char narrow[100];
  const char *s1;
  bool wide = lua_type(L, 1) == LUA_TWSTRING;
  s1 = wide ? nullptr : luaL_checkstring(L, 1);
  luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
  if (wide) {
    size_t n = lua_strlen(L, 1);
    if (n >= sizeof(narrow)) {
      lua_pushnil(L);
      return 1;
    }
    const lua_WChar *w = lua_towstring(L, 1);
    for (size_t i = 0; i < n; i++) narrow[i] = static_cast<char>(w[i] & 0xFF);
    narrow[n] = '\0';
    s1 = narrow;
  }
  const char *s2;
  uint32_t n = readunsigned(s1, &s2, base);
  if (s2 != s1) {
    while (*s2 == ' ' || (*s2 >= '\t' && *s2 <= '\r')) s2++;
    if (*s2 == '\0') {
      lua_pushnumber(L, static_cast<lua_Number>(n));
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int luaB_assert(lua_State *L) {
  luaL_checkany(L, 1);
  if (!lua_toboolean(L, 1))
    return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  lua_settop(L, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Calls, collection

int luaB_pcall(lua_State *L) {
  luaL_checkany(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);  // the status and every result
}

int luaB_xpcall(lua_State *L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_insert(L, 1);  // the handler below the function
  int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

int luaB_collectgarbage(lua_State *L) {
  lua_setgcthreshold(L, luaL_optint(L, 1, 0));
  return 0;
}

int luaB_gcinfo(lua_State *L) {
  lua_pushnumber(L, static_cast<lua_Number>(lua_getgccount(L)));
  lua_pushnumber(L, static_cast<lua_Number>(lua_getgcthreshold(L)));
  return 2;
}

// ---------------------------------------------------------------------------
// Loading

// The chunk, or nil and the message.
int loadresult(lua_State *L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int luaB_loadstring(lua_State *L) {
  size_t l;
  const char *s = luaL_checklstring(L, 1, &l);
  const char *chunkname = luaL_optstring(L, 2, s);
  return loadresult(L, luaL_loadbuffer(L, s, l, chunkname));
}

// Scripts have no standard input to read a chunk from: the file name is
// required.
int luaB_loadfile(lua_State *L) {
  const char *fname = luaL_checkstring(L, 1);
  return loadresult(L, luaL_loadfile(L, fname));
}

int luaB_dofile(lua_State *L) {
  const char *fname = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (luaL_loadfile(L, fname) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// Pushes the search path of require.
void pushpath(lua_State *L) {
  lua_pushstring(L, kPathVar);
  lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    lua_tostring(L, -1);
    return;
  }
  lua_pop(L, 1);
  const char *env = getenv(kPathVar);
  lua_pushstring(L, env ? env : kPathDefault);
}

// Pushes the next template of the path; returns where the rest starts, or
// null when there is none.
const char *pushnexttemplate(lua_State *L, const char *path) {
  if (*path == '\0') return nullptr;
  if (*path == kPathSep) path++;
  const char *l = strchr(path, kPathSep);
  if (!l) l = path + strlen(path);
  lua_pushlstring(L, path, static_cast<size_t>(l - path));
  return l;
}

// Pushes the template at the top with every mark replaced by the package name
// (argument 1).
void pushfilename(lua_State *L) {
  const char *path = lua_tostring(L, -1);
  const char *mark;
  int n = 1;
  while ((mark = strchr(path, kPathMark)) != nullptr) {
    luaL_checkstack(L, 3, "too many marks in a path component");
    lua_pushlstring(L, path, static_cast<size_t>(mark - path));
    lua_pushvalue(L, 1);
    path = mark + 1;
    n += 2;
  }
  lua_pushstring(L, path);
  lua_concat(L, n);
}

int luaB_require(lua_State *L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua_pushstring(L, kLoadedTable);
  lua_gettable(L, LUA_GLOBALSINDEX);  // 2
  if (!lua_istable(L, 2)) return luaL_error(L, "`_LOADED' is not a table");
  pushpath(L);  // 3
  lua_pushvalue(L, 1);
  lua_rawget(L, 2);  // 4
  if (lua_toboolean(L, -1)) return 1;  // already loaded: its result
  const char *path = lua_tostring(L, 3);
  int status = LUA_ERRFILE;
  while (status == LUA_ERRFILE) {
    lua_settop(L, 4);
    path = pushnexttemplate(L, path);
    if (!path) break;
    pushfilename(L);
    status = luaL_loadfile(L, lua_tostring(L, -1));
  }
  if (status == 0) {
    lua_pushliteral(L, "_REQUIREDNAME");
    lua_gettable(L, LUA_GLOBALSINDEX);  // the previous name
    lua_insert(L, -2);
    lua_pushliteral(L, "_REQUIREDNAME");
    lua_pushvalue(L, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_call(L, 0, 1);
    lua_insert(L, -2);
    lua_pushliteral(L, "_REQUIREDNAME");
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);  // the previous name back
    if (lua_isnil(L, -1)) {
      lua_pushboolean(L, 1);
      lua_replace(L, -2);
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -2);
    lua_rawset(L, 2);
    return 1;
  }
  if (status == LUA_ERRFILE) {
    return luaL_error(L, "could not load package `%s' from path `%s'", lua_tostring(L, 1),
                      lua_tostring(L, 3));
  }
  const char *msg = lua_tostring(L, -1);
  return luaL_error(L, "error loading package `%s' (%s)", lua_tostring(L, 1),
                    msg ? msg : lua_typename(L, lua_type(L, -1)));
}

// ---------------------------------------------------------------------------
// Proxies

int luaB_newproxy(lua_State *L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);  // 2
  if (lua_toboolean(L, 1) == 0) return 1;  // no metatable of its own
  if (lua_isboolean(L, 1)) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(1));  // a metatable made here is valid
  } else {
    int valid = 0;
    if (lua_getmetatable(L, 1)) {
      lua_rawget(L, lua_upvalueindex(1));
      valid = lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
    luaL_argcheck(L, valid, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, 2);
  return 1;
}

// ---------------------------------------------------------------------------
// Coroutines

// Moves narg arguments to co and resumes it; returns the number of results
// moved back, or -1 with the error value moved back.
int auxresume(lua_State *L, lua_State *co, int narg) {
  if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, narg);
  int status = lua_resume(co, narg);
  if (status == 0) {
    int nres = lua_gettop(co);
    if (!lua_checkstack(L, nres)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, nres);
    return nres;
  }
  lua_xmove(co, L, 1);
  return -1;
}

int luaB_coresume(lua_State *L) {
  lua_State *co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int r = auxresume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(r + 1));
  return r + 1;
}

int luaB_auxwrap(lua_State *L) {
  lua_State *co = lua_tothread(L, lua_upvalueindex(1));
  int r = auxresume(L, co, lua_gettop(L));
  if (r < 0) {
    if (hastext(L, -1)) addposition(L, 1);
    lua_error(L);
  }
  return r;
}

int luaB_cocreate(lua_State *L) {
  lua_State *NL = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, NL, 1);
  return 1;
}

int luaB_cowrap(lua_State *L) {
  luaB_cocreate(L);
  lua_pushcclosure(L, luaB_auxwrap, 1);
  return 1;
}

int luaB_yield(lua_State *L) { return lua_yield(L, lua_gettop(L)); }

int luaB_costatus(lua_State *L) {
  lua_State *co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  if (L == co) {
    lua_pushliteral(L, "running");
  } else {
    lua_Debug ar;
    if (lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) == 0)
      lua_pushliteral(L, "dead");
    else
      lua_pushliteral(L, "suspended");
  }
  return 1;
}

const luaL_reg kBaseFuncs[] = {
    {"error", luaB_error},
    {"getmetatable", luaB_getmetatable},
    {"setmetatable", luaB_setmetatable},
    {"getfenv", luaB_getfenv},
    {"setfenv", luaB_setfenv},
    {"next", luaB_next},
    {"ipairs", luaB_ipairs},
    {"pairs", luaB_pairs},
    {"print", luaB_print},
    {"tonumber", luaB_tonumber},
    {"tostring", luaB_tostring},
    {"towstring", luaB_towstring},
    {"type", luaB_type},
    {"assert", luaB_assert},
    {"unpack", luaB_unpack},
    {"rawequal", luaB_rawequal},
    {"rawget", luaB_rawget},
    {"rawset", luaB_rawset},
    {"pcall", luaB_pcall},
    {"xpcall", luaB_xpcall},
    {"collectgarbage", luaB_collectgarbage},
    {"gcinfo", luaB_gcinfo},
    {"loadfile", luaB_loadfile},
    {"dofile", luaB_dofile},
    {"loadstring", luaB_loadstring},
    {"require", luaB_require},
    {nullptr, nullptr},
};

const luaL_reg kCoroutineFuncs[] = {
    {"create", luaB_cocreate},
    {"wrap", luaB_cowrap},
    {"resume", luaB_coresume},
    {"yield", luaB_yield},
    {"status", luaB_costatus},
    {nullptr, nullptr},
};

// Registry keys of the per-type metatables of tags 1 to 9.
const char *const kTypeMetaKeys[] = {
    "_boolean", "_lightuserdata", "_number", "_string", "_table",
    "_function", "_userdata", "_thread", "_wstring",
};

}  // namespace

LUALIB_OPEN_API int luaopen_base(lua_State *L) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_pushliteral(L, "_G");
  lua_pushvalue(L, -2);
  lua_rawset(L, -3);
  luaL_openlib(L, nullptr, kBaseFuncs, 0);
  lua_pushliteral(L, "_VERSION");
  lua_pushliteral(L, LUA_VERSION);
  lua_rawset(L, -3);
  // newproxy keeps the metatables it made in a table with weak keys.
  lua_pushliteral(L, "newproxy");
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, -3);
  lua_pushcclosure(L, luaB_newproxy, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  luaL_openlib(L, LUA_COLIBNAME, kCoroutineFuncs, 0);
  lua_pushstring(L, kLoadedTable);
  lua_newtable(L);
  lua_settable(L, LUA_GLOBALSINDEX);
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TWSTRING; tag++) {
    lua_pushstring(L, kTypeMetaKeys[tag - LUA_TBOOLEAN]);
    lua_gettypemetatable(L, tag);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  return 0;
}
