// Reader of precompiled chunks. Every failure is a syntax error naming the
// chunk; counts read from the chunk never size an allocation beyond what
// the chunk actually delivers (vectors grow as their data arrives).
#include <string.h>

#include "framework/script/lua/lua_debug.h"
#include "framework/script/lua/lua_do.h"
#include "framework/script/lua/lua_func.h"
#include "framework/script/lua/lua_mem.h"
#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_string.h"
#include "framework/script/lua/lua_undump.h"
#include "framework/script/lua/lua_zio.h"

namespace {

struct LoadState {
  lua_State *L;
  ZIO *Z;
  Mbuffer *b;
  int swap;
  const char *name;
  int depth;  // functions being read, the main one included
};

// Nesting of function prototypes a chunk may hold: the parser's bound on
// syntax levels, so every chunk compiled from source loads, while a damaged
// or hostile chain of prototypes ends in an error instead of exhausting the
// reader's stack.
const int kMaxFunctionDepth = LUA_MAXPARSERLEVEL;

// First growth step of a vector read from a chunk.
const int kFirstChunk = 64;

[[noreturn]] void error(LoadState *S, const char *fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaO_pushvfstring(S->L, fmt, argp);
  va_end(argp);
  luaD_throw(S->L, LUA_ERRSYNTAX);
}

[[noreturn]] void unexpectedEOZ(LoadState *S) { error(S, "unexpected end of file in %s", S->name); }

int ezgetc(LoadState *S) {
  int c = zgetc(S->Z);
  if (c == EOZ) unexpectedEOZ(S);
  return c;
}

void ezread(LoadState *S, void *b, size_t n) {
  if (luaZ_read(S->Z, b, n) != 0) unexpectedEOZ(S);
}

void swapbytes(void *p, size_t n) {
  unsigned char *b = static_cast<unsigned char *>(p);
  for (size_t i = 0; i < n / 2; i++) {
    unsigned char t = b[i];
    b[i] = b[n - 1 - i];
    b[n - 1 - i] = t;
  }
}

// A scalar of n bytes in the chunk's byte order.
void LoadScalar(LoadState *S, void *p, size_t n) {
  ezread(S, p, n);
  if (S->swap) swapbytes(p, n);
}

int LoadByte(LoadState *S) { return ezgetc(S); }

int LoadInt(LoadState *S) {
  int32_t x;
  LoadScalar(S, &x, 4);
  if (x < 0) error(S, "bad integer in %s", S->name);
  return cast(int, x);
}

size_t LoadSize(LoadState *S) {
  uint32_t x;
  LoadScalar(S, &x, 4);
  return cast(size_t, x);
}

lua_Number LoadNumber(LoadState *S) {
  lua_Number x;
  LoadScalar(S, &x, sizeof(x));
  return x;
}

// Reads n bytes into the load buffer, growing it step by step.
char *LoadBytes(LoadState *S, size_t n) {
  size_t have = 0;
  size_t cap = 0;
  while (have < n) {
    size_t step = (cap == 0) ? 256 : cap;  // double each time
    size_t want = (n - have < step) ? n - have : step;
    luaZ_openspace(S->L, S->b, have + want);
    cap = have + want;
    ezread(S, luaZ_buffer(S->b) + have, want);
    have += want;
  }
  return luaZ_buffer(S->b);
}

TString *LoadString(LoadState *S) {
  size_t size = LoadSize(S);
  if (size == 0) return NULL;
  char *s = LoadBytes(S, size);
  return luaS_newlstr(S->L, s, size - 1);  // the last byte is the terminator
}

// A string that must be present.
TString *LoadRequiredString(LoadState *S) {
  TString *ts = LoadString(S);
  if (ts == NULL) error(S, "bad string in %s", S->name);
  return ts;
}

TString *LoadWString(LoadState *S) {
  size_t size = LoadSize(S);
  if (size == 0) error(S, "bad string in %s", S->name);
  if (size > MAX_SIZET / sizeof(lua_WChar)) error(S, "bad string in %s", S->name);
  char *s = LoadBytes(S, size * sizeof(lua_WChar));
  lua_WChar *units = reinterpret_cast<lua_WChar *>(s);  // buffer blocks are malloc-aligned
  if (S->swap) {
    for (size_t i = 0; i < size; i++) swapbytes(&units[i], sizeof(lua_WChar));
  }
  return luaS_newlwstr(S->L, units, size - 1);
}

// Grows a vector of the prototype to newsize entries, clearing the new ones,
// so that the prototype owns every block and stays valid for the collector.
template <typename T>
void growvector(LoadState *S, T *&v, int &size, int newsize) {
  luaM_reallocvector(S->L, v, size, newsize, T);
  memset(static_cast<void *>(v + size), 0, sizeof(T) * cast(size_t, newsize - size));
  size = newsize;
}

// Next capacity while filling a vector of n entries.
int nextcap(int cap, int n) {
  if (cap == 0) return (n < kFirstChunk) ? n : kFirstChunk;
  return (n - cap < cap) ? n : 2 * cap;
}

Proto *LoadFunction(LoadState *S, TString *p);

void LoadLines(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizelineinfo) growvector(S, f->lineinfo, f->sizelineinfo, nextcap(i, n));
    int32_t x;
    LoadScalar(S, &x, 4);
    f->lineinfo[i] = x;
  }
}

