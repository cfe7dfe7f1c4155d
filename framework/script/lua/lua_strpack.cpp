// string.pack and string.unpack: values to and from binary strings.
//
// A format is a sequence of codes, each optionally preceded by 'w' (wide
// strings) and followed by a decimal count. Numbers are written in the current
// byte order: little-endian ('<' or '=', the program's own order, and the
// start) or big-endian ('>').
#include <stdint.h>
#include <string.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_strlib.h"

namespace {

// Counts above this are cut to it (a count is a repeat or a length).
const unsigned kMaxCount = 0x7FFFFFFF;

bool isdigit_c(int c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at *p (0 when there is none) and moves past it.
unsigned readcount(const char **p, const char *end) {
  unsigned n = 0;
  while (*p < end && isdigit_c(static_cast<unsigned char>(**p))) {
    unsigned d = static_cast<unsigned>(**p - '0');
    n = n > (kMaxCount - d) / 10 ? kMaxCount : n * 10 + d;
    (*p)++;
  }
  return n;
}

int badcode(lua_State *L, char code) {
  return luaL_argerror(L, 1, lua_pushfstring(L, "bad code `%c'", code));
}

// ---------------------------------------------------------------------------
// pack

struct Packer {
  luaL_Buffer b;
  bool bigendian;
  uint64_t written;  // bytes written so far
  // The padding block opened by the first '@' with a size.
  enum { kNoBlock, kOpen, kUsed } block;
  uint64_t blockstart;
  unsigned blocksize;
  char blockfill;
};

void putbyte(Packer *pk, unsigned v) {
  luaL_putchar(&pk->b, static_cast<char>(v & 0xFF));
  pk->written++;
}

// The n low bytes of v in the current byte order.
void putinteger(Packer *pk, uint64_t v, int n) {
  for (int i = 0; i < n; i++) {
    int shift = pk->bigendian ? 8 * (n - 1 - i) : 8 * i;
    putbyte(pk, static_cast<unsigned>(v >> shift));
  }
}

void putbytes(Packer *pk, const char *s, size_t n) {
  luaL_addlstring(&pk->b, s, n);
  pk->written += n;
}

void putunits(Packer *pk, const lua_WChar *w, size_t n) {
  for (size_t i = 0; i < n; i++) putinteger(pk, w[i], 2);
}

// One '@': opens the padding block, or pads up to its end once. The
// padding's length is known before it is written: a result it would make
// too long is refused first.
void padblock(lua_State *L, Packer *pk, unsigned size, unsigned fill) {
  if (pk->block == Packer::kNoBlock) {
    if (size == 0) return;
    pk->block = Packer::kOpen;
    pk->blockstart = pk->written;
    pk->blocksize = size;
    pk->blockfill = static_cast<char>(fill & 0xFF);
  } else if (pk->block == Packer::kOpen) {
    pk->block = Packer::kUsed;
    const uint64_t done = pk->written - pk->blockstart;
    if (done >= pk->blocksize) return;
    uint64_t missing = pk->blocksize - done;
    luaL_checkresultsize(L, static_cast<lua_Number>(pk->written + missing));
    char run[LUAL_BUFFERSIZE];
    memset(run, pk->blockfill, sizeof(run));
    while (missing > 0) {
      const size_t n = missing < sizeof(run) ? static_cast<size_t>(missing) : sizeof(run);
      putbytes(pk, run, n);
      missing -= n;
    }
  }
}

// A string argument with its length prefix (lensize bytes, 0 for none) and,
// for 'z', a terminating zero.
void putstring(lua_State *L, Packer *pk, int arg, bool wide, int lensize, bool terminate) {
  size_t n;
  if (wide) {
    const lua_WChar *w = luaL_checkwstring(L, arg, &n);
    if (lensize) putinteger(pk, n, lensize);
    putunits(pk, w, n);
    if (terminate) putinteger(pk, 0, 2);
  } else {
    const char *s = luaL_checklstring(L, arg, &n);
    if (lensize) putinteger(pk, n, lensize);
    putbytes(pk, s, n);
    if (terminate) putbyte(pk, 0);
  }
}

// Writes one value of code c from argument arg.
void packone(lua_State *L, Packer *pk, char c, bool wide, int arg) {
  switch (c) {
    case 'b':
    case 'c':
      putinteger(pk, lua_numtounsigned(luaL_checknumber(L, arg)), 1);
      break;
    case 'h':
    case 'H':
      putinteger(pk, lua_numtounsigned(luaL_checknumber(L, arg)), 2);
      break;
    case 'i':
    case 'l':
    case 'I':
    case 'L':
      putinteger(pk, lua_numtounsigned(luaL_checknumber(L, arg)), 4);
      break;
    case 'f': {
      float f = strlib_tofloat(luaL_checknumber(L, arg));
      uint32_t bits;
      memcpy(&bits, &f, sizeof(bits));
      putinteger(pk, bits, 4);
      break;
    }
    case 'd':
    case 'n': {
      double d = luaL_checknumber(L, arg);
      uint64_t bits;
      memcpy(&bits, &d, sizeof(bits));
      putinteger(pk, bits, 8);
      break;
    }
    case 'B':
      luaL_argcheck(L, lua_isboolean(L, arg), arg, "expected a boolean");
      putbyte(pk, lua_toboolean(L, arg) ? 1 : 0);
      break;
    case 'A': putstring(L, pk, arg, wide, 0, false); break;
    case 'z': putstring(L, pk, arg, wide, 0, true); break;
    case 'p': putstring(L, pk, arg, wide, 1, false); break;
    case 'P': putstring(L, pk, arg, wide, 2, false); break;
    case 'a': putstring(L, pk, arg, wide, 4, false); break;
    default: break;
  }
}

bool takesargument(char c) { return strchr("bchHilILfdnBAzpPa", c) != nullptr && c != '\0'; }

}  // namespace

int strlib_pack(lua_State *L) {
  size_t fl;
  const char *p = luaL_checklstring(L, 1, &fl);
  const char *end = p + fl;
  int arg = 2;
  Packer pk;
  luaL_buffinit(L, &pk.b);
  pk.bigendian = false;
  pk.written = 0;
  pk.block = Packer::kNoBlock;
  pk.blockstart = 0;
  pk.blocksize = 0;
  pk.blockfill = 0;
  while (p < end) {
    bool wide = false;
    char c = *p++;
    if (c == 'w') {
      if (p == end) break;  // a 'w' at the end ends the format
      wide = true;
      c = *p++;
    }
    if (c == '@') {
      unsigned size = readcount(&p, end);
      unsigned fill = 0;
      if (p < end && *p == ':') {
        p++;
        fill = readcount(&p, end);
      }
      padblock(L, &pk, size, fill);
      continue;
    }
    unsigned count = readcount(&p, end);
    if (count == 0) count = 1;
    switch (c) {
      case ' ':
      case ',':
        break;
      case '<':
      case '=':
        pk.bigendian = false;
        break;
      case '>':
        pk.bigendian = true;
        break;
      default:
        if (!takesargument(c)) return badcode(L, c);
        for (unsigned i = 0; i < count; i++) packone(L, &pk, c, wide, arg++);
        break;
    }
  }
  luaL_pushresult(&pk.b);
  return 1;
}

// ---------------------------------------------------------------------------
// unpack

namespace {

struct Unpacker {
  const unsigned char *data;
  size_t len;
  size_t pos;  // next byte to read, from 0
  bool bigendian;
};

bool available(const Unpacker *u, uint64_t n) { return u->pos <= u->len && n <= u->len - u->pos; }

// Reads n bytes at pos as an unsigned integer in the current byte order.
uint64_t getinteger(const Unpacker *u, size_t pos, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; i++) {
    int shift = u->bigendian ? 8 * (n - 1 - i) : 8 * i;
    v |= static_cast<uint64_t>(u->data[pos + static_cast<size_t>(i)]) << shift;
  }
  return v;
}

// Pushes n units read from pos as a wide string.
void pushunits(lua_State *L, const Unpacker *u, size_t pos, size_t n) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  for (size_t i = 0; i < n; i++) {
    lua_WChar w = static_cast<lua_WChar>(getinteger(u, pos + 2 * i, 2));
    luaL_addlwstring(&b, &w, 1);
  }
  luaL_pushresult(&b);
}

