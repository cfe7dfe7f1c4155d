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
constexpr int kFreeListRef = 1;  // head of the free list of references
constexpr int kSizesRef = 2;     // the weak table of table sizes
constexpr int kReservedRefs = 2;

// Pieces a buffer may leave on the stack before it joins them.
constexpr int kPieceLimit = LUA_MINSTACK / 2;

// Bytes the file reader hands to lua_load per call.
constexpr size_t kReadBlock = 512;

const luaL_FileOps *g_fileops = nullptr;

// Turns a relative stack index into an absolute one; pseudo-indices stay.
int absindex(lua_State *L, int i) {
  return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1;
}

int tagerror(lua_State *L, int narg, int tag) {
  return luaL_typerror(L, narg, lua_typename(L, tag));
}

// Registry entries by string key.
void pushregistered(lua_State *L, const char *key) {
  lua_pushstring(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

}  // namespace

LUALIB_API int luaL_num2int(lua_Number n) {
  return static_cast<int>(lua_numtounsigned(n));
}

// ---------------------------------------------------------------------------
// Errors and argument checks

namespace {

// How the running program function was called, for argument errors.
struct CalleeName {
  const char *name = "?";
  bool method = false;  // called as a method: argument 1 is self
};

CalleeName runningfunction(lua_State *L) {
  CalleeName callee;
  lua_Debug frame;
  if (lua_getstack(L, 0, &frame)) {
    lua_getinfo(L, "n", &frame);
    if (frame.name) callee.name = frame.name;
    callee.method = frame.namewhat && strcmp(frame.namewhat, "method") == 0;
  }
  return callee;
}

}  // namespace

LUALIB_API int luaL_argerror(lua_State *L, int narg, const char *extramsg) {
  const CalleeName callee = runningfunction(L);
  if (callee.method) {
    // The script wrote the arguments after self: count as it did.
    if (--narg == 0) return luaL_error(L, "calling `%s' on bad self (%s)", callee.name, extramsg);
  }
  return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, callee.name, extramsg);
}

LUALIB_API int luaL_typerror(lua_State *L, int narg, const char *tname) {
  const char *given = lua_typename(L, lua_type(L, narg));
  return luaL_argerror(L, narg, lua_pushfstring(L, "%s expected, got %s", tname, given));
}

// Only levels with a known line get a position; others an empty prefix.
LUALIB_API void luaL_where(lua_State *L, int level) {
  lua_Debug frame;
  if (lua_getstack(L, level, &frame) && lua_getinfo(L, "Sl", &frame) && frame.currentline > 0) {
    lua_pushfstring(L, "%s:%d: ", frame.short_src, frame.currentline);
    return;
  }
  lua_pushliteral(L, "");
}

LUALIB_API int luaL_error(lua_State *L, const char *fmt, ...) {
  luaL_where(L, 1);
  va_list args;
  va_start(args, fmt);
  lua_pushvfstring(L, fmt, args);
  va_end(args);
  lua_concat(L, 2);
  return lua_error(L);
}

LUALIB_API void luaL_checkstack(lua_State *L, int space, const char *mes) {
  if (lua_checkstack(L, space) == 0) luaL_error(L, "stack overflow (%s)", mes);
}

LUALIB_API void luaL_checktype(lua_State *L, int narg, int tag) {
  if (lua_type(L, narg) != tag) tagerror(L, narg, tag);
}

