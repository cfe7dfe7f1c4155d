// Auxiliary library: argument checks, registration, buffers, table sizes,
// references and chunk loading, over the public interface only.
#include "framework/script/lua/lauxlib.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Registry keys reserved by this library (references start above them).
const int kFreeListRef = 1;   // head of the free list of references
const int kSizesRef = 2;      // the weak table of table sizes
const int kReservedRefs = 2;

// Pieces a buffer may leave on the stack before it joins them.
const int kPieceLimit = LUA_MINSTACK / 2;

// Bytes the file reader hands to lua_load per call.
const size_t kReadBlock = 512;

const luaL_FileOps *g_fileops = nullptr;

// Turns a relative stack index into an absolute one; pseudo-indices stay.
int absindex(lua_State *L, int i) {
  return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1;
}

int tagerror(lua_State *L, int narg, int tag) {
  return luaL_typerror(L, narg, lua_typename(L, tag));
}

}  // namespace

LUALIB_API int luaL_num2int(lua_Number n) {
  return static_cast<int>(lua_numtounsigned(n));
}

// ---------------------------------------------------------------------------
// Errors and argument checks

LUALIB_API int luaL_argerror(lua_State *L, int narg, const char *extramsg) {
  lua_Debug ar;
  const char *name = nullptr;
  const char *namewhat = "";
  if (lua_getstack(L, 0, &ar)) {
    lua_getinfo(L, "n", &ar);
    name = ar.name;
    if (ar.namewhat) namewhat = ar.namewhat;
  }
  if (strcmp(namewhat, "method") == 0) {
    narg--;  // self is not counted
    if (narg == 0)
      return luaL_error(L, "calling `%s' on bad self (%s)", name ? name : "?", extramsg);
  }
  return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, name ? name : "?", extramsg);
}

LUALIB_API int luaL_typerror(lua_State *L, int narg, const char *tname) {
  const char *msg = lua_pushfstring(L, "%s expected, got %s", tname,
                                    lua_typename(L, lua_type(L, narg)));
  return luaL_argerror(L, narg, msg);
}

LUALIB_API void luaL_where(lua_State *L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

LUALIB_API int luaL_error(lua_State *L, const char *fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

LUALIB_API void luaL_checkstack(lua_State *L, int space, const char *mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

LUALIB_API void luaL_checktype(lua_State *L, int narg, int t) {
  if (lua_type(L, narg) != t) tagerror(L, narg, t);
}

LUALIB_API void luaL_checkany(lua_State *L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

LUALIB_API const char *luaL_checklstring(lua_State *L, int narg, size_t *len) {
  const char *s = lua_tostring(L, narg);  // null for wide strings as well
  if (!s) tagerror(L, narg, LUA_TSTRING);
  if (len) *len = lua_strlen(L, narg);
  return s;
}

LUALIB_API const char *luaL_optlstring(lua_State *L, int narg, const char *def, size_t *len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? strlen(def) : 0;
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

LUALIB_API const lua_WChar *luaL_checkwstring(lua_State *L, int narg, size_t *len) {
  const lua_WChar *s = lua_towstring(L, narg);
  if (!s) tagerror(L, narg, LUA_TWSTRING);
  if (len) *len = lua_strlen(L, narg);
  return s;
}

LUALIB_API lua_Number luaL_checknumber(lua_State *L, int narg) {
  lua_Number d = lua_tonumber(L, narg);
  if (d == 0 && !lua_isnumber(L, narg)) tagerror(L, narg, LUA_TNUMBER);
  return d;
}

LUALIB_API lua_Number luaL_optnumber(lua_State *L, int narg, lua_Number def) {
  if (lua_isnoneornil(L, narg)) return def;
  return luaL_checknumber(L, narg);
}

// ---------------------------------------------------------------------------
// Metatables

LUALIB_API int luaL_getmetafield(lua_State *L, int obj, const char *event) {
  if (!lua_getmetatable(L, obj)) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);  // the nil and the metatable
    return 0;
  }
  lua_remove(L, -2);  // the metatable
  return 1;
}

LUALIB_API int luaL_callmeta(lua_State *L, int obj, const char *event) {
  obj = absindex(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

LUALIB_API int luaL_newmetatable(lua_State *L, const char *tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return 0;  // the name is taken: its value stays pushed
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, tname);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);  // registry[name] = metatable
  lua_pushvalue(L, -1);
  lua_pushstring(L, tname);
  lua_rawset(L, LUA_REGISTRYINDEX);  // registry[metatable] = name
  return 1;
}

LUALIB_API void luaL_getmetatable(lua_State *L, const char *tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

LUALIB_API void *luaL_checkudata(lua_State *L, int ud, const char *tname) {
  if (!lua_getmetatable(L, ud)) return nullptr;
  lua_rawget(L, LUA_REGISTRYINDEX);  // the name registered for that metatable
  const char *tn = lua_tostring(L, -1);
  bool match = tn && strcmp(tn, tname) == 0;
  lua_pop(L, 1);
  return match ? lua_touserdata(L, ud) : nullptr;
}

// ---------------------------------------------------------------------------
// Registration

LUALIB_API int luaL_findstring(const char *name, const char *const list[]) {
  for (int i = 0; list[i]; i++)
    if (strcmp(list[i], name) == 0) return i;
  return -1;
}

LUALIB_API void luaL_openlib(lua_State *L, const char *libname, const luaL_reg *l, int nup) {
  if (libname) {
    lua_pushstring(L, libname);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, libname);
      lua_pushvalue(L, -2);
      lua_settable(L, LUA_GLOBALSINDEX);
    }
    lua_insert(L, -(nup + 1));  // library table below the upvalues
  }
  for (; l->name; l++) {
    lua_pushstring(L, l->name);
    for (int i = 0; i < nup; i++) lua_pushvalue(L, -(nup + 1));
    lua_pushcclosure(L, l->func, nup);
    lua_settable(L, -(nup + 3));
  }
  lua_pop(L, nup);
}

// ---------------------------------------------------------------------------
// Table sizes and references

namespace {

// Pops the value at the top and returns it as a size, or -1 when it is not a
// number (a numeric string counts, as lua_isnumber says).
int popsize(lua_State *L, int npop) {
  int n = lua_numtoint(lua_tonumber(L, -1));
  if (n == 0 && !lua_isnumber(L, -1)) n = -1;
  lua_pop(L, npop);
  return n;
}

// Pushes the sizes table, creating it on first use: weak keys, so a table
// dies with its recorded size.
void pushsizes(lua_State *L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kSizesRef);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);  // its own metatable
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, -3);
  lua_pushvalue(L, -1);
  lua_rawseti(L, LUA_REGISTRYINDEX, kSizesRef);
}

}  // namespace

