// Auxiliary library through the public interface: number conversion,
// argument errors, buffers (narrow and wide), table sizes, references,
// registration, loading files through the file layer, and running texts with
// "_ALERT".
#include <climits>
#include <cmath>

#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::Describe;
using libtest::StartsWith;

// Exercises the auxiliary library by running small program functions that build buffers, check
// arguments or raise errors, and then comparing their results as text. A function that may fail
// runs under lua_pcall, through CallProtected or Eval, because an error leaves it by a long jump.
// Functions meant for scripts are first stored as globals with Register. The loading tests put
// sources into the fixture's files member, whose list of opens shows how often and in which mode a
// file was read. Many tests clear the stack between steps, since later checks use absolute
// indices.
class AuxLibTest : public libtest::LibTest {
 protected:
  // The global name also matters for the results: argument errors quote the name by which the
  // script called the function.
  void Register(const char *name, lua_CFunction f) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  // Calls f protected with no arguments; "" or the error text.
  std::string CallProtected(lua_CFunction f) {
    int top = lua_gettop(L);
    lua_pushcfunction(L, f);
    int status = lua_pcall(L, 0, LUA_MULTRET, 0);
    // On success the text is built from the results, described and joined with ", ", so an empty
    // text means that f returned nothing. On failure the error value is described instead.
    std::string out = status == 0 ? "" : Describe(L, -1);
    if (status == 0) {
      for (int i = top + 1; i <= lua_gettop(L); i++) out += (i > top + 1 ? ", " : "") + Describe(L, i);
    }
    // Drops results or the error alike, so several calls can follow each other in one test.
    lua_settop(L, top);
    return out;
  }
};

// The value is truncated toward zero and then reduced modulo 2^32. So 4294967301, which is 2^32 +
// 5, gives 5, and 2147483648 wraps to INT_MIN. A double as large as 1e300 is a multiple of 2^32,
// hence 0. Infinity and NaN also give 0.
TEST(AuxLibNumToInt, TruncatesAndKeepsTheLow32Bits) {
  struct {
    double in;
    int out;
  } cases[] = {
      {3.9, 3},
      {-3.9, -3},
      {0.0, 0},
      {2147483647.0, INT_MAX},
      {2147483648.0, INT_MIN},
      {4294967295.0, -1},
      {4294967301.0, 5},
      {-4294967295.0, 1},
      {1e300, 0},
      {-1e300, 0},
      {HUGE_VAL, 0},
      {std::nan(""), 0},
  };
  for (const auto &c : cases) EXPECT_EQ(luaL_num2int(c.in), c.out) << c.in;
}

// Truncation comes before the range test: 2147483647.99 still fits and gives INT_MAX, while
// 2147483648 does not fit. INT_MIN is thus ambiguous, standing for a real -2147483648 as well as
// for any value outside the range, NaN included.
TEST(AuxLibNumToInt, IntConversionGivesIntMinOutsideTheRange) {
  struct {
    double in;
    int out;
  } cases[] = {
      {3.9, 3},
      {-3.9, -3},
      {-0.5, 0},
      {2147483647.0, INT_MAX},
      {2147483647.99, INT_MAX},
      {-2147483648.0, INT_MIN},
      {-2147483648.99, INT_MIN},
      {2147483648.0, INT_MIN},
      {4294967295.0, INT_MIN},
      {-2147483649.0, INT_MIN},
      {1e10, INT_MIN},
      {1e300, INT_MIN},
      {HUGE_VAL, INT_MIN},
      {-HUGE_VAL, INT_MIN},
      {std::nan(""), INT_MIN},
  };
  for (const auto &c : cases) EXPECT_EQ(lua_numtoint(c.in), c.out) << c.in;
}

// --- buffers -------------------------------------------------------------------

int WideBuffer300(lua_State *L) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  // The units run from 0x100 to 0x22B. None fits in one byte, so a buffer that narrowed them would
  // fail the comparison in the test.
  for (int i = 0; i < 300; i++) {
    lua_WChar u = static_cast<lua_WChar>(0x100 + i);
    luaL_addlwstring(&b, &u, 1);
  }
  luaL_pushresult(&b);
  return 1;
}