LUALIB_API void luaL_checkany(lua_State *L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

namespace {

// Stores the length of the string argument narg when the caller asked.
void givelength(lua_State *L, int narg, size_t *len) {
  if (len != nullptr) *len = lua_strlen(L, narg);
}

}  // namespace

LUALIB_API const char *luaL_checklstring(lua_State *L, int narg, size_t *len) {
  const char *text = lua_tostring(L, narg);  // null for wide strings as well
  if (text == nullptr) tagerror(L, narg, LUA_TSTRING);
  givelength(L, narg, len);
  return text;
}

LUALIB_API const char *luaL_optlstring(lua_State *L, int narg, const char *def, size_t *len) {
  if (!lua_isnoneornil(L, narg)) return luaL_checklstring(L, narg, len);
  if (len != nullptr) *len = def ? strlen(def) : 0;
  return def;
}

LUALIB_API const lua_WChar *luaL_checkwstring(lua_State *L, int narg, size_t *len) {
  const lua_WChar *units = lua_towstring(L, narg);
  if (units == nullptr) tagerror(L, narg, LUA_TWSTRING);
  givelength(L, narg, len);
  return units;
}

LUALIB_API lua_Number luaL_checknumber(lua_State *L, int narg) {
  const lua_Number value = lua_tonumber(L, narg);
  // lua_tonumber answers 0 for anything that is not a number.
  if (value == 0 && lua_isnumber(L, narg) == 0) tagerror(L, narg, LUA_TNUMBER);
  return value;
}

LUALIB_API lua_Number luaL_optnumber(lua_State *L, int narg, lua_Number def) {
  return lua_isnoneornil(L, narg) ? def : luaL_checknumber(L, narg);
}

// ---------------------------------------------------------------------------
// Metatables

LUALIB_API int luaL_getmetafield(lua_State *L, int obj, const char *event) {
  if (lua_getmetatable(L, obj) == 0) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  const bool found = lua_isnil(L, -1) == 0;
  if (found)
    lua_remove(L, -2);  // the metatable; the field stays
  else
    lua_pop(L, 2);
  return found ? 1 : 0;
}

LUALIB_API int luaL_callmeta(lua_State *L, int obj, const char *event) {
  const int self = absindex(L, obj);
  if (luaL_getmetafield(L, self, event) == 0) return 0;
  lua_pushvalue(L, self);
  lua_call(L, 1, 1);
  return 1;
}

// Named metatables are kept both ways in the registry: the name gives the
// table, the table gives the name (for luaL_checkudata).
LUALIB_API int luaL_newmetatable(lua_State *L, const char *tname) {
  pushregistered(L, tname);
  if (lua_isnil(L, -1) == 0) return 0;  // the name is taken: its value stays pushed
  lua_pop(L, 1);
  lua_newtable(L);
  const int metatable = lua_gettop(L);
  lua_pushstring(L, tname);
  lua_pushvalue(L, metatable);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, metatable);
  lua_pushstring(L, tname);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 1;
}

LUALIB_API void luaL_getmetatable(lua_State *L, const char *tname) { pushregistered(L, tname); }

LUALIB_API void *luaL_checkudata(lua_State *L, int ud, const char *tname) {
  if (lua_getmetatable(L, ud) == 0) return nullptr;
  lua_rawget(L, LUA_REGISTRYINDEX);  // the name registered for that metatable
  const char *registered = lua_tostring(L, -1);
  const bool named = registered != nullptr && strcmp(registered, tname) == 0;
  lua_pop(L, 1);
  return named ? lua_touserdata(L, ud) : nullptr;
}

// ---------------------------------------------------------------------------
// Registration

LUALIB_API int luaL_findstring(const char *name, const char *const list[]) {
  for (int i = 0; list[i] != nullptr; ++i) {
    if (strcmp(list[i], name) == 0) return i;
  }
  return -1;
}

namespace {

// Pushes the global table libname, made (and stored) when the global is nil.
void pushlibrary(lua_State *L, const char *libname) {
  lua_pushstring(L, libname);
  lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_isnil(L, -1) == 0) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushstring(L, libname);
  lua_pushvalue(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

LUALIB_API void luaL_openlib(lua_State *L, const char *libname, const luaL_reg *l, int nup) {
  if (libname != nullptr) {
    pushlibrary(L, libname);
    lua_insert(L, -(nup + 1));  // below the upvalues
  }
  const int library = lua_gettop(L) - nup;
  const int firstup = library + 1;
  for (const luaL_reg *entry = l; entry->name != nullptr; ++entry) {
    lua_pushstring(L, entry->name);
    for (int up = firstup; up < firstup + nup; ++up) lua_pushvalue(L, up);
    lua_pushcclosure(L, entry->func, nup);
    lua_settable(L, library);
  }
  lua_pop(L, nup);
}

// ---------------------------------------------------------------------------
// Table sizes and references

namespace {

// The value at the top as a size, or -1 when it is not a number (a numeric
// string counts, as lua_isnumber says); then npop values are popped.
int takesize(lua_State *L, int npop) {
  int size = -1;
  if (lua_isnumber(L, -1)) size = lua_numtoint(lua_tonumber(L, -1));
  lua_pop(L, npop);
  return size;
}

// The numeric field "n" of table t, or -1.
int fieldsize(lua_State *L, int t) {
  lua_pushliteral(L, "n");
  lua_rawget(L, t);
  return takesize(L, 1);
}

// Pushes the sizes table, made on first use: weak keys, so a table dies
// with its recorded size.
void pushsizes(lua_State *L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kSizesRef);
  if (lua_isnil(L, -1) == 0) return;
  lua_pop(L, 1);
  lua_newtable(L);
  const int sizes = lua_gettop(L);
  lua_pushvalue(L, sizes);
  lua_setmetatable(L, sizes);  // its own metatable
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, sizes);
  lua_pushvalue(L, sizes);
  lua_rawseti(L, LUA_REGISTRYINDEX, kSizesRef);
}

// The entry of table t in the sizes table, or -1.
int recordedsize(lua_State *L, int t) {
  pushsizes(L);
  lua_pushvalue(L, t);
  lua_rawget(L, -2);
  return takesize(L, 2);
}

// The number of non-nil elements from 1 up to the first nil, or up to the
// last int position.
int leadingelements(lua_State *L, int t) {
  int count = 0;
  while (count < INT_MAX) {
    lua_rawgeti(L, t, count + 1);
    const bool end = lua_isnil(L, -1) != 0;
    lua_pop(L, 1);
    if (end) break;
    ++count;
  }
  return count;
}

}  // namespace

