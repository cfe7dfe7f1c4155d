// Writer of precompiled chunks.
#include <string.h>

#include "framework/script/lua/lua_object.h"
#include "framework/script/lua/lua_state.h"
#include "framework/script/lua/lua_undump.h"

namespace {

// Serializes a function prototype, and recursively the prototypes nested in it, into a byte stream
// handed piece by piece to a caller-supplied writer. A DumpState carries the writer, its data and
// the byte-order choice through each helper. The header goes first, then the main function's
// fields in a fixed order; counts precede their elements, so a reader can size each vector before
// filling it. Multi-byte scalars pass through one routine that reverses them when the target order
// differs from the host's.
struct DumpState {
  lua_State *L;
  lua_Chunkwriter write;
  void *data;
  int swap;  // write scalars with their bytes reversed
};

void DumpBlock(const void *b, size_t size, DumpState *D) { (*D->write)(D->L, b, size, D->data); }

// A scalar of n bytes in the chosen byte order.
void DumpScalar(const void *p, size_t n, DumpState *D) {
  if (!D->swap) {
    DumpBlock(p, n, D);
    return;
  }
  // Holds the widest scalar this can reverse, so n must not exceed 8 when swapping; the 4-byte int
  // 1 on a little-endian host goes out as 00 00 00 01.
  unsigned char buf[8];
  const unsigned char *src = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; i++) buf[i] = src[n - 1 - i];
  DumpBlock(buf, n, D);
}

void DumpByte(int y, DumpState *D) {
  char x = cast(char, y);
  DumpBlock(&x, 1, D);
}

void DumpInt(int x, DumpState *D) {
  int32_t v = x;
  DumpScalar(&v, 4, D);
}

// Sizes are 4-byte words on every host.
void DumpSize(size_t x, DumpState *D) {
  uint32_t v = cast(uint32_t, x);
  DumpScalar(&v, 4, D);
}

void DumpNumber(lua_Number x, DumpState *D) { DumpScalar(&x, sizeof(x), D); }

void DumpString(const TString *s, DumpState *D) {
  if (s == NULL) {
    // Size 0 means no string at all; an empty string has size 1 because its terminating zero is
    // counted.
    DumpSize(0, D);
    return;
  }
  DumpSize(s->len + 1, D);  // with the terminating zero
  DumpBlock(getstr(s), s->len + 1, D);
}

void DumpWString(const TString *s, DumpState *D) {
  DumpSize(s->len + 1, D);  // units, with the terminating zero unit
  const lua_WChar *w = getwstr(s);
  // Each unit is swapped on its own, so the text order stays; <= includes the terminating unit.
  for (size_t i = 0; i <= s->len; i++) DumpScalar(&w[i], sizeof(lua_WChar), D);
}

void DumpFunction(const Proto *f, const TString *p, DumpState *D);

void DumpLines(const Proto *f, DumpState *D) {
  DumpInt(f->sizelineinfo, D);
  for (int i = 0; i < f->sizelineinfo; i++) DumpInt(f->lineinfo[i], D);
}

void DumpLocals(const Proto *f, DumpState *D) {
  DumpInt(f->sizelocvars, D);
  for (int i = 0; i < f->sizelocvars; i++) {
    DumpString(f->locvars[i].varname, D);
    DumpInt(f->locvars[i].startpc, D);
    DumpInt(f->locvars[i].endpc, D);
  }
}

void DumpUpvalues(const Proto *f, DumpState *D) {
  DumpInt(f->sizeupvalues, D);
  for (int i = 0; i < f->sizeupvalues; i++) DumpString(f->upvalues[i], D);
}

void DumpConstants(const Proto *f, DumpState *D) {
  DumpInt(f->sizek, D);
  for (int i = 0; i < f->sizek; i++) {
    const TObject *o = &f->k[i];
    // The type tag tells the reader what follows; a nil constant is the tag alone.
    DumpByte(ttype(o), D);
    switch (ttype(o)) {
      case LUA_TNUMBER:
        DumpNumber(nvalue(o), D);
        break;
      case LUA_TSTRING:
        DumpString(tsvalue(o), D);
        break;
      case LUA_TWSTRING:
        DumpWString(tsvalue(o), D);
        break;
      default:  // nil
        break;
    }
  }
  DumpInt(f->sizep, D);
  // Passes this function's source down so that nested functions sharing it need not repeat it.
  for (int i = 0; i < f->sizep; i++) DumpFunction(f->p[i], f->source, D);
}

void DumpCode(const Proto *f, DumpState *D) {
  DumpInt(f->sizecode, D);
  for (int i = 0; i < f->sizecode; i++) DumpScalar(&f->code[i], sizeof(Instruction), D);
}

void DumpFunction(const Proto *f, const TString *p, DumpState *D) {
  // The comparison is by pointer; the main function gets a null p, so its source is written
  // whenever it has one.
  DumpString((f->source == p) ? NULL : f->source, D);
  DumpInt(f->lineDefined, D);
  DumpByte(f->nups, D);
  DumpByte(f->numparams, D);
  DumpByte(f->is_vararg, D);
  DumpByte(f->maxstacksize, D);
  DumpLines(f, D);
  DumpLocals(f, D);
  DumpUpvalues(f, D);
  DumpConstants(f, D);
  DumpCode(f, D);
}

void DumpHeader(int littleendian, DumpState *D) {
  DumpBlock(LUA_SIGNATURE, 4, D);
  DumpByte(LUAC_VERSION, D);
  DumpByte(littleendian, D);
  DumpByte(4, D);  // int
  DumpByte(4, D);  // size
  DumpByte(cast(int, sizeof(Instruction)), D);
  DumpByte(SIZE_OP, D);
  DumpByte(SIZE_A, D);
  DumpByte(SIZE_B, D);
  DumpByte(SIZE_C, D);
  DumpByte(cast(int, sizeof(lua_Number)), D);
  // Goes through the scalar path, so it is byte-swapped like the constants, unlike the single
  // bytes above.
  DumpNumber(LUAC_TEST_NUMBER, D);
}

}  // namespace

int luaU_endianness(void) {
  int x = 1;
  // The lowest-addressed byte of 1 is 1 on a little-endian host and 0 on a big-endian one.
  return *reinterpret_cast<char *>(&x);
}

void luaU_dumporder(lua_State *L, const Proto *f, lua_Chunkwriter w, void *data,
                    int littleendian) {
  DumpState D;
  D.L = L;
  D.write = w;
  D.data = data;
  // Both sides are reduced to booleans first, so any nonzero littleendian counts as 1.
  D.swap = (littleendian != 0) != (luaU_endianness() != 0);
  DumpHeader(littleendian ? 1 : 0, &D);
  DumpFunction(f, NULL, &D);
}

void luaU_dump(lua_State *L, const Proto *f, lua_Chunkwriter w, void *data) {
  luaU_dumporder(L, f, w, data, luaU_endianness());
}
