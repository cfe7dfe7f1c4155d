// Base library (the global functions of every script state) and the
// coroutine library, written over the public interface only.
//
// Layout: text conversions shared by tostring, towstring and print; the
// global functions grouped by what they work on; require's path search;
// coroutines; the registration tables and luaopen_base.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_coroutine.h"
#include "framework/script/lua/lualib.h"
#include "framework/script/lua/lua_libquery.h"

namespace {

// Units written per piece by print's wide output.
constexpr size_t kWidePiece = 1022;
// Room for the text of a reference ("function: " and 16 hex digits) or of
// a number.
constexpr size_t kTextRoom = 64;

// require: the record of loaded packages, the variable holding the search
// path, the path used when it is unset, and the path's punctuation.
constexpr char kLoadedTable[] = "_LOADED";
constexpr char kRequiredName[] = "_REQUIREDNAME";
constexpr char kPathVar[] = "LUA_PATH";
constexpr char kPathDefault[] = "?;?.lua";
constexpr char kTemplateSep = ';';
constexpr char kNameMark = '?';

// Values read and written in the table of globals. pushglobal and
// setglobal go through the metamethods of that table; pushrawglobal not.
void pushglobal(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_gettable(L, LUA_GLOBALSINDEX);
}

// Sets the global to the value at the top, which is popped.
void setglobal(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

void pushrawglobal(lua_State *L, const char *name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
}

bool hasnarrowtext(lua_State *L, int idx) {
  const int type = lua_type(L, idx);
  return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// The type of argument 1, which must be present.
int valuetype(lua_State *L) {
  luaL_checkany(L, 1);
  return lua_type(L, 1);
}

// Argument 1 must be a table.
void checktablearg(lua_State *L) { luaL_checktype(L, 1, LUA_TTABLE); }

bool hastext(lua_State *L, int idx) {
  return hasnarrowtext(L, idx) || lua_type(L, idx) == LUA_TWSTRING;
}

// ---------------------------------------------------------------------------
// Text of values

// "<kind>: " and the address as the program's C runtime writes "%p":
// upper-case hex digits, as many as a pointer holds, no prefix.
const char *referencetext(char *out, const char *kind, const void *address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const size_t kindlen = strlen(kind);
  memcpy(out, kind, kindlen);
  char *digit = out + kindlen;
  const uintptr_t bits = reinterpret_cast<uintptr_t>(address);
  for (size_t nibble = sizeof(void *) * 2; nibble-- > 0;) *digit++ = kHex[(bits >> (4 * nibble)) & 0xF];
  *digit = '\0';
  return out;
}

// The text of a value that neither is text nor has a "__tostring" of its
// own say: nil, booleans and the reference types. Null for numbers,
// strings and wide strings.
const char *builtintext(lua_State *L, int idx, char *room) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
      return "nil";
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TTABLE:
      return referencetext(room, "table: ", lua_topointer(L, idx));
    case LUA_TFUNCTION:
      return referencetext(room, "function: ", lua_topointer(L, idx));
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      return referencetext(room, "userdata: ", lua_touserdata(L, idx));
    case LUA_TTHREAD:
      return referencetext(room, "thread: ", static_cast<void *>(lua_tothread(L, idx)));
    default:
      return nullptr;
  }
}

// How a byte of narrow text becomes a unit of wide text.
enum class Widen { kZeroExtend, kSignExtend };

// Pushes the wide string of the n bytes at s, one unit per byte.
void pushwidened(lua_State *L, const char *s, size_t n, Widen how) {
  luaL_Buffer wide;
  luaL_wbuffinit(L, &wide);
  for (size_t i = 0; i < n; ++i) {
    const lua_WChar unit =
        how == Widen::kSignExtend
            ? static_cast<lua_WChar>(static_cast<int16_t>(static_cast<signed char>(s[i])))
            : static_cast<lua_WChar>(static_cast<unsigned char>(s[i]));
    luaL_addlwstring(&wide, &unit, 1);
  }
  luaL_pushresult(&wide);
}

// Replaces the narrow string at the top by its zero-extended wide form.
void widentop(lua_State *L) {
  pushwidened(L, lua_tostring(L, -1), lua_strlen(L, -1), Widen::kZeroExtend);
  lua_remove(L, -2);
}

// Puts "chunk:line: " of the given level in front of the message at the
// top, in the message's own kind of string.
void prefixposition(lua_State *L, int level) {
  const bool wide = lua_type(L, -1) == LUA_TWSTRING;
  luaL_where(L, level);
  if (wide) widentop(L);
  lua_insert(L, -2);
  lua_concat(L, 2);
}

// ---------------------------------------------------------------------------
// Output

// The "C" locale has one byte for each unit below 256 and none for the rest.
void writewidetext(const lua_WChar *units, size_t count) {
  char piece[kWidePiece];
  for (size_t done = 0; done < count;) {
    const size_t take = count - done < kWidePiece ? count - done : kWidePiece;
    for (size_t i = 0; i < take; ++i) {
      const lua_WChar unit = units[done + i];
      piece[i] = unit < 256 ? static_cast<char>(unit) : '?';
    }
    fwrite(piece, 1, take, stdout);
    done += take;
  }
}

int luaB_print(lua_State *L) {
  const int count = lua_gettop(L);
  // The converters are looked up once, before the first argument.
  pushglobal(L, "tostring");
  const int narrowconv = count + 1;
  pushglobal(L, "towstring");
  const int wideconv = count + 2;
  for (int arg = 1; arg <= count; ++arg) {
    lua_pushvalue(L, lua_type(L, arg) == LUA_TWSTRING ? wideconv : narrowconv);
    lua_pushvalue(L, arg);
    lua_call(L, 1, 1);
    const char *text = lua_tostring(L, -1);
    const lua_WChar *widetext = text ? nullptr : lua_towstring(L, -1);
    if (!text && !widetext) return luaL_error(L, "`tostring' must return a string to `print'");
    if (arg > 1) fputc('\t', stdout);
    if (text)
      fputs(text, stdout);
    else
      writewidetext(widetext, lua_strlen(L, -1));
    lua_pop(L, 1);
  }
  fputc('\n', stdout);
  return 0;
}

// ---------------------------------------------------------------------------
// Errors

// error(message [, level]): a text message gets the position of the level
// in front (level 0: none; a level with no function: an empty prefix).
int luaB_error(lua_State *L) {
  const int level = luaL_optint(L, 2, 1);
  const int type = valuetype(L);
  lua_settop(L, 1);
  const bool text = type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TWSTRING;
  if (level != 0 && text) prefixposition(L, level);
  return lua_error(L);
}

int luaB_assert(lua_State *L) {
  valuetype(L);
  if (lua_toboolean(L, 1)) {
    lua_settop(L, 1);
    return 1;
  }
  return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
}

// ---------------------------------------------------------------------------
// Metatables and environments

int luaB_getmetatable(lua_State *L) {
  valuetype(L);
  if (lua_getmetatable(L, 1) == 0) {
    lua_pushnil(L);
    return 1;
  }
  // A "__metatable" field stands in for the metatable itself.
  luaA_getmetafield(L, 1, LUA_METAFIELD_METATABLE);
  return 1;
}

int luaB_setmetatable(lua_State *L) {
  const int newtype = lua_type(L, 2);
  checktablearg(L);
  luaL_argcheck(L, newtype == LUA_TTABLE || newtype == LUA_TNIL, 2, "nil or table expected");
  if (luaA_getmetafield(L, 1, LUA_METAFIELD_METATABLE) != 0)
    return luaL_error(L, "cannot change a protected metatable");
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;  // the table
}

// Pushes the function that argument 1 names: itself when it is a function,
// else the one running at that level (default 1, the caller).
void pushtargetfunction(lua_State *L) {
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  const int level = luaL_optint(L, 1, 1);
  luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
  lua_Debug frame;
  if (lua_getstack(L, level, &frame) == 0) luaL_argerror(L, 1, "invalid level");
  lua_getinfo(L, "f", &frame);
  if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

// Pushes the environment of the function at the top, then the
// environment's "__fenv" field. True when that field is set: the
// environment is protected and the field is what scripts see instead.
bool pushenvironment(lua_State *L) {
  lua_getfenv(L, -1);
  lua_pushliteral(L, "__fenv");
  lua_rawget(L, -2);
  return lua_isnil(L, -1) == 0;
}

int luaB_getfenv(lua_State *L) {
  pushtargetfunction(L);
  if (!pushenvironment(L)) lua_pop(L, 1);
  return 1;
}

int luaB_setfenv(lua_State *L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  pushtargetfunction(L);
  if (pushenvironment(L)) luaL_error(L, "`setfenv' cannot change a protected environment");
  lua_pop(L, 2);  // the field and the old environment; the function stays
  lua_pushvalue(L, 2);
  // Level 0 names the running thread: its table of globals is replaced.
  const bool thread = lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0;
  if (thread)
    lua_replace(L, LUA_GLOBALSINDEX);
  else if (lua_setfenv(L, -2) == 0)
    luaL_error(L, "`setfenv' cannot change environment of given function");
  return 0;
}

// ---------------------------------------------------------------------------
// Tables: iteration and raw access

// The functions of raw access take a table and then `values` arguments
// that must be present; the stack is cut to them.
void tableandvalues(lua_State *L, int values) {
  checktablearg(L);
  for (int arg = 2; arg <= values + 1; ++arg) luaL_checkany(L, arg);
  lua_settop(L, values + 1);
}

int luaB_next(lua_State *L) {
  checktablearg(L);
  lua_settop(L, 2);  // a missing key starts the walk
  if (lua_next(L, 1) != 0) return 2;
  lua_pushnil(L);
  return 1;
}

// Starts the answer of pairs and ipairs, the three values a generic for
// begins with: the iterator (the raw global of that name) and the table; the
// caller pushes the first control value.
void startloop(lua_State *L, const char *iterator) {
  pushrawglobal(L, iterator);
  lua_insert(L, 1);
  lua_settop(L, 2);
}

int luaB_pairs(lua_State *L) {
  checktablearg(L);
  startloop(L, "next");
  lua_pushnil(L);
  return 3;
}

// ipairs(t) gives itself, t and 0; called again as the loop's iterator
// with an index it answers the next index and its element, or nothing at
// the first nil.
int luaB_ipairs(lua_State *L) {
  const lua_Number previous = lua_tonumber(L, 2);
  checktablearg(L);
  if (previous == 0 && lua_isnone(L, 2)) {
    startloop(L, "ipairs");
    lua_pushnumber(L, 0);
    return 3;
  }
  const lua_Number index = previous + 1;
  lua_pushnumber(L, index);
  lua_rawgeti(L, 1, lua_numtoint(index));
  return lua_isnil(L, -1) ? 0 : 2;
}

int luaB_unpack(lua_State *L) {
  checktablearg(L);
  const int count = luaL_getn(L, 1);
  if (count <= 0) return 0;
  luaL_checkstack(L, count, "table too big to unpack");
  for (int i = 1; i <= count; ++i) lua_rawgeti(L, 1, i);
  return count;
}

int luaB_rawequal(lua_State *L) {
  for (int arg = 1; arg <= 2; ++arg) luaL_checkany(L, arg);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

int luaB_rawget(lua_State *L) {
  tableandvalues(L, 1);
  lua_rawget(L, 1);
  return 1;
}

// rawset(t, k, v) answers t.
int luaB_rawset(lua_State *L) {
  tableandvalues(L, 2);
  lua_rawset(L, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Types and conversions

int luaB_type(lua_State *L) {
  lua_pushstring(L, lua_typename(L, valuetype(L)));
  return 1;
}

int luaB_tostring(lua_State *L) {
  const int type = valuetype(L);
  if (luaA_getmetafield(L, 1, LUA_METAFIELD_TOSTRING) != 0) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  if (type == LUA_TSTRING) {
    lua_settop(L, 1);
  } else if (type == LUA_TNUMBER) {
    char room[kTextRoom];
    lua_number2str(room, lua_tonumber(L, 1));
    lua_pushstring(L, room);
  } else if (type == LUA_TWSTRING) {
    // Each unit cut to its low byte.
    const lua_WChar *units = lua_towstring(L, 1);
    const size_t count = lua_strlen(L, 1);
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    for (size_t i = 0; i < count; ++i) luaL_putchar(&text, static_cast<char>(units[i] & 0xFF));
    luaL_pushresult(&text);
  } else {
    char room[kTextRoom];
    lua_pushstring(L, builtintext(L, 1, room));
  }
  return 1;
}

// towstring(v): wide strings as they are; strings byte by byte, each byte
// sign-extended to a unit; everything else the text tostring would give
// without "__tostring", each byte one unit.
int luaB_towstring(lua_State *L) {
  const int type = valuetype(L);
  if (type == LUA_TWSTRING) {
    lua_settop(L, 1);
    return 1;
  }
  if (type == LUA_TSTRING) {
    pushwidened(L, lua_tostring(L, 1), lua_strlen(L, 1), Widen::kSignExtend);
    return 1;
  }
  char room[kTextRoom];
  if (type == LUA_TNUMBER) {
    lua_number2str(room, lua_tonumber(L, 1));
    lua_pushstring(L, room);
  } else {
    lua_pushstring(L, builtintext(L, 1, room));
  }
  widentop(L);
  return 1;
}

bool isblank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of c as a digit of base, or -1.
int digitvalue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'z')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Reads an unsigned integer in base as the 32-bit C runtime's strtoul:
// leading blanks, an optional sign (a minus negates modulo 2^32), "0x"
// allowed in base 16, too large a value clamped to 4294967295. Returns
// where reading stopped, or null when no digit was read.
const char *readunsigned(const char *s, int base, uint32_t *result) {
  while (isblank(*s)) ++s;
  bool negate = false;
  if (*s == '+' || *s == '-') negate = *s++ == '-';
  if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && digitvalue(s[2], base) >= 0)
    s += 2;
  const char *const digits = s;
  uint64_t value = 0;
  bool clamped = false;
  for (int d = digitvalue(*s, base); d >= 0; d = digitvalue(*++s, base)) {
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (value > UINT32_MAX) {
      value = UINT32_MAX;
      clamped = true;
    }
  }
  if (s == digits) return nullptr;
  const uint32_t magnitude = static_cast<uint32_t>(value);
  *result = clamped ? UINT32_MAX : (negate ? 0u - magnitude : magnitude);
  return s;
}

// Wide strings longer than this are not numbers in another base.
constexpr size_t kMaxWideDigits = 99;

// tonumber(v, base) for a base other than 10: the text of argument 1 read
// as an unsigned integer, blanks around it allowed; nil otherwise.
int tonumberinbase(lua_State *L, int base) {
  const bool wide = lua_type(L, 1) == LUA_TWSTRING;
  const char *text = wide ? nullptr : luaL_checkstring(L, 1);
  luaL_argcheck(L, base >= 2 && base <= 36, 2, "base out of range");
  char narrowed[kMaxWideDigits + 1];
  if (wide) {
    const size_t count = lua_strlen(L, 1);
    if (count > kMaxWideDigits) {
      lua_pushnil(L);
      return 1;
    }
    const lua_WChar *units = lua_towstring(L, 1);
    for (size_t i = 0; i < count; ++i) narrowed[i] = static_cast<char>(units[i] & 0xFF);
    narrowed[count] = '\0';
    text = narrowed;
  }
  uint32_t value = 0;
  const char *rest = readunsigned(text, base, &value);
  if (rest) {
    while (isblank(*rest)) ++rest;
    if (*rest == '\0') {
      lua_pushnumber(L, static_cast<lua_Number>(value));
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int luaB_tonumber(lua_State *L) {
  const int base = luaL_optint(L, 2, 10);
  if (base != 10) return tonumberinbase(L, base);
  valuetype(L);
  if (lua_isnumber(L, 1))
    lua_pushnumber(L, lua_tonumber(L, 1));
  else
    lua_pushnil(L);
  return 1;
}

// ---------------------------------------------------------------------------
// Protected calls and the collector

// Both answer the success flag followed by the results, or by the error.
int luaB_pcall(lua_State *L) {
  luaL_checkany(L, 1);
  const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

int luaB_xpcall(lua_State *L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_insert(L, 1);  // handler, function
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);  // the flag where the handler was
  return lua_gettop(L);
}

int luaB_collectgarbage(lua_State *L) {
  const int kilobytes = luaL_optint(L, 1, 0);  // 0 collects at once
  lua_setgcthreshold(L, kilobytes);
  return 0;
}

int luaB_gcinfo(lua_State *L) {
  lua_pushnumber(L, static_cast<lua_Number>(lua_getgccount(L)));
  lua_pushnumber(L, static_cast<lua_Number>(lua_getgcthreshold(L)));
  return 2;
}

// ---------------------------------------------------------------------------
// Loading chunks

// What loadstring and loadfile answer: the chunk, or nil and the message.
int chunkornil(lua_State *L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int luaB_loadstring(lua_State *L) {
  size_t length;
  const char *source = luaL_checklstring(L, 1, &length);
  const char *name = luaL_optstring(L, 2, source);
  return chunkornil(L, luaL_loadbuffer(L, source, length, name));
}

// Scripts have no standard input to read a chunk from: loadfile and dofile
// require a file name.
int luaB_loadfile(lua_State *L) {
  const char *file = luaL_checkstring(L, 1);
  return chunkornil(L, luaL_loadfile(L, file));
}

int luaB_dofile(lua_State *L) {
  const char *file = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (luaL_loadfile(L, file) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;  // every result of the chunk
}

// ---------------------------------------------------------------------------
// require

// Pushes the search path: the global when it holds text, else the
// environment variable, else the default.
void pushsearchpath(lua_State *L) {
  pushglobal(L, kPathVar);
  if (hasnarrowtext(L, -1)) {
    lua_tostring(L, -1);  // a number becomes its text in place
    return;
  }
  lua_pop(L, 1);
  const char *fromenv = getenv(kPathVar);
  lua_pushstring(L, fromenv ? fromenv : kPathDefault);
}

// Stack slots of require: the package name (its argument), the record of
// loaded packages and the search path.
constexpr int kPackageSlot = 1;
constexpr int kLoadedSlot = 2;
constexpr int kPathSlot = 3;

// Pushes the file name that the template [from, to) gives for the package
// named by argument 1: every mark replaced by the name.
void pushcandidate(lua_State *L, const char *from, const char *to) {
  int pieces = 0;
  for (const char *mark; (mark = static_cast<const char *>(memchr(from, kNameMark, to - from)));) {
    luaL_checkstack(L, 3, "too many marks in a path component");
    lua_pushlstring(L, from, static_cast<size_t>(mark - from));
    lua_pushvalue(L, kPackageSlot);
    pieces += 2;
    from = mark + 1;
  }
  lua_pushlstring(L, from, static_cast<size_t>(to - from));
  lua_concat(L, pieces + 1);
}

// Tries every template of the path at index pathidx until a file loads or
// fails for another reason than a missing file. Returns the status of the
// last try; on success the chunk is at the top.
int loadpackage(lua_State *L, int pathidx) {
  const int base = lua_gettop(L);
  const char *next = lua_tostring(L, pathidx);
  int status = LUA_ERRFILE;
  while (status == LUA_ERRFILE && *next != '\0') {
    lua_settop(L, base);
    if (*next == kTemplateSep) ++next;
    const char *end = strchr(next, kTemplateSep);
    if (!end) end = next + strlen(next);
    pushcandidate(L, next, end);
    next = end;
    status = luaL_loadfile(L, lua_tostring(L, -1));
  }
  return status;
}

// Runs the chunk at the top with "_REQUIREDNAME" set to the package name
// (argument 1), then puts the previous name back. Leaves the chunk's first
// result, true when it gave nil.
void runpackage(lua_State *L) {
  pushglobal(L, kRequiredName);
  lua_insert(L, -2);  // the previous name below the chunk
  lua_pushvalue(L, kPackageSlot);
  setglobal(L, kRequiredName);
  lua_call(L, 0, 1);
  lua_insert(L, -2);
  setglobal(L, kRequiredName);  // the previous name back
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, true);
  }
}


int luaB_require(lua_State *L) {
  const char *name = luaL_checkstring(L, kPackageSlot);
  lua_settop(L, kPackageSlot);
  pushglobal(L, kLoadedTable);
  if (!lua_istable(L, kLoadedSlot)) return luaL_error(L, "`_LOADED' is not a table");
  pushsearchpath(L);
  lua_pushvalue(L, kPackageSlot);
  lua_rawget(L, kLoadedSlot);
  if (lua_toboolean(L, -1)) return 1;  // loaded before: the recorded result
  const int status = loadpackage(L, kPathSlot);
  if (status == 0) {
    runpackage(L);
    // Recorded under the name; the result stays below as the answer.
    lua_pushvalue(L, kPackageSlot);
    lua_pushvalue(L, -2);
    lua_rawset(L, kLoadedSlot);
    return 1;
  }
  if (status == LUA_ERRFILE)
    return luaL_error(L, "could not load package `%s' from path `%s'", name, lua_tostring(L, kPathSlot));
  const char *why = lua_tostring(L, -1);
  return luaL_error(L, "error loading package `%s' (%s)", name,
                    why ? why : lua_typename(L, lua_type(L, -1)));
}

// ---------------------------------------------------------------------------
// newproxy(false | true | proxy): a new empty userdata, without a
// metatable, with a new one, or sharing the metatable of another proxy.
// Its upvalue is a weak-keyed set of the metatables newproxy made.
constexpr int kProxyTables = lua_upvalueindex(1);

int luaB_newproxy(lua_State *L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  const int proxy = 2;
  if (!lua_toboolean(L, 1)) return 1;
  if (lua_isboolean(L, 1)) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushboolean(L, true);
    lua_rawset(L, kProxyTables);  // recorded as one of ours
  } else {
    bool ours = false;
    if (lua_getmetatable(L, 1)) {
      lua_rawget(L, kProxyTables);
      ours = lua_toboolean(L, -1) != 0;
      lua_pop(L, 1);
    }
    luaL_argcheck(L, ours, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, proxy);
  return 1;
}

// ---------------------------------------------------------------------------
// Coroutines

// Passes the top nargs values of L to co and resumes it. Answers how many
// results came back to L, or -1 when co failed, with its error value moved
// to L.
int resumewith(lua_State *L, lua_State *co, int nargs) {
  if (!lua_checkstack(co, nargs)) luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, nargs);
  if (lua_resumefrom(L, co, nargs) != 0) {
    lua_xmove(co, L, 1);
    return -1;
  }
  const int nresults = lua_gettop(co);
  if (!lua_checkstack(L, nresults)) luaL_error(L, "too many results to resume");
  lua_xmove(co, L, nresults);
  return nresults;
}

lua_State *checkcoroutine(lua_State *L) {
  lua_State *co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  return co;
}

int luaB_coresume(lua_State *L) {
  lua_State *co = checkcoroutine(L);
  const int nresults = resumewith(L, co, lua_gettop(L) - 1);
  const bool ok = nresults >= 0;
  lua_pushboolean(L, ok);
  lua_insert(L, ok ? -(nresults + 1) : -2);  // the flag before the values
  return ok ? nresults + 1 : 2;
}

// The function wrap gives: resumes its coroutine (upvalue 1) and answers
// its results, or raises its error again, a text error with this caller's
// position in front.
int resumewrapped(lua_State *L) {
  constexpr int kWrappedThread = lua_upvalueindex(1);
  lua_State *co = lua_tothread(L, kWrappedThread);
  const int nresults = resumewith(L, co, lua_gettop(L));
  if (nresults >= 0) return nresults;
  if (hastext(L, -1)) prefixposition(L, 1);
  return lua_error(L);
}

int luaB_cocreate(lua_State *L) {
  lua_State *co = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);  // the body waits on the new thread's stack
  return 1;
}

int luaB_cowrap(lua_State *L) {
  luaB_cocreate(L);
  lua_pushcclosure(L, resumewrapped, 1);
  return 1;
}

int luaB_yield(lua_State *L) { return lua_yield(L, lua_gettop(L)); }

int luaB_costatus(lua_State *L) {
  lua_State *co = checkcoroutine(L);
  if (co == L) {
    lua_pushliteral(L, "running");
    return 1;
  }
  // Dead: nothing running and nothing left to run.
  lua_Debug frame;
  const bool finished = lua_getstack(co, 0, &frame) == 0 && lua_gettop(co) == 0;
  lua_pushstring(L, finished ? "dead" : "suspended");
  return 1;
}

// ---------------------------------------------------------------------------
// Registration

constexpr luaL_reg kBaseFuncs[] = {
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

constexpr luaL_reg kCoroutineFuncs[] = {
    {"create", luaB_cocreate},
    {"wrap", luaB_cowrap},
    {"resume", luaB_coresume},
    {"yield", luaB_yield},
    {"status", luaB_costatus},
    {nullptr, nullptr},
};

// Registry keys of the per-type metatables, for the tags from boolean to
// wide string in tag order.
constexpr const char *kTypeMetaKeys[] = {
    "_boolean", "_lightuserdata", "_number", "_string", "_table",
    "_function", "_userdata", "_thread", "_wstring",
};
static_assert(sizeof(kTypeMetaKeys) / sizeof(kTypeMetaKeys[0]) == LUA_TWSTRING - LUA_TBOOLEAN + 1,
              "one key per tag");

// Stores the value at the top in the table below it under key (raw); the
// value is popped.
void rawsetfield(lua_State *L, const char *key) {
  lua_pushstring(L, key);
  lua_insert(L, -2);
  lua_rawset(L, -3);
}

// Pushes newproxy: a closure over a table with weak keys that is its own
// metatable.
void pushnewproxy(lua_State *L) {
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushliteral(L, "k");
  rawsetfield(L, "__mode");
  lua_pushcclosure(L, luaB_newproxy, 1);
}

}  // namespace

LUALIB_OPEN_API int luaopen_base(lua_State *L) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_pushvalue(L, -1);
  rawsetfield(L, "_G");
  luaL_openlib(L, nullptr, kBaseFuncs, 0);
  lua_pushliteral(L, LUA_VERSION);
  rawsetfield(L, "_VERSION");
  pushnewproxy(L);
  rawsetfield(L, "newproxy");
  lua_pop(L, 1);
  luaL_openlib(L, LUA_COLIBNAME, kCoroutineFuncs, 0);  // stays on the stack
  lua_newtable(L);
  setglobal(L, kLoadedTable);
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TWSTRING; ++tag) {
    lua_pushstring(L, kTypeMetaKeys[tag - LUA_TBOOLEAN]);
    lua_gettypemetatable(L, tag);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  return 0;
}