TEST_F(AuxLibTest, WideBufferGivesOneWideString) {
  lua_pushcfunction(L, WideBuffer300);
  ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
  // The pieces gathered on the way must be joined into one value, with no leftovers among the
  // results.
  ASSERT_EQ(lua_gettop(L), 1);
  ASSERT_EQ(lua_type(L, 1), LUA_TWSTRING);
  ASSERT_EQ(lua_strlen(L, 1), 300u);
  const lua_WChar *w = lua_towstring(L, 1);
  for (int i = 0; i < 300; i++) ASSERT_EQ(w[i], 0x100 + i) << i;
}

int NarrowBufferPieces(lua_State *L) {
  int top = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 0; i < 2000; i++) {
    // Each round adds a letter and then 0 to 10 digits, so empty pieces occur too. The total is
    // 2000 letters and 9991 digits, far more than the buffer holds at once, which forces it to
    // spill to the stack repeatedly.
    luaL_putchar(&b, 'a' + i % 26);
    luaL_addlstring(&b, "0123456789", static_cast<size_t>(i % 11));
  }
  luaL_pushresult(&b);
  // The height is read before this number is pushed, so it counts just what luaL_pushresult left
  // above the old top.
  lua_pushnumber(L, lua_gettop(L) - top);  // values the buffer left: 1
  return 2;
}

TEST_F(AuxLibTest, NarrowBufferJoinsItsPieces) {
  std::string expected;
  for (int i = 0; i < 2000; i++) {
    expected += static_cast<char>('a' + i % 26);
    expected += std::string("0123456789").substr(0, static_cast<size_t>(i % 11));
  }
  lua_pushcfunction(L, NarrowBufferPieces);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_EQ(Describe(L, 1), expected);
  EXPECT_EQ(lua_tonumber(L, 2), 1);
}

int AddValuesNarrow(lua_State *L) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, "n=");
  // luaL_addvalue takes the value on top of the stack and removes it. A number is accepted and
  // added as its text, "12".
  lua_pushnumber(L, 12);
  luaL_addvalue(&b);
  lua_pushstring(L, std::string(600, 'x').c_str());  // longer than the buffer
  luaL_addvalue(&b);
  // Adding text after the oversized value shows that the order is kept when a piece does not fit
  // the buffer.
  luaL_addstring(&b, "!");
  luaL_pushresult(&b);
  return 1;
}

int AddValuesWide(lua_State *L) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  // In a wide buffer the number becomes wide text, so it joins the wide units that follow.
  lua_pushnumber(L, 12);
  luaL_addvalue(&b);
  lua_WChar units[2] = {0x263A, 'z'};
  lua_pushlwstring(L, units, 2);
  luaL_addvalue(&b);
  luaL_pushresult(&b);
  return 1;
}

int WideValueToNarrowBuffer(lua_State *L) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  lua_WChar unit = 'w';
  lua_pushlwstring(L, &unit, 1);
  // This call raises the error the test expects, so luaL_pushresult below is not reached.
  luaL_addvalue(&b);
  luaL_pushresult(&b);
  return 1;
}

int NarrowValueToWideBuffer(lua_State *L) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  lua_pushstring(L, "n");
  // The mirror case: narrow text is not widened for a wide buffer but refused with an error.
  luaL_addvalue(&b);
  luaL_pushresult(&b);
  return 1;
}

int UnitsToNarrowBuffer(lua_State *L) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  // A narrow buffer takes the units as raw bytes, two for each, low byte first: 0x4142 becomes 42
  // 41 and 0x43 becomes 43 00. The high zero byte must survive.
  lua_WChar units[2] = {0x4142, 0x43};
  luaL_addlwstring(&b, units, 2);
  luaL_pushresult(&b);
  return 1;
}

int EmptyWideBuffer(lua_State *L) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  luaL_pushresult(&b);
  return 1;
}