LUALIB_API void luaL_setn(lua_State *L, int t, int n) {
  t = absindex(L, t);
  if (fieldsize(L, t) >= 0) {  // the table keeps its own count
    lua_pushliteral(L, "n");
    lua_pushnumber(L, static_cast<lua_Number>(n));
    lua_rawset(L, t);
    return;
  }
  pushsizes(L);
  lua_pushvalue(L, t);
  lua_pushnumber(L, static_cast<lua_Number>(n));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

LUALIB_API int luaL_getn(lua_State *L, int t) {
  t = absindex(L, t);
  int size = fieldsize(L, t);
  if (size < 0) size = recordedsize(L, t);
  if (size < 0) size = leadingelements(L, t);
  return size;
}

// Free references form a list through the table: slot kFreeListRef holds
// the first free key, and each free slot the next one (0 ends the list).
LUALIB_API int luaL_ref(lua_State *L, int t) {
  t = absindex(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL;
  }
  lua_rawgeti(L, t, kFreeListRef);
  int ref = lua_numtoint(lua_tonumber(L, -1));
  lua_pop(L, 1);
  if (ref != 0) {
    lua_rawgeti(L, t, ref);  // unlink the key from the free list
    lua_rawseti(L, t, kFreeListRef);
  } else {
    // A new key past the table's size, above the reserved ones.
    const int size = luaL_getn(L, t);
    ref = (size < kReservedRefs ? kReservedRefs : size) + 1;
    luaL_setn(L, t, ref);
  }
  lua_rawseti(L, t, ref);
  return ref;
}

LUALIB_API void luaL_unref(lua_State *L, int t, int ref) {
  if (ref < 0) return;
  t = absindex(L, t);
  lua_rawgeti(L, t, kFreeListRef);  // the key becomes the list's head
  lua_rawseti(L, t, ref);
  lua_pushnumber(L, static_cast<lua_Number>(ref));
  lua_rawseti(L, t, kFreeListRef);
}

// ---------------------------------------------------------------------------
// String buffers
//
// Bytes collect in the buffer's own array; when it fills, its contents go to
// the stack as a piece (a string, or for a wide buffer a wide string of half
// as many units). Pieces are joined as they come, so that few stay on the
// stack and long results are not copied over and over. The result's length
// is checked against LUAL_MAXRESULT whenever the array is flushed and before
// a long string or value is copied in, so a buffer never holds more.

LUALIB_API void luaL_checkresultsize(lua_State *L, lua_Number bytes) {
  if (bytes > static_cast<lua_Number>(LUAL_MAXRESULT)) luaL_error(L, "resulting string too large");
}

namespace {

size_t usedbytes(const luaL_Buffer *B) { return static_cast<size_t>(B->p - B->buffer); }
size_t freebytes(const luaL_Buffer *B) { return LUAL_BUFFERSIZE - usedbytes(B); }

// The bytes collected so far, in the array and in the pieces (a wide piece
// holds two bytes a unit), with `above` values lying on the pieces.
lua_Number collectedbytes(const luaL_Buffer *B, int above) {
  lua_Number total = static_cast<lua_Number>(usedbytes(B));
  const lua_Number unitbytes = B->wide ? 2 : 1;
  for (int i = 1; i <= B->lvl; ++i)
    total += unitbytes * static_cast<lua_Number>(lua_strlen(B->L, -(above + i)));
  return total;
}

// Refuses to let the result grow by `more` bytes past LUAL_MAXRESULT.
void checkgrowth(const luaL_Buffer *B, int above, lua_Number more) {
  luaL_checkresultsize(B->L, collectedbytes(B, above) + more);
}

// Pushes the count units stored low byte first at bytes.
void pushstoredunits(lua_State *L, const char *bytes, size_t count) {
  lua_WChar units[LUAL_BUFFERSIZE / 2];
  const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes);
  for (size_t i = 0; i < count; ++i) units[i] = static_cast<lua_WChar>(b[2 * i] | (b[2 * i + 1] << 8));
  lua_pushlwstring(L, units, count);
}

// Moves what the array holds to the stack as a new piece. False (nothing
// pushed) when it holds nothing.
bool emitpiece(luaL_Buffer *B) {
  const size_t used = usedbytes(B);
  if (used == 0) return false;
  if (B->wide)
    pushstoredunits(B->L, B->buffer, used / 2);
  else
    lua_pushlstring(B->L, B->buffer, used);
  B->p = B->buffer;
  ++B->lvl;
  return true;
}

// Joins the top pieces: as many as needed to leave fewer than kPieceLimit,
// and further while the joined part is longer than the piece below it.
void joinpieces(luaL_Buffer *B) {
  lua_State *L = B->L;
  int take = 1;
  size_t joined = lua_strlen(L, -1);
  while (take < B->lvl) {
    const size_t below = lua_strlen(L, -(take + 1));
    const bool toomany = B->lvl - take + 1 >= kPieceLimit;
    if (!toomany && joined <= below) break;
    joined += below;
    ++take;
  }
  lua_concat(L, take);
  B->lvl -= take - 1;
}

}  // namespace