LUALIB_API void luaL_setn(lua_State *L, int t, int n) {
  t = absindex(L, t);
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  if (popsize(L, 1) >= 0) {  // the table keeps its own count
    lua_pushliteral(L, "n");
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_rawset(L, t);
  } else {
    pushsizes(L);
    lua_pushvalue(L, t);
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
}

LUALIB_API int luaL_getn(lua_State *L, int t) {
  t = absindex(L, t);
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  int n = popsize(L, 1);
  if (n >= 0) return n;
  pushsizes(L);
  lua_pushvalue(L, t);
  lua_rawget(L, -2);
  n = popsize(L, 2);
  if (n >= 0) return n;
  for (n = 1;; n++) {  // count the elements
    lua_rawgeti(L, t, n);
    bool end = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (end) break;
  }
  return n - 1;
}

LUALIB_API int luaL_ref(lua_State *L, int t) {
  t = absindex(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL;
  }
  lua_rawgeti(L, t, kFreeListRef);
  int ref = lua_numtoint(lua_tonumber(L, -1));
  lua_pop(L, 1);
  if (ref != 0) {  // reuse the first free key
    lua_rawgeti(L, t, ref);
    lua_rawseti(L, t, kFreeListRef);
  } else {
    ref = luaL_getn(L, t);
    if (ref < kReservedRefs) ref = kReservedRefs;
    ref++;
    luaL_setn(L, t, ref);
  }
  lua_rawseti(L, t, ref);
  return ref;
}

LUALIB_API void luaL_unref(lua_State *L, int t, int ref) {
  if (ref < 0) return;
  t = absindex(L, t);
  lua_rawgeti(L, t, kFreeListRef);
  lua_rawseti(L, t, ref);  // t[ref] = old head of the free list
  lua_pushnumber(L, static_cast<lua_Number>(ref));
  lua_rawseti(L, t, kFreeListRef);
}

// ---------------------------------------------------------------------------
// String buffers

namespace {

size_t bufflen(const luaL_Buffer *B) { return static_cast<size_t>(B->p - B->buffer); }
size_t bufffree(const luaL_Buffer *B) { return LUAL_BUFFERSIZE - bufflen(B); }

// Pushes n units stored low byte first at bytes.
void pushunits(lua_State *L, const char *bytes, size_t n) {
  lua_WChar units[LUAL_BUFFERSIZE / 2];
  for (size_t i = 0; i < n; i++) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes) + 2 * i;
    units[i] = static_cast<lua_WChar>(b[0] | (b[1] << 8));
  }
  lua_pushlwstring(L, units, n);
}

