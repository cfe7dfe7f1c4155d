// Precompiled chunks: the exact bytes written, both byte orders, and every
// reader error.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/script/lua/lua_undump.h"
#include "tests/fuzz/crafted/CraftedLuaChunks.h"
#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

int AppendBytes(lua_State *, const void *p, size_t sz, void *ud) {
  static_cast<std::string *>(ud)->append(static_cast<const char *>(p), sz);
  return 0;
}

std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

class ChunkTest : public EngineTest {
 protected:
  // The chunk of a hand-built function in the given byte order.
  std::string DumpAsm(const AsmFunction &fn, int littleendian = 1) {
    PushFunction(L, fn);
    std::string out;
    luaU_dumporder(L, toL(clvalue(L->top - 1))->p, AppendBytes, &out, littleendian);
    lua_pop(L, 1);
    return out;
  }
  // The chunk of compiled source text.
  std::string DumpSource(const std::string &code) {
    EXPECT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=src"), 0);
    std::string out;
    EXPECT_EQ(lua_dump(L, AppendBytes, &out), 1);
    lua_pop(L, 1);
    return out;
  }
  // Loads a chunk: "" (function left on the stack) or the error message.
  std::string Load(const std::string &chunk, const char *name = "=x") {
    int status = luaL_loadbuffer(L, chunk.data(), chunk.size(), name);
    if (status == 0) return "";
    std::string msg = Describe(L, -1);
    EXPECT_EQ(status, LUA_ERRSYNTAX) << msg;
    lua_pop(L, 1);
    return msg;
  }
  static AsmFunction HiFunction() {
    AsmFunction f;
    f.k = {K::wstr("Hi")};
    f.maxstack = 2;
    f.code = {ABx(OP_LOADK, 0, 0), ABC(OP_RETURN, 0, 2, 0)};
    return f;
  }
};

const std::string kHeader = Bytes({0x1B, 0x4C, 0x75, 0x61, 0x50, 0x01, 0x04, 0x04, 0x04, 0x06, 0x08, 0x09, 0x09, 0x08});

TEST_F(ChunkTest, ChunksAreWrittenByteForByte) {
  std::string chunk = DumpAsm(HiFunction());
  double test = 31415926.535897933;
  std::string number(reinterpret_cast<const char *>(&test), 8);
  std::string expected = kHeader + number +
                         Bytes({5, 0, 0, 0, '=', 'a', 's', 'm', 0,  // source
                                0, 0, 0, 0,                        // line defined
                                0, 0, 0, 2,                        // upvalues, params, vararg, stack
                                0, 0, 0, 0,                        // lines
                                0, 0, 0, 0,                        // locals
                                0, 0, 0, 0,                        // upvalue names
                                1, 0, 0, 0,                        // one constant
                                9, 3, 0, 0, 0, 0x48, 0, 0x69, 0, 0, 0,  // L"Hi"
                                0, 0, 0, 0,                        // nested functions
                                2, 0, 0, 0,                        // code
                                0x01, 0x00, 0x00, 0x00,            // LOADK 0 0
                                0x1F, 0x00, 0x01, 0x00});          // RETURN 0 2
  EXPECT_EQ(Hex(chunk), Hex(expected));
  ASSERT_EQ(Load(chunk), "");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(Describe(L, -1), "L\"Hi\"");
}

TEST_F(ChunkTest, BigEndianChunksLoadToTheSameFunction) {
  std::string little = DumpAsm(HiFunction(), 1);
  std::string big = DumpAsm(HiFunction(), 0);
  EXPECT_EQ(big[5], 0);
  EXPECT_NE(big, little);
  EXPECT_NE(big.find(Bytes({0, 0, 0, 3, 0, 0x48, 0, 0x69, 0, 0})), std::string::npos);
  ASSERT_EQ(Load(big), "");
  std::string again;
  ASSERT_EQ(lua_dump(L, AppendBytes, &again), 1);
  EXPECT_EQ(again, little);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(Describe(L, -1), "L\"Hi\"");
}