LUALIB_API char *luaL_prepbuffer(luaL_Buffer *B) {
  checkgrowth(B, 0, 0);
  if (emitpiece(B) && B->lvl > 1) joinpieces(B);
  return B->buffer;
}

LUALIB_API void luaL_addlstring(luaL_Buffer *B, const char *s, size_t l) {
  if (l <= freebytes(B)) {  // the common case: it fits at once
    if (l != 0) memcpy(B->p, s, l);
    B->p += l;
    return;
  }
  checkgrowth(B, 0, static_cast<lua_Number>(l));
  while (l > 0) {
    if (freebytes(B) == 0) luaL_prepbuffer(B);
    const size_t chunk = l < freebytes(B) ? l : freebytes(B);
    memcpy(B->p, s, chunk);
    B->p += chunk;
    s += chunk;
    l -= chunk;
  }
}

LUALIB_API void luaL_addstring(luaL_Buffer *B, const char *s) {
  luaL_addlstring(B, s, strlen(s));
}

LUALIB_API void luaL_addlwstring(luaL_Buffer *B, const lua_WChar *s, size_t count) {
  if (2 * static_cast<lua_Number>(count) > static_cast<lua_Number>(freebytes(B)))
    checkgrowth(B, 0, 2 * static_cast<lua_Number>(count));
  for (const lua_WChar *end = s + count; s != end; ++s) {
    if (freebytes(B) < 2) luaL_prepbuffer(B);
    B->p[0] = static_cast<char>(*s & 0xFF);
    B->p[1] = static_cast<char>(*s >> 8);
    B->p += 2;
  }
}

LUALIB_API void luaL_pushresult(luaL_Buffer *B) {
  checkgrowth(B, 0, 0);
  emitpiece(B);
  if (B->lvl > 0) {
    lua_concat(B->L, B->lvl);
  } else if (B->wide) {  // nothing collected: the empty string of the buffer's kind
    static const lua_WChar kNoUnits[1] = {0};
    lua_pushlwstring(B->L, kNoUnits, 0);
  } else {
    lua_pushlstring(B->L, "", 0);
  }
  B->lvl = 1;
}