// Pushes what the buffer holds as one piece; 0 when it holds nothing.
int flushbuffer(luaL_Buffer *B) {
  size_t l = bufflen(B);
  if (l == 0) return 0;
  if (B->wide)
    pushunits(B->L, B->buffer, l / 2);
  else
    lua_pushlstring(B->L, B->buffer, l);
  B->p = B->buffer;
  B->lvl++;
  return 1;
}

// Joins pieces at the top while too many would remain or while the pieces
// gathered are longer than the next one down, keeping the stack shallow and
// the copying roughly logarithmic.
void combinepieces(luaL_Buffer *B) {
  if (B->lvl <= 1) return;
  lua_State *L = B->L;
  int toget = 1;
  size_t toplen = lua_strlen(L, -1);
  do {
    size_t l = lua_strlen(L, -(toget + 1));
    if (B->lvl - toget + 1 >= kPieceLimit || toplen > l) {
      toplen += l;
      toget++;
    } else {
      break;
    }
  } while (toget < B->lvl);
  lua_concat(L, toget);
  B->lvl = B->lvl - toget + 1;
}

}  // namespace

LUALIB_API char *luaL_prepbuffer(luaL_Buffer *B) {
  if (flushbuffer(B)) combinepieces(B);
  return B->buffer;
}

LUALIB_API void luaL_addlstring(luaL_Buffer *B, const char *s, size_t l) {
  while (l > 0) {
    size_t room = bufffree(B);
    if (room == 0) {
      luaL_prepbuffer(B);
      room = LUAL_BUFFERSIZE;
    }
    size_t n = l < room ? l : room;
    memcpy(B->p, s, n);
    B->p += n;
    s += n;
    l -= n;
  }
}

LUALIB_API void luaL_addstring(luaL_Buffer *B, const char *s) {
  luaL_addlstring(B, s, strlen(s));
}

LUALIB_API void luaL_addlwstring(luaL_Buffer *B, const lua_WChar *s, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (bufffree(B) < 2) luaL_prepbuffer(B);
    *B->p++ = static_cast<char>(s[i] & 0xFF);
    *B->p++ = static_cast<char>(s[i] >> 8);
  }
}

LUALIB_API void luaL_pushresult(luaL_Buffer *B) {
  flushbuffer(B);
  if (B->lvl == 0) {  // nothing collected: the empty string of the buffer's kind
    static const lua_WChar kEmpty[1] = {0};
    if (B->wide)
      lua_pushlwstring(B->L, kEmpty, 0);
    else
      lua_pushlstring(B->L, "", 0);
  } else {
    lua_concat(B->L, B->lvl);
  }
  B->lvl = 1;
}

LUALIB_API void luaL_addvalue(luaL_Buffer *B) {
  lua_State *L = B->L;
  size_t bytes;
  if (B->wide) {
    const lua_WChar *w = lua_towstring(L, -1);  // numbers become wide text
    if (!w) {
      luaL_error(L, "cannot add a %s value to a wide string buffer",
                 lua_typename(L, lua_type(L, -1)));
    }
    size_t n = lua_strlen(L, -1);
    bytes = 2 * n;
    if (bytes <= bufffree(B)) {
      luaL_addlwstring(B, w, n);
      lua_pop(L, 1);
      return;
    }
  } else {
    const char *s = lua_tostring(L, -1);  // numbers become text; null for wide strings
    if (!s) {
      luaL_error(L, "cannot add a %s value to a string buffer",
                 lua_typename(L, lua_type(L, -1)));
    }
    bytes = lua_strlen(L, -1);
    if (bytes <= bufffree(B)) {
      memcpy(B->p, s, bytes);
      B->p += bytes;
      lua_pop(L, 1);
      return;
    }
  }
  // Too long for the buffer: the value becomes a piece of its own.
  if (flushbuffer(B)) lua_insert(L, -2);
  B->lvl++;
  combinepieces(B);
}

LUALIB_API void luaL_buffinit(lua_State *L, luaL_Buffer *B) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
  B->wide = 0;
}

LUALIB_API void luaL_wbuffinit(lua_State *L, luaL_Buffer *B) {
  luaL_buffinit(L, B);
  B->wide = 1;
}

// ---------------------------------------------------------------------------
// Loading

LUALIB_API void luaL_setfileops(const luaL_FileOps *ops) { g_fileops = ops; }

LUALIB_API const luaL_FileOps *luaL_getfileops(void) { return g_fileops; }