TEST_F(AuxLibTest, AddvalueTakesTextOfTheBuffersKind) {
  EXPECT_EQ(CallProtected(AddValuesNarrow), "n=12" + std::string(600, 'x') + "!");
  EXPECT_EQ(CallProtected(AddValuesWide), "L\"12\\x{263a}z\"");
  EXPECT_EQ(CallProtected(EmptyWideBuffer), "L\"\"");
  EXPECT_EQ(libtest::Hex(CallProtected(UnitsToNarrowBuffer)), "42 41 43 00");
  // A value of the other kind is a clean error, never a read of missing text.
  EXPECT_EQ(CallProtected(WideValueToNarrowBuffer), "cannot add a wstring value to a string buffer");
  EXPECT_EQ(CallProtected(NarrowValueToWideBuffer), "cannot add a string value to a wide string buffer");
}

// --- the result limit ------------------------------------------------------------

// A string of this length takes eight pieces to reach LUAL_MAXRESULT; pieces
// of one length are not joined before there are ten, so nine of them make
// no copy before the ninth is refused.
const size_t kBigPiece = LUAL_MAXRESULT / 8;

// Values the last AddArgumentUntilRefused added before the buffer refused.
int g_taken = 0;

// Adds argument 1 to a narrow buffer again and again.
int AddArgumentUntilRefused(lua_State *L) {
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  // The counter is a global because the error jumps out of this function. It advances after
  // luaL_addvalue has returned, so a refused piece is not counted. The bound of 100 ends the loop
  // should the buffer fail to refuse.
  for (g_taken = 0; g_taken < 100; ++g_taken) {
    lua_pushvalue(L, 1);
    luaL_addvalue(&out);
  }
  luaL_pushresult(&out);
  return 1;
}

// The lengths passed last below are refused before a byte is read: had the
// buffer read them, the sanitizer would stop the test at the first byte
// past the real text. (Static texts: an error leaves these functions by a
// long jump, which runs no destructors.)
int AddLongerThanTheLimit(lua_State *L) {
  static char text[2000];  // three pieces and part of the array
  memset(text, 't', sizeof(text));
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  luaL_addlstring(&out, text, sizeof(text));
  // With the 2000 bytes already added, this length makes the total LUAL_MAXRESULT + 1, the
  // smallest one that must be refused.
  luaL_addlstring(&out, text, LUAL_MAXRESULT - sizeof(text) + 1);
  return 0;
}

int AddWideLongerThanTheLimit(lua_State *L) {
  static lua_WChar units[1000];
  const size_t count = sizeof(units) / sizeof(units[0]);
  luaL_Buffer out;
  luaL_wbuffinit(L, &out);
  luaL_addlwstring(&out, units, count);
  // The limit is in bytes and a unit takes two, so LUAL_MAXRESULT / 2 units still fit. Together
  // with the first 1000 this asks for one unit more.
  luaL_addlwstring(&out, units, LUAL_MAXRESULT / 2 - count + 1);
  return 0;
}

int CheckResultSize(lua_State *L) {
  // The size is passed on as a Lua number, not converted to an integer first, so that 1/0 reaches
  // the check as infinity.
  luaL_checkresultsize(L, luaL_checknumber(L, 1));
  return 0;
}