TEST_F(ChunkTest, CompiledScriptsRoundTripExactly) {
  const char *code =
      "local t = {1, 'two', L\"three\", x = 4.5} "
      "local function f(a, ...) local b = a return b, arg.n end "
      "return function() return f(t[2], t[3]) end";
  std::string first = DumpSource(code);
  ASSERT_EQ(Load(first, "=again"), "");
  std::string second;
  ASSERT_EQ(lua_dump(L, AppendBytes, &second), 1);
  EXPECT_EQ(second, first);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_EQ(Describe(L, -2), "two");
  EXPECT_EQ(Describe(L, -1), "1");
}

TEST_F(ChunkTest, NestedFunctionsWithTheParentsSourceOmitIt) {
  AsmFunction inner;
  inner.code = {ABC(OP_RETURN, 0, 1, 0)};
  AsmFunction outer;
  outer.nested = {inner};
  outer.code = {ABx(OP_CLOSURE, 0, 0), ABC(OP_RETURN, 0, 2, 0)};
  std::string chunk = DumpAsm(outer);
  // The nested record starts right after "one nested function" and opens
  // with a source size of 0 (same source as its parent).
  size_t nested = chunk.find(Bytes({1, 0, 0, 0, 0, 0, 0, 0}), kHeader.size() + 8 + 9);
  ASSERT_NE(nested, std::string::npos);
  ASSERT_EQ(Load(chunk), "");
  Proto *p = toL(clvalue(L->top - 1))->p;
  EXPECT_EQ(p->p[0]->source, p->source);
  EXPECT_STREQ(getstr(p->source), "=asm");
}

TEST_F(ChunkTest, HeaderErrorsNameTheChunk) {
  std::string good = DumpAsm(HiFunction());
  std::string v51 = good;
  v51[4] = 0x51;
  EXPECT_EQ(Load(v51, "@v.luac"), "v.luac too new: read version 5.1; expected at most 5.0");
  std::string v40 = good;
  v40[4] = 0x40;
  EXPECT_EQ(Load(v40, "=old"), "old too old: read version 4.0; expected at least 5.0");
  std::string sig = good;
  sig[2] = 'X';
  EXPECT_EQ(Load(sig, "=s"), "bad signature in s");
  const char *names[] = {"int", "size_t", "Instruction", "OP", "A", "B", "C", "number"};
  const int sizes[] = {4, 4, 4, 6, 8, 9, 9, 8};
  for (int i = 0; i < 8; i++) {
    std::string bad = good;
    bad[6 + i] = 7;
    EXPECT_EQ(Load(bad, "=m"), std::string("virtual machine mismatch in m: size of ") + names[i] + " is " +
                                   std::to_string(sizes[i]) + " but read 7");
  }
  std::string num = good;
  double other = 3.0;
  std::memcpy(&num[14], &other, 8);
  EXPECT_EQ(Load(num, "=n"), "unknown number format in n");
  // A chunk name that is itself binary is called "binary string".
  EXPECT_EQ(Load(sig, sig.c_str()), "bad signature in binary string");
}

TEST_F(ChunkTest, EveryTruncationFailsCleanly) {
  std::string good = DumpSource("local a = {L\"w\", 'n', 1.5} return function(x) return a[x] end");
  for (size_t n = 1; n < good.size(); n++) {
    EXPECT_EQ(Load(good.substr(0, n), "=cut"), "unexpected end of file in cut") << n;
  }
  EXPECT_EQ(Load(good, "=cut"), "");
}