namespace {

struct FileReader {
  const luaL_FileOps *ops;
  void *file;
  int pending;  // a byte read ahead and given back, or -1
  char buff[kReadBlock];
};

const char *readfile(lua_State *, void *ud, size_t *size) {
  FileReader *r = static_cast<FileReader *>(ud);
  size_t n = 0;
  if (r->pending >= 0) {
    // The byte read ahead starts the first block, so the block also holds
    // what follows it (the UTF-16 mark needs two bytes in one block).
    r->buff[n++] = static_cast<char>(r->pending);
    r->pending = -1;
    if (!r->ops->eof(r->file)) n += r->ops->read(r->file, r->buff + n, kReadBlock - n);
  } else {
    if (r->ops->eof(r->file)) return nullptr;
    n = r->ops->read(r->file, r->buff, kReadBlock);
  }
  *size = n;
  return n ? r->buff : nullptr;
}

// Pushes the "cannot read" message, removes the chunk name, returns 2.
int fileerror(lua_State *L, int fnameindex, int err) {
  const char *filename = lua_tostring(L, fnameindex) + 1;  // without the '@'
  lua_pushfstring(L, "cannot read %s: %s", filename, strerror(err ? err : ENOENT));
  lua_remove(L, fnameindex);
  return LUA_ERRFILE;
}

// Whether a first byte looks like text: a space or printable character of the
// "C" locale.
bool istextbyte(int c) { return (c >= 9 && c <= 13) || (c >= 32 && c <= 126); }

}  // namespace

LUALIB_API int luaL_loadfile(lua_State *L, const char *filename) {
  if (!filename) {
    lua_pushliteral(L, "cannot read a file without a name");
    return LUA_ERRFILE;
  }
  int fnameindex = lua_gettop(L) + 1;
  lua_pushfstring(L, "@%s", filename);
  const luaL_FileOps *ops = g_fileops;
  if (!ops) return fileerror(L, fnameindex, ENOENT);
  FileReader r;
  r.ops = ops;
  r.pending = -1;
  errno = 0;
  r.file = ops->open(filename, LUAL_FILEMODE_TEXT);
  if (!r.file) return fileerror(L, fnameindex, errno);
  unsigned char first;
  int c = ops->read(r.file, &first, 1) == 1 ? first : -1;
  if (istextbyte(c)) {
    r.pending = c;
  } else {
    // Precompiled chunks (ESC) and UTF-16 text (FF FE) are read untranslated.
    ops->close(r.file);
    errno = 0;
    r.file = ops->open(filename, LUAL_FILEMODE_BINARY);
    if (!r.file) return fileerror(L, fnameindex, errno);
  }
  int status = lua_load(L, readfile, &r, lua_tostring(L, -1));
  bool lost = ops->notopen(r.file) != 0;
  int err = errno;
  ops->close(r.file);
  if (lost) {
    lua_settop(L, fnameindex);
    return fileerror(L, fnameindex, err);
  }
  lua_remove(L, fnameindex);
  return status;
}

namespace {

struct BufferReader {
  const char *s;
  size_t size;
};

const char *readbuffer(lua_State *, void *ud, size_t *size) {
  BufferReader *r = static_cast<BufferReader *>(ud);
  if (r->size == 0) return nullptr;
  *size = r->size;
  r->size = 0;
  return r->s;
}

}  // namespace

LUALIB_API int luaL_loadbuffer(lua_State *L, const char *buff, size_t size, const char *name) {
  BufferReader r = {buff, size};
  return lua_load(L, readbuffer, &r, name);
}

// ---------------------------------------------------------------------------
// Running

namespace {

// Writes an error value that is not a handler's business to the standard
// error stream; values without narrow text are described instead of read.
void writeerror(lua_State *L, int idx) {
  if (const char *s = lua_tostring(L, idx)) {
    fprintf(stderr, "%s\n", s);
  } else if (lua_type(L, idx) == LUA_TWSTRING) {
    const lua_WChar *w = lua_towstring(L, idx);
    size_t n = lua_strlen(L, idx);
    for (size_t i = 0; i < n; i++) fputc(w[i] < 256 ? static_cast<int>(w[i]) : '?', stderr);
    fputc('\n', stderr);
  } else {
    fprintf(stderr, "(error object is a %s value)\n", lua_typename(L, lua_type(L, idx)));
  }
}

// After a failed load or run: hands the message at the top to "_ALERT" when
// that is a function, else writes it out; the message is popped either way.
void callalert(lua_State *L, int status) {
  if (status == 0) return;
  lua_pushliteral(L, "_ALERT");
  lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_isfunction(L, -1)) {
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    writeerror(L, -2);
    lua_pop(L, 2);
  }
}

int dochunk(lua_State *L, int status) {
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  callalert(L, status);
  return status;
}

}  // namespace

LUALIB_API int lua_dofile(lua_State *L, const char *filename) {
  return dochunk(L, luaL_loadfile(L, filename));
}

LUALIB_API int lua_dobuffer(lua_State *L, const char *buff, size_t size, const char *name) {
  return dochunk(L, luaL_loadbuffer(L, buff, size, name));
}

LUALIB_API int lua_dostring(lua_State *L, const char *str) {
  return lua_dobuffer(L, str, strlen(str), str);
}