TEST_F(AuxLibTest, BuffersRefuseToGrowPastTheResultLimit) {
  lua_pushcfunction(L, AddArgumentUntilRefused);
  lua_pushlstring(L, std::string(kBigPiece, 'x').data(), kBigPiece);
  ASSERT_NE(lua_pcall(L, 1, 1, 0), 0);
  EXPECT_EQ(Describe(L, -1), "resulting string too large");
  // Eight pieces of LUAL_MAXRESULT / 8 add up to the limit exactly and are accepted. The ninth
  // goes past it.
  EXPECT_EQ(g_taken, 8);
  lua_settop(L, 0);
  EXPECT_EQ(CallProtected(AddLongerThanTheLimit), "resulting string too large");
  EXPECT_EQ(CallProtected(AddWideLongerThanTheLimit), "resulting string too large");
  Register("checkresultsize", CheckResultSize);
  const libtest::EvalCase cases[] = {
      {"pcall(checkresultsize, 268435456)", "true"},  // LUAL_MAXRESULT itself
      {"pcall(checkresultsize, 268435457)", "false, resulting string too large"},
      {"pcall(checkresultsize, 1/0)", "false, resulting string too large"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// --- argument checks --------------------------------------------------------------

int CheckWide(lua_State *L) {
  size_t n;
  // A number is converted to wide text, so 5 gives one unit, but a narrow string is refused even
  // though it is text.
  const lua_WChar *w = luaL_checkwstring(L, 1, &n);
  lua_pushlwstring(L, w, n);
  lua_pushnumber(L, static_cast<lua_Number>(n));
  return 2;
}

int CheckTwo(lua_State *L) {
  // This check runs first, so a wrong first argument is reported before the custom error on the
  // second.
  luaL_checknumber(L, 1);
  luaL_argerror(L, 2, "custom");
  return 0;
}

// luaL_argerror does not return. Writing it as a return expression just gives the function its int
// result.
int BadSecond(lua_State *L) { return luaL_argerror(L, 2, "custom"); }

int DeepStack(lua_State *L) {
  // The request is far above what a call may use, so it fails, and the given text ends up in
  // parentheses in the error.
  luaL_checkstack(L, 100000, "too deep");
  return 0;
}

int Where(lua_State *L) {
  // The argument is the call level: 0 is this function, which has no line, and 1 is the code that
  // called it.
  luaL_where(L, luaL_checkint(L, 1));
  return 1;
}

TEST_F(AuxLibTest, ArgumentChecksAndPositions) {
  Register("cw", CheckWide);
  Register("two", CheckTwo);
  Register("bad2", BadSecond);
  Register("deep", DeepStack);
  Register("where", Where);
  EXPECT_EQ(Eval("cw(5)"), "L\"5\", 1");
  EXPECT_EQ(Eval("cw(L\"ab\")"), "L\"ab\", 2");
  EXPECT_EQ(Eval("cw({})"), "error: [string \"test\"]:1: bad argument #1 to `cw' (wstring expected, got table)");
  EXPECT_EQ(Eval("cw('ab')"), "error: [string \"test\"]:1: bad argument #1 to `cw' (wstring expected, got string)");
  EXPECT_EQ(Eval("two(1)"), "error: [string \"test\"]:1: bad argument #2 to `two' (custom)");
  EXPECT_EQ(Eval("two('x')"), "error: [string \"test\"]:1: bad argument #1 to `two' (number expected, got string)");
  // A method call does not count self.
  EXPECT_EQ(Eval("({m = bad2}):m()"), "error: [string \"test\"]:1: bad argument #1 to `m' (custom)");
  // Called with a dot, the table is an ordinary first argument, so the number in the message is
  // not shifted.
  EXPECT_EQ(Eval("({m = two}).m({})"),
            "error: [string \"test\"]:1: bad argument #1 to `m' (number expected, got table)");
  // With a colon the failing argument 1 is self. Taking self out of the count leaves 0, so the
  // message speaks of a bad self.
  EXPECT_EQ(Eval("(function() local t = {m = cw} return t:m() end)()"),
            "error: [string \"test\"]:1: calling `m' on bad self (wstring expected, got table)");
  EXPECT_EQ(Eval("deep()"), "error: [string \"test\"]:1: stack overflow (too deep)");
  EXPECT_EQ(Eval("\n\nwhere(1)"), "[string \"test\"]:3: ");
  EXPECT_EQ(Eval("where(0)"), "");  // a program function has no line
}

// --- table sizes and references ---------------------------------------------------

TEST_F(AuxLibTest, GetnAndSetn) {
  ASSERT_EQ(Run("a = {1, 2, 3} b = {} c = {n = 2, 1, 2, 3}"), "");
  lua_pushstring(L, "a");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(luaL_getn(L, -1), 3);
  lua_pushstring(L, "b");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // The table is empty, so a size of 10 can come from nowhere but the recorded value.
  luaL_setn(L, -1, 10);
  EXPECT_EQ(luaL_getn(L, -1), 10);
  lua_pushstring(L, "n");
  // A raw read looks at the table's own field and bypasses its metatable.
  lua_rawget(L, -2);
  EXPECT_EQ(lua_type(L, -1), LUA_TNIL);  // kept in the sizes table, not in the table
  lua_pop(L, 1);
  lua_pushstring(L, "c");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(luaL_getn(L, -1), 2);
  // This table has a numeric n of its own, so the new size goes into that field, where scripts can
  // see it.
  luaL_setn(L, -1, 7);
  EXPECT_EQ(Eval("c.n"), "7");
  // The sizes table is registry entry 2, with weak keys.
  lua_rawgeti(L, LUA_REGISTRYINDEX, 2);
  ASSERT_EQ(lua_type(L, -1), LUA_TTABLE);
  lua_getmetatable(L, -1);
  lua_pushstring(L, "__mode");
  lua_rawget(L, -2);
  // Weak keys let a table be collected although its size is still recorded.
  EXPECT_EQ(Describe(L, -1), "k");
  lua_settop(L, 0);
}

TEST_F(AuxLibTest, ReferencesReuseFreedKeys) {
  lua_pushstring(L, "first");
  // luaL_ref pops the value and returns the key under which it is stored. The caller has to keep
  // that key to read or free the entry.
  int r1 = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, "second");
  int r2 = luaL_ref(L, LUA_REGISTRYINDEX);
  EXPECT_EQ(r1, 3);  // keys 1 and 2 are reserved
  EXPECT_EQ(r2, 4);
  lua_getref(L, r1);
  EXPECT_EQ(Describe(L, -1), "first");
  lua_pop(L, 1);
  // The integer shortcut of the registry reads the same entry.
  lua_pushvalue(L, lua_registryintindex(r2));
  EXPECT_EQ(Describe(L, -1), "second");
  lua_pop(L, 1);
  // The freed key is handed out again, so a reference kept past this call would read "third" in
  // place of "first".
  luaL_unref(L, LUA_REGISTRYINDEX, r1);
  lua_pushstring(L, "third");
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), r1);
  lua_pushnil(L);
  // Nil gets the fixed result LUA_REFNIL and takes up no key.
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), LUA_REFNIL);
  lua_settop(L, 0);
}