// Pushes n bytes (or wide units) from the current position and moves past
// them; false, with nothing read, when the data is too short.
bool pushdata(lua_State *L, Unpacker *u, uint64_t skip, uint64_t n, bool wide) {
  uint64_t bytes = wide ? 2 * n : n;
  if (!available(u, skip + bytes)) return false;
  size_t at = u->pos + static_cast<size_t>(skip);
  if (wide)
    pushunits(L, u, at, static_cast<size_t>(n));
  else
    lua_pushlstring(L, reinterpret_cast<const char *>(u->data) + at, static_cast<size_t>(n));
  u->pos = at + static_cast<size_t>(bytes);
  return true;
}

// Pushes the string up to the next zero byte (or zero unit), which is
// skipped; false when the data ends first.
bool pushterminated(lua_State *L, Unpacker *u, bool wide) {
  size_t step = wide ? 2 : 1;
  for (size_t at = u->pos; at + step <= u->len; at += step) {
    if (getinteger(u, at, static_cast<int>(step)) != 0) continue;
    size_t n = (at - u->pos) / step;
    pushdata(L, u, 0, n, wide);
    u->pos += step;  // the terminator
    return true;
  }
  return false;
}

// Reads one value of code c (count is the length for 'A'); false when the
// data is too short, with nothing pushed.
bool unpackone(lua_State *L, Unpacker *u, char c, bool wide, unsigned count) {
  int size = 0;
  bool issigned = false;
  switch (c) {
    case 'b': size = 1; break;
    case 'c': size = 1; issigned = true; break;
    case 'h': size = 2; issigned = true; break;
    case 'H': size = 2; break;
    case 'i':
    case 'l': size = 4; issigned = true; break;
    case 'I':
    case 'L': size = 4; break;
    case 'f': {
      if (!available(u, 4)) return false;
      uint32_t bits = static_cast<uint32_t>(getinteger(u, u->pos, 4));
      float f;
      memcpy(&f, &bits, sizeof(f));
      lua_pushnumber(L, f);
      u->pos += 4;
      return true;
    }
    case 'd':
    case 'n': {
      if (!available(u, 8)) return false;
      uint64_t bits = getinteger(u, u->pos, 8);
      double d;
      memcpy(&d, &bits, sizeof(d));
      lua_pushnumber(L, d);
      u->pos += 8;
      return true;
    }
    case 'B':
      if (!available(u, 1)) return false;
      lua_pushboolean(L, u->data[u->pos++] != 0);
      return true;
    case 'A':
      return pushdata(L, u, 0, count, wide);
    case 'z':
      return pushterminated(L, u, wide);
    case 'p':
    case 'P':
    case 'a': {
      int lensize = c == 'p' ? 1 : c == 'P' ? 2 : 4;
      if (!available(u, static_cast<uint64_t>(lensize))) return false;
      uint64_t n = getinteger(u, u->pos, lensize);
      return pushdata(L, u, static_cast<uint64_t>(lensize), n, wide);
    }
    default:
      return false;
  }
  if (!available(u, static_cast<uint64_t>(size))) return false;
  uint64_t v = getinteger(u, u->pos, size);
  u->pos += static_cast<size_t>(size);
  lua_Number n;
  if (issigned) {
    uint64_t sign = uint64_t{1} << (8 * size - 1);
    n = (v & sign) ? -static_cast<lua_Number>((sign << 1) - v) : static_cast<lua_Number>(v);
  } else {
    n = static_cast<lua_Number>(v);
  }
  lua_pushnumber(L, n);
  return true;
}