TEST_F(ChunkTest, BodyErrors) {
  // A jump out of the code is refused by the verifier.
  AsmFunction jump;
  jump.code = {AsBx(OP_JMP, 0, 100), ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(Load(DumpAsm(jump), "=j"), "bad code in j");
  // GETGLOBAL naming a wide-string constant.
  AsmFunction global;
  global.k = {K::wstr("g")};
  global.code = {ABx(OP_GETGLOBAL, 0, 0), ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(Load(DumpAsm(global), "=g"), "bad code in g");
  // A main function gets a closure without upvalues, so it may declare none.
  AsmFunction up;
  up.nups = 1;
  up.code = {ABC(OP_GETUPVAL, 0, 0, 0), ABC(OP_RETURN, 0, 2, 0)};
  EXPECT_EQ(Load(DumpAsm(up), "=m"), "bad code in m");
  std::string chunk = DumpAsm(HiFunction());
  size_t tag = chunk.find(Bytes({9, 3, 0, 0, 0}));
  ASSERT_NE(tag, std::string::npos);
  std::string badtag = chunk;
  badtag[tag] = 5;
  EXPECT_EQ(Load(badtag, "=t"), "bad constant type (5) in t");
  std::string negative = chunk;
  negative[kHeader.size() + 8 + 9 + 3] = static_cast<char>(0x80);  // line defined < 0
  EXPECT_EQ(Load(negative, "=i"), "bad integer in i");
  std::string nups = chunk;
  size_t upnames = kHeader.size() + 8 + 9 + 4 + 4 + 4 + 4;  // the upvalue-name count
  nups[upnames] = 1;
  EXPECT_EQ(Load(nups, "=u"), "bad nupvalues in u: read 1; expected 0");
  std::string absent = chunk;
  absent[tag + 1] = 0;  // a wide constant of size 0
  EXPECT_EQ(Load(absent, "=a"), "bad string in a");
}

// Functions nest in a chunk as deep as source text can nest them (the
// parser's syntax levels) and no deeper: a longer chain of prototypes, whole
// or cut off, is refused before the reader's stack runs out.
TEST_F(ChunkTest, NestingOfFunctionsIsBounded) {
  ASSERT_EQ(crafted::kLuaReturnNothing, static_cast<uint32_t>(CREATE_ABC(OP_RETURN, 0, 1, 0)));
  const uint32_t ret = crafted::kLuaReturnNothing;
  EXPECT_EQ(Load(crafted::NestedFunctionChunk(1, ret), "=one"), "");
  lua_pop(L, 1);
  EXPECT_EQ(Load(crafted::NestedFunctionChunk(LUA_MAXPARSERLEVEL, ret), "=deep"), "");
  lua_pop(L, 1);
  const char *kTooDeep = "functions nested too deeply in deep";
  EXPECT_EQ(Load(crafted::NestedFunctionChunk(LUA_MAXPARSERLEVEL + 1, ret), "=deep"), kTooDeep);
  EXPECT_EQ(Load(crafted::NestedFunctionChunk(100000, ret), "=deep"), kTooDeep);
  EXPECT_EQ(Load(crafted::NestedFunctionChunk(16000, 0), "=deep"), kTooDeep);
  // The deepest nesting of functions that source text can hold still loads
  // from its chunk.
  std::string deepest;
  for (std::string nested = "return 1";; nested = "return function() " + nested + " end") {
    if (luaL_loadbuffer(L, nested.data(), nested.size(), "=src") != 0) break;
    lua_pop(L, 1);
    deepest = nested;
  }
  ASSERT_GT(deepest.size(), 1000u);
  EXPECT_EQ(Load(DumpSource(deepest), "=src"), "");
  lua_settop(L, 0);
  // A script loading a hostile chain gets nil and the message.
  const std::string chain = crafted::NestedFunctionChunk(100000, ret);
  lua_pushstring(L, "chain");
  lua_pushlstring(L, chain.data(), chain.size());
  lua_settable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(Eval("loadstring(chain, '=hostile')"), "nil, functions nested too deeply in hostile");
}

TEST_F(ChunkTest, HugeCountsInShortChunksFailWithoutHugeAllocations) {
  std::string chunk = DumpAsm(HiFunction());
  size_t code = chunk.size() - 12;  // the code count
  std::string big = chunk.substr(0, code) + Bytes({0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_EQ(Load(big, "=h"), "unexpected end of file in h");
  size_t tag = chunk.find(Bytes({9, 3, 0, 0, 0}));
  std::string bigstring = chunk.substr(0, tag + 1) + Bytes({0xF0, 0xFF, 0xFF, 0x7F}) + "abc";
  EXPECT_EQ(Load(bigstring, "=s"), "unexpected end of file in s");
}

TEST_F(ChunkTest, DumpRefusesFunctionsWithUpvaluesAndProgramFunctions) {
  ASSERT_EQ(Run("local x = 1 function withup() return x end"), "");
  lua_pushstring(L, "withup");
  lua_gettable(L, LUA_GLOBALSINDEX);
  std::string out;
  EXPECT_EQ(lua_dump(L, AppendBytes, &out), 0);
  EXPECT_TRUE(out.empty());
  lua_pushcfunction(L, [](lua_State *) -> int { return 0; });
  EXPECT_EQ(lua_dump(L, AppendBytes, &out), 0);
}

}  // namespace