// --- metatables and registration -----------------------------------------------------

int GetUpvalue(lua_State *L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

TEST_F(AuxLibTest, OpenlibWithUpvalues) {
  const luaL_reg funcs[] = {{"get", GetUpvalue}, {"get2", GetUpvalue}, {nullptr, nullptr}};
  lua_pushnumber(L, 42);
  // The 42 on top of the stack becomes an upvalue of both functions and is popped. What remains is
  // the library table. The list ends at the entry with null members.
  luaL_openlib(L, "mylib", funcs, 1);
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_type(L, 1), LUA_TTABLE);
  lua_settop(L, 0);
  EXPECT_EQ(Eval("mylib.get(), mylib.get2()"), "42, 42");
  // A second open adds to the same table.
  const luaL_reg more[] = {{"other", GetUpvalue}, {nullptr, nullptr}};
  lua_pushstring(L, "up");
  luaL_openlib(L, "mylib", more, 1);
  lua_settop(L, 0);
  // Upvalues belong to the functions and not to the library: get still returns 42 after other was
  // added with "up".
  EXPECT_EQ(Eval("mylib.get(), mylib.other()"), "42, up");
}

TEST_F(AuxLibTest, NamedMetatablesAndMetafields) {
  EXPECT_EQ(luaL_newmetatable(L, "Thing"), 1);
  // The result tells whether the table was created now. In both cases it is pushed, which is why
  // the two top values can be compared.
  EXPECT_EQ(luaL_newmetatable(L, "Thing"), 0);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  void *block = lua_newuserdata(L, 8);
  luaL_getmetatable(L, "Thing");
  lua_setmetatable(L, -2);
  EXPECT_EQ(luaL_checkudata(L, 1, "Thing"), block);
  // A userdata of another type gives a null result and no error, so callers have to test it.
  EXPECT_EQ(luaL_checkudata(L, 1, "Other"), nullptr);
  lua_newuserdata(L, 8);
  EXPECT_EQ(luaL_checkudata(L, 2, "Thing"), nullptr);
  lua_settop(L, 0);

  ASSERT_EQ(Run("t = setmetatable({}, {__tostring = function(x) return 'called' end, flag = 1})"), "");
  lua_pushstring(L, "t");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(luaL_getmetafield(L, 1, "flag"), 1);
  EXPECT_EQ(Describe(L, -1), "1");
  EXPECT_EQ(luaL_getmetafield(L, 1, "missing"), 0);
  // Index 1 is t and index 2 the value of flag. The lookup that failed pushed nothing.
  EXPECT_EQ(lua_gettop(L), 2);
  EXPECT_EQ(luaL_callmeta(L, 1, "__tostring"), 1);
  EXPECT_EQ(Describe(L, -1), "called");
  EXPECT_EQ(luaL_callmeta(L, 1, "__nothing"), 0);
  EXPECT_EQ(lua_gettop(L), 3);
  lua_settop(L, 0);
  const char *const list[] = {"alpha", "beta", nullptr};
  EXPECT_EQ(luaL_findstring("beta", list), 1);
  EXPECT_EQ(luaL_findstring("gamma", list), -1);
}