void LoadLocals(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizelocvars) growvector(S, f->locvars, f->sizelocvars, nextcap(i, n));
    f->locvars[i].varname = LoadRequiredString(S);
    f->locvars[i].startpc = LoadInt(S);
    f->locvars[i].endpc = LoadInt(S);
  }
}

void LoadUpvalues(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  if (n != 0 && n != f->nups)
    error(S, "bad nupvalues in %s: read %d; expected %d", S->name, n, f->nups);
  for (int i = 0; i < n; i++) {
    if (i == f->sizeupvalues) growvector(S, f->upvalues, f->sizeupvalues, nextcap(i, n));
    f->upvalues[i] = LoadRequiredString(S);
  }
}

void LoadConstants(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizek) {
      int old = f->sizek;
      growvector(S, f->k, f->sizek, nextcap(i, n));
      for (int j = old; j < f->sizek; j++) setnilvalue(&f->k[j]);
    }
    TObject *o = &f->k[i];
    int t = LoadByte(S);
    switch (t) {
      case LUA_TNUMBER:
        setnvalue(o, LoadNumber(S));
        break;
      case LUA_TSTRING:
        setsvalue2n(o, LoadRequiredString(S));
        break;
      case LUA_TWSTRING:
        setwsvalue(o, LoadWString(S));
        break;
      case LUA_TNIL:
        setnilvalue(o);
        break;
      default:
        error(S, "bad constant type (%d) in %s", t, S->name);
    }
  }
  n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizep) growvector(S, f->p, f->sizep, nextcap(i, n));
    f->p[i] = LoadFunction(S, f->source);
  }
}

void LoadCode(LoadState *S, Proto *f) {
  int n = LoadInt(S);
  for (int i = 0; i < n; i++) {
    if (i == f->sizecode) growvector(S, f->code, f->sizecode, nextcap(i, n));
    Instruction x;
    LoadScalar(S, &x, sizeof(x));
    f->code[i] = x;
  }
}

Proto *LoadFunction(LoadState *S, TString *p) {
  if (++S->depth > kMaxFunctionDepth) error(S, "functions nested too deeply in %s", S->name);
  Proto *f = luaF_newproto(S->L);
  f->source = LoadString(S);
  if (f->source == NULL) f->source = p;  // the parent's source
  if (f->source == NULL) f->source = luaS_new(S->L, S->Z->name);  // a main function without one
  f->lineDefined = LoadInt(S);
  f->nups = cast(lu_byte, LoadByte(S));
  f->numparams = cast(lu_byte, LoadByte(S));
  f->is_vararg = cast(lu_byte, LoadByte(S));
  f->maxstacksize = cast(lu_byte, LoadByte(S));
  LoadLines(S, f);
  LoadLocals(S, f);
  LoadUpvalues(S, f);
  LoadConstants(S, f);
  LoadCode(S, f);
  if (!luaG_checkcode(f)) error(S, "bad code in %s", S->name);
  --S->depth;
  return f;
}

void LoadSignature(LoadState *S) {
  const char *s = LUA_SIGNATURE;
  while (*s != 0 && ezgetc(S) == *s) ++s;
  if (*s != 0) error(S, "bad signature in %s", S->name);
}

void TestSize(LoadState *S, int s, const char *what) {
  int r = LoadByte(S);
  if (r != s)
    error(S, "virtual machine mismatch in %s: size of %s is %d but read %d", S->name, what, s, r);
}

void LoadHeader(LoadState *S) {
  LoadSignature(S);
  int version = LoadByte(S);
  if (version > LUAC_VERSION)
    error(S, "%s too new: read version %d.%d; expected at most %d.%d", S->name, version >> 4,
          version & 0x0F, LUAC_VERSION >> 4, LUAC_VERSION & 0x0F);
  if (version < LUAC_VERSION0)
    error(S, "%s too old: read version %d.%d; expected at least %d.%d", S->name, version >> 4,
          version & 0x0F, LUAC_VERSION0 >> 4, LUAC_VERSION0 & 0x0F);
  S->swap = (luaU_endianness() != LoadByte(S));
  TestSize(S, 4, "int");
  TestSize(S, 4, "size_t");
  TestSize(S, cast(int, sizeof(Instruction)), "Instruction");
  TestSize(S, SIZE_OP, "OP");
  TestSize(S, SIZE_A, "A");
  TestSize(S, SIZE_B, "B");
  TestSize(S, SIZE_C, "C");
  TestSize(S, cast(int, sizeof(lua_Number)), "number");
  lua_Number x = LoadNumber(S);
  // its integer part must be that of the test number (a defined comparison
  // also for NaN and huge values)
  if (!(x >= 31415926.0 && x < 31415927.0)) error(S, "unknown number format in %s", S->name);
}

}  // namespace

Proto *luaU_undump(lua_State *L, ZIO *Z, Mbuffer *buff) {
  LoadState S;
  const char *s = zname(Z);
  if (*s == '@' || *s == '=')
    S.name = s + 1;
  else if (*s == LUA_SIGNATURE[0])
    S.name = "binary string";
  else
    S.name = s;
  S.L = L;
  S.Z = Z;
  S.b = buff;
  S.swap = 0;
  S.depth = 0;
  LoadHeader(&S);
  Proto *f = LoadFunction(&S, NULL);
  // The main function becomes a closure without upvalues: code that reads
  // one would read past the closure.
  if (f->nups != 0) error(&S, "bad code in %s", S.name);
  return f;
}