bool isvaluecode(char c) { return c != '\0' && strchr("bchHilILfdnBAzpPa", c) != nullptr; }

}  // namespace

int strlib_unpack(lua_State *L) {
  size_t dl, fl;
  const char *data = luaL_checklstring(L, 1, &dl);
  const char *p = luaL_checklstring(L, 2, &fl);
  const char *end = p + fl;
  int init = luaL_optint(L, 3, 1);
  lua_settop(L, 3);
  lua_pushnil(L);  // the place of the position
  int posindex = lua_gettop(L);
  Unpacker u;
  u.data = reinterpret_cast<const unsigned char *>(data);
  u.len = dl;
  u.bigendian = false;
  // A start before the data reads nothing.
  bool done = init < 1;
  u.pos = done ? 0 : static_cast<size_t>(init - 1);
  while (!done && p < end) {
    bool wide = false;
    char c = *p++;
    if (c == 'w') {
      if (p == end) break;
      wide = true;
      c = *p++;
    }
    unsigned count = readcount(&p, end);
    if (count == 0) count = 1;
    switch (c) {
      case ' ':
      case ',':
        break;
      case '<':
      case '=':
        u.bigendian = false;
        break;
      case '>':
        u.bigendian = true;
        break;
      case 'A':
        done = !unpackone(L, &u, c, wide, count);
        break;
      default:
        if (!isvaluecode(c)) return badcode(L, c);
        for (unsigned i = 0; i < count && !done; i++) done = !unpackone(L, &u, c, wide, 0);
        break;
    }
  }
  lua_Number next = init < 1 ? static_cast<lua_Number>(init) : static_cast<lua_Number>(u.pos) + 1;
  lua_pushnumber(L, next);
  lua_replace(L, posindex);
  return lua_gettop(L) - posindex + 1;
}