// --- loading files -------------------------------------------------------------------

TEST_F(AuxLibTest, LoadfileNamesTheChunkAfterTheFile) {
  files.files["dir/x.lua"] = "error('e')";
  ASSERT_EQ(luaL_loadfile(L, "dir/x.lua"), 0);
  // The loader may use the stack while it works, but must leave just the compiled chunk.
  EXPECT_EQ(lua_gettop(L), 1);
  ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
  // The path appears as it is, without the [string "..."] form that chunks loaded from text get.
  EXPECT_EQ(Describe(L, -1), "dir/x.lua:1: e");
  ASSERT_EQ(files.opened.size(), 1u);
  EXPECT_EQ(files.opened[0].second, LUAL_FILEMODE_TEXT);
  lua_settop(L, 0);
}

TEST_F(AuxLibTest, LoadfileOfAMissingFile) {
  EXPECT_EQ(luaL_loadfile(L, "missing.lua"), LUA_ERRFILE);
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_TRUE(StartsWith(Describe(L, 1), "cannot read missing.lua: ")) << Describe(L, 1);
  lua_settop(L, 0);
  // Without any file layer every file is missing.
  luaL_setfileops(nullptr);
  EXPECT_EQ(luaL_loadfile(L, "missing.lua"), LUA_ERRFILE);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadfile(L, nullptr), LUA_ERRFILE);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
}

TEST_F(AuxLibTest, LoadfileReopensPrecompiledChunksUntranslated) {
  ASSERT_EQ(Run("chunk = string.dump(function() return 'from chunk' end)"), "");
  lua_pushstring(L, "chunk");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // The length is passed explicitly because a precompiled chunk can contain zero bytes, at which a
  // plain C string would end.
  files.files["code.lua"] = std::string(lua_tostring(L, -1), lua_strlen(L, -1));
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadfile(L, "code.lua"), 0) << Describe(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(Describe(L, -1), "from chunk");
  // The first open is in text mode. Once the start of the file shows a precompiled chunk, the file
  // is opened again in binary mode, so that no line-end translation alters its bytes.
  ASSERT_EQ(files.opened.size(), 2u);
  EXPECT_EQ(files.opened[0].second, LUAL_FILEMODE_TEXT);
  EXPECT_EQ(files.opened[1].second, LUAL_FILEMODE_BINARY);
  lua_settop(L, 0);
}