LUALIB_API void luaL_addvalue(luaL_Buffer *B) {
  lua_State *L = B->L;
  // Numbers convert in place to the buffer's kind of text; a value of the
  // other kind (or no text at all) is refused.
  size_t bytes = 0;
  const void *data = nullptr;
  if (B->wide) {
    data = lua_towstring(L, -1);
    if (data == nullptr)
      luaL_error(L, "cannot add a %s value to a wide string buffer", lua_typename(L, lua_type(L, -1)));
    bytes = 2 * lua_strlen(L, -1);
  } else {
    data = lua_tostring(L, -1);
    if (data == nullptr)
      luaL_error(L, "cannot add a %s value to a string buffer", lua_typename(L, lua_type(L, -1)));
    bytes = lua_strlen(L, -1);
  }
  if (bytes <= freebytes(B)) {
    if (B->wide)
      luaL_addlwstring(B, static_cast<const lua_WChar *>(data), bytes / 2);
    else
      luaL_addlstring(B, static_cast<const char *>(data), bytes);
    lua_pop(L, 1);
    return;
  }
  // Too long for the array: the value becomes a piece of its own, after
  // what the array held.
  checkgrowth(B, 1, static_cast<lua_Number>(bytes));
  if (emitpiece(B)) lua_insert(L, -2);
  ++B->lvl;
  joinpieces(B);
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
  char block[kReadBlock];
};

const char *readfile(lua_State *, void *ud, size_t *size) {
  FileReader *r = static_cast<FileReader *>(ud);
  size_t n = 0;
  if (r->pending >= 0) {
    // The byte read ahead starts the first block, so the block also holds
    // what follows it (the UTF-16 mark needs two bytes in one block).
    r->block[n++] = static_cast<char>(r->pending);
    r->pending = -1;
    if (!r->ops->eof(r->file)) n += r->ops->read(r->file, r->block + n, kReadBlock - n);
  } else {
    if (r->ops->eof(r->file)) return nullptr;
    n = r->ops->read(r->file, r->block, kReadBlock);
  }
  *size = n;
  return n ? r->block : nullptr;
}

// Replaces the chunk name at nameslot by the "cannot read" message for the
// error number err (no number: the file is missing); answers LUA_ERRFILE.
int cannotread(lua_State *L, int nameslot, int err) {
  const char *filename = lua_tostring(L, nameslot) + 1;  // without the '@'
  lua_pushfstring(L, "cannot read %s: %s", filename, strerror(err ? err : ENOENT));
  lua_remove(L, nameslot);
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
  lua_pushfstring(L, "@%s", filename);
  const int nameslot = lua_gettop(L);
  const luaL_FileOps *ops = g_fileops;
  if (!ops) return cannotread(L, nameslot, ENOENT);
  FileReader r;
  r.ops = ops;
  r.pending = -1;
  errno = 0;
  r.file = ops->open(filename, LUAL_FILEMODE_TEXT);
  if (!r.file) return cannotread(L, nameslot, errno);
  unsigned char first;
  const int c = ops->read(r.file, &first, 1) == 1 ? first : -1;
  if (istextbyte(c)) {
    r.pending = c;
  } else {
    // Precompiled chunks (ESC) and UTF-16 text (FF FE) are read untranslated.
    ops->close(r.file);
    errno = 0;
    r.file = ops->open(filename, LUAL_FILEMODE_BINARY);
    if (!r.file) return cannotread(L, nameslot, errno);
  }
  const int status = lua_load(L, readfile, &r, lua_tostring(L, nameslot));
  const bool lost = ops->notopen(r.file) != 0;
  const int err = errno;
  ops->close(r.file);
  if (lost) {  // whatever the load gave is not the file's
    lua_settop(L, nameslot);
    return cannotread(L, nameslot, err);
  }
  lua_remove(L, nameslot);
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
void reportfailure(lua_State *L) {
  lua_pushliteral(L, "_ALERT");
  lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_isfunction(L, -1)) {
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return;
  }
  writeerror(L, -2);
  lua_pop(L, 2);
}

// Runs the chunk that a load with this status left, keeping all results.
int runloaded(lua_State *L, int status) {
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status != 0) reportfailure(L);
  return status;
}

}  // namespace

LUALIB_API int lua_dofile(lua_State *L, const char *filename) {
  return runloaded(L, luaL_loadfile(L, filename));
}

LUALIB_API int lua_dobuffer(lua_State *L, const char *buff, size_t size, const char *name) {
  return runloaded(L, luaL_loadbuffer(L, buff, size, name));
}

LUALIB_API int lua_dostring(lua_State *L, const char *str) {
  return lua_dobuffer(L, str, strlen(str), str);
}