TEST_F(AuxLibTest, LoadfileReadsUtf16Sources) {
  std::string text = "return 7 + 1";
  // The byte order mark FF FE announces little-endian UTF-16. Each ASCII character of the source
  // is then written as its byte followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  files.files["wide.lua"] = utf16;
  ASSERT_EQ(luaL_loadfile(L, "wide.lua"), 0) << Describe(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(Describe(L, -1), "8");
  ASSERT_EQ(files.opened.size(), 2u);
  EXPECT_EQ(files.opened[1].second, LUAL_FILEMODE_BINARY);
  lua_settop(L, 0);
}

TEST_F(AuxLibTest, LoadfileLongAndEmptySources) {
  std::string longsource = "local x = 0\n";
  // The source comes to 4020 bytes. The final value counts the lines that ran, so a piece lost or
  // repeated while reading would show as a number other than 400.
  for (int i = 0; i < 400; i++) longsource += "x = x + 1\n";
  longsource += "return x";
  files.files["long.lua"] = longsource;
  files.files["empty.lua"] = "";
  ASSERT_EQ(luaL_loadfile(L, "long.lua"), 0) << Describe(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(Describe(L, -1), "400");
  lua_settop(L, 0);
  // An empty file is a valid chunk: it loads as a function with no statements and not as an error.
  ASSERT_EQ(luaL_loadfile(L, "empty.lua"), 0) << Describe(L, -1);
  EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
  lua_settop(L, 0);
}

TEST_F(AuxLibTest, LoadfileFailsWhenTheFileLosesItsBackend) {
  files.files["x.lua"] = "return 1";
  files.loseBackendOf = 1;
  EXPECT_EQ(luaL_loadfile(L, "x.lua"), LUA_ERRFILE);
  ASSERT_EQ(lua_gettop(L), 1);
  // The failure has the same code and message form as a missing file, and no half-loaded chunk
  // stays on the stack.
  EXPECT_TRUE(StartsWith(Describe(L, 1), "cannot read x.lua: ")) << Describe(L, 1);
  lua_settop(L, 0);
}

// --- running texts ---------------------------------------------------------------------

TEST_F(AuxLibTest, DostringKeepsResultsAndNamesTheChunkAfterItsText) {
  EXPECT_EQ(lua_dostring(L, "return 1, 2"), 0);
  // On success the results stay on the stack and the caller must remove them. On an error, below,
  // the message goes to _ALERT and nothing is left.
  EXPECT_EQ(lua_gettop(L), 2);
  lua_settop(L, 0);
  ASSERT_EQ(Run("function _ALERT(m) alerted = m end"), "");
  EXPECT_EQ(lua_dostring(L, "error('x')"), LUA_ERRRUN);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(Eval("alerted"), "[string \"error('x')\"]:1: x");
  // The 7 is the length of the text in bytes. A chunk name that starts with "=" is shown without
  // that sign, hence "buf:1:". Syntax errors reach _ALERT the same way as runtime errors.
  EXPECT_EQ(lua_dobuffer(L, "x = = 1", 7, "=buf"), LUA_ERRSYNTAX);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_TRUE(StartsWith(Eval("alerted"), "buf:1: ")) << Eval("alerted");
}

TEST_F(AuxLibTest, WithoutAlertErrorsGoToTheErrorStream) {
  const struct {
    const char *code;
    const char *written;
  } cases[] = {
      {"error('plain', 0)", "plain\n"},
      {"error(L\"wide\", 0)", "wide\n"},
      {"error({})", "(error object is a table value)\n"},
  };
  // Level 0 keeps the position out of the first two messages, so they can be compared exactly. A
  // wide message is written as narrow text, and an error value that is not text is replaced by a
  // note naming its type. A newline ends each one.
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    int status = lua_dostring(L, c.code);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, LUA_ERRRUN) << c.code;
    EXPECT_EQ(err, c.written) << c.code;
    EXPECT_EQ(lua_gettop(L), 0) << c.code;
  }
}

TEST_F(AuxLibTest, DofileRunsAFile) {
  files.files["run.lua"] = "ran = (ran or 0) + 1 return 'r'";
  EXPECT_EQ(lua_dofile(L, "run.lua"), 0);
  // The chunk's result stays on the stack, as with lua_dostring.
  EXPECT_EQ(Describe(L, -1), "r");
  lua_settop(L, 0);
  testing::internal::CaptureStderr();
  // A file that cannot be read is reported like a failed script: with no _ALERT defined here, the
  // message goes to the error stream and the stack ends up empty.
  EXPECT_EQ(lua_dofile(L, "none.lua"), LUA_ERRFILE);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(StartsWith(err, "cannot read none.lua: ")) << err;
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
