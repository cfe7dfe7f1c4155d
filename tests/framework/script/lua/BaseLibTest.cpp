// Base library: type names and conversions with wide strings, print,
// metatables (per-type ones included), errors, protected calls, iteration,
// environments, loading and require through the file layer, proxies and the
// registry entries of the per-type metatables.
#include <cstdint>
#include <regex>

#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::EvalCase;

class BaseLibTest : public libtest::LibTest {};

TEST_F(BaseLibTest, TypeNamesEveryKind) {
  const EvalCase cases[] = {
      {"type(nil)", "nil"},
      {"type(true)", "boolean"},
      {"type(1)", "number"},
      {"type('')", "string"},
      {"type({})", "table"},
      {"type(print)", "function"},
      {"type(newproxy())", "userdata"},
      {"type(coroutine.create(function() end))", "thread"},
      {"type(L\"a\")", "wstring"},
      {"type(wide())", "wstring"},
      {"type()", "error: [string \"test\"]:1: bad argument #1 to `type' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, TostringOfEachKind) {
  const EvalCase cases[] = {
      {"tostring(nil)", "nil"},
      {"tostring(true)", "true"},
      {"tostring(false)", "false"},
      {"tostring(12)", "12"},
      {"tostring(0.1)", "0.1"},
      {"tostring(1e15)", "1e+15"},
      {"tostring('x')", "x"},
      // A wide string gives the low byte of each unit.
      {"tostring(L\"a\")", "a"},
      {"tostring(wide(0x4E2D))", "-"},
      {"tostring(wide(0x141, 0x42))", "AB"},
      {"tostring(wide())", ""},
      {"tostring(setmetatable({}, {__tostring = function() return 'T' end}))", "T"},
      {"tostring()", "error: [string \"test\"]:1: bad argument #1 to `tostring' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, TostringOfReferencesShowsTheAddressInHex) {
  std::regex address("(table|function|userdata|thread): [0-9A-F]{8}([0-9A-F]{8})?");
  for (const char *expr : {"tostring({})", "tostring(print)", "tostring(newproxy())",
                           "tostring(coroutine.create(function() end))"}) {
    std::string text = Eval(expr);
    EXPECT_TRUE(std::regex_match(text, address)) << expr << " gave " << text;
  }
  // Two different tables show different addresses.
  EXPECT_EQ(Eval("tostring({}) ~= tostring({})"), "true");
}

TEST_F(BaseLibTest, TostringOfPointerBoxShowsTheBoxedPointer) {
  int marker = 0;
  PushPointerBox(L, &marker);
  lua_pushstring(L, "box");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  char expected[64];
  std::snprintf(expected, sizeof(expected), "userdata: %0*llX", static_cast<int>(2 * sizeof(void *)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&marker)));
  EXPECT_EQ(Eval("tostring(box)"), expected);
}

TEST_F(BaseLibTest, TowstringMakesWideText) {
  const EvalCase cases[] = {
      {"towstring(12)", "L\"12\""},
      {"towstring(0.5)", "L\"0.5\""},
      {"towstring(nil)", "L\"nil\""},
      {"towstring(true)", "L\"true\""},
      {"towstring('ab')", "L\"ab\""},
      {"towstring('')", "L\"\""},
      // Bytes are sign-extended: 200 becomes 0xFFC8, not 0x00C8.
      {"towstring(string.char(200, 65))", "L\"\\x{ffc8}A\""},
      {"towstring(L\"x\")", "L\"x\""},
      {"towstring(L\"x\") == L\"x\"", "true"},
      {"towstring()", "error: [string \"test\"]:1: bad argument #1 to `towstring' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  // "__tostring" is not consulted.
  std::string t = Eval("towstring(setmetatable({}, {__tostring = function() return 'T' end}))");
  EXPECT_EQ(t.substr(0, 9), "L\"table: ") << t;
}

TEST_F(BaseLibTest, TonumberInBaseTenAndOtherBases) {
  const EvalCase cases[] = {
      {"tonumber('10')", "10"},
      {"tonumber(' 5 ')", "5"},
      {"tonumber('0x10')", "nil"},  // narrow text is decimal only
      {"tonumber(L\"0x10\")", "16"},
      {"tonumber(L\"5\")", "5"},
      {"tonumber('1e2')", "100"},
      {"tonumber('abc')", "nil"},
      {"tonumber({})", "nil"},
      {"tonumber(7)", "7"},
      {"tonumber('ff', 16)", "255"},
      {"tonumber(L\"ff\", 16)", "255"},
      {"tonumber('FF', 16)", "255"},
      {"tonumber('0x1F', 16)", "31"},
      {"tonumber('  101  ', 2)", "5"},
      {"tonumber('z', 36)", "35"},
      {"tonumber('8', 8)", "nil"},
      {"tonumber('', 16)", "nil"},
      {"tonumber('12 x', 16)", "nil"},
      {"tonumber('-1', 16)", "4294967295"},
      {"tonumber('100000000', 16)", "4294967295"},
      {"tonumber(string.rep('1', 99), 2)", "4294967295"},
      {"tonumber(towstring(string.rep('1', 99)), 2)", "4294967295"},
      {"tonumber(towstring(string.rep('1', 100)), 2)", "nil"},
      {"tonumber('ff', 37)", "error: [string \"test\"]:1: bad argument #2 to `tonumber' (base out of range)"},
      {"tonumber('1', 1)", "error: [string \"test\"]:1: bad argument #2 to `tonumber' (base out of range)"},
      {"tonumber({}, 16)",
       "error: [string \"test\"]:1: bad argument #1 to `tonumber' (string expected, got table)"},
      {"tonumber()", "error: [string \"test\"]:1: bad argument #1 to `tonumber' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, PrintWritesTabSeparatedLine) {
  testing::internal::CaptureStdout();
  std::string err = Run("print(1, 'a', nil, true, L\"wide\", wide(0x4E2D, 0x41))\nprint()");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "");
  // Units above 255 have no byte in the "C" locale.
  EXPECT_EQ(out, "1\ta\tnil\ttrue\twide\t?A\n\n");
}

TEST_F(BaseLibTest, PrintUsesTheGlobalConverters) {
  testing::internal::CaptureStdout();
  std::string err = Run(
      "tostring = function(v) return '<' .. type(v) .. '>' end\n"
      "towstring = function(v) return L\"w\" end\n"
      "print(1, L\"x\")");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "<number>\tw\n");
  EXPECT_EQ(Error("tostring = function() return {} end print(1)"),
            "[string \"test\"]:1: `tostring' must return a string to `print'");
}

TEST_F(BaseLibTest, GetmetatableSeesPerTypeTables) {
  const EvalCase cases[] = {
      {"getmetatable('x').upper == string.upper", "true"},
      {"getmetatable('x') == string", "true"},
      {"type(getmetatable({}))", "table"},
      {"getmetatable({}) == getmetatable({})", "true"},
      {"type(getmetatable(1))", "table"},
      {"type(getmetatable(true))", "table"},
      {"type(getmetatable(print))", "table"},
      {"type(getmetatable(L\"w\"))", "table"},
      {"getmetatable(1) ~= getmetatable(true)", "true"},
      {"getmetatable(nil)", "nil"},
      {"getmetatable(setmetatable({}, {__metatable = 'locked'}))", "locked"},
      // Setting nil installs the default metatable, which is its own metatable.
      {"(function() local m = getmetatable(setmetatable({}, nil)) return getmetatable(m) == m end)()",
       "true"},
      {"getmetatable()", "error: [string \"test\"]:1: bad argument #1 to `getmetatable' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, SetmetatableChecksAndProtection) {
  EXPECT_EQ(Eval("(function() local t, m = {}, {} return setmetatable(t, m) == t and getmetatable(t) == m end)()"),
            "true");
  EXPECT_EQ(Error("setmetatable(1, {})"),
            "[string \"test\"]:1: bad argument #1 to `setmetatable' (table expected, got number)");
  EXPECT_EQ(Error("setmetatable({}, 1)"),
            "[string \"test\"]:1: bad argument #2 to `setmetatable' (nil or table expected)");
  EXPECT_EQ(Error("local t = setmetatable({}, {__metatable = 1}) setmetatable(t, {})"),
            "[string \"test\"]:1: cannot change a protected metatable");
}

// The metatables that many values share (the per-type tables, the default
// one) are read like any other: a field a script puts there counts. One
// state throughout, so the per-type table of tables is locked last.
TEST_F(BaseLibTest, SharedMetatablesHoldMetatableAndTostringFields) {
  const EvalCase cases[] = {
      {"(function() local t = setmetatable({}, nil) getmetatable(t).__tostring = function() return 'D' end "
       "return tostring(t) end)()",
       "D"},
      {"(function() local m = getmetatable(setmetatable({}, nil)) m.__metatable = false "
       "return getmetatable(setmetatable({}, nil)) end)()",
       "false"},
      {"(function() getmetatable(1).__tostring = function(n) return 'N' .. n end return tostring(5) end)()",
       "N5"},
      {"(function() getmetatable({}).__metatable = 'shared' return getmetatable({}) end)()", "shared"},
      {"setmetatable({}, {})", "error: [string \"test\"]:1: cannot change a protected metatable"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, RegistryHoldsPerTypeTablesFromBeforeTheStringLibrary) {
  // A fresh state prepared as the script tasks do: base first, string after.
  lua_State *S = lua_open();
  lua_gettypemetatable(S, LUA_TSTRING);
  const void *original = lua_topointer(S, -1);
  lua_pop(S, 1);
  luaopen_base(S);
  luaopen_string(S);
  lua_settop(S, 0);
  const char *const keys[] = {"_boolean", "_lightuserdata", "_number", "_string", "_table",
                              "_function", "_userdata", "_thread", "_wstring"};
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TWSTRING; tag++) {
    lua_pushstring(S, keys[tag - 1]);
    lua_rawget(S, LUA_REGISTRYINDEX);
    EXPECT_EQ(lua_type(S, -1), LUA_TTABLE) << keys[tag - 1];
    if (tag != LUA_TSTRING) {
      lua_gettypemetatable(S, tag);
      EXPECT_TRUE(lua_rawequal(S, -1, -2)) << keys[tag - 1];
      lua_pop(S, 1);
    }
    lua_pop(S, 1);
  }
  lua_pushstring(S, "_string");
  lua_rawget(S, LUA_REGISTRYINDEX);
  EXPECT_EQ(lua_topointer(S, -1), original);
  lua_pop(S, 1);
  // Opening the base library again (as a thread script does) records the
  // "string" table, the per-type table of strings by now.
  luaopen_base(S);
  lua_settop(S, 0);
  lua_pushstring(S, "_string");
  lua_rawget(S, LUA_REGISTRYINDEX);
  lua_pushstring(S, "string");
  lua_gettable(S, LUA_GLOBALSINDEX);
  EXPECT_TRUE(lua_rawequal(S, -1, -2));
  lua_close(S);
}

TEST_F(BaseLibTest, GlobalsSetByTheBaseLibrary) {
  const EvalCase cases[] = {
      {"_G == getfenv()", "true"},
      {"_G._G == _G", "true"},
      {"_VERSION", "Lua 5.0.2"},
      {"type(_LOADED)", "table"},
      {"type(coroutine.create) .. type(coroutine.wrap) .. type(coroutine.resume) .. "
       "type(coroutine.yield) .. type(coroutine.status)",
       "functionfunctionfunctionfunctionfunction"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  const char *names[] = {"error", "getmetatable", "setmetatable", "getfenv", "setfenv", "next",
                         "ipairs", "pairs", "print", "tonumber", "tostring", "towstring", "type",
                         "assert", "unpack", "rawequal", "rawget", "rawset", "pcall", "xpcall",
                         "collectgarbage", "gcinfo", "loadfile", "dofile", "loadstring", "require",
                         "newproxy"};
  for (const char *name : names) EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
}

TEST_F(BaseLibTest, ErrorAddsThePositionOfTheRequestedLevel) {
  EXPECT_EQ(Error("error('boom')"), "[string \"test\"]:1: boom");
  EXPECT_EQ(Error("error('boom', 0)"), "boom");
  EXPECT_EQ(Error("local function f() error('x', 2) end\nf()"), "[string \"test\"]:2: x");
  EXPECT_EQ(Error("error(42)"), "[string \"test\"]:1: 42");
  EXPECT_EQ(Error("error({})"), "table");
  // A level with no function gives an empty position, which still makes text.
  EXPECT_EQ(Eval("(function() local ok, m = pcall(error, 42, 50) return type(m), m end)()"),
            "string, 42");
  EXPECT_EQ(Error("error()"), "[string \"test\"]:1: bad argument #1 to `error' (value expected)");
  // A wide message keeps its kind and gets the position in front.
  EXPECT_EQ(Error("error(L\"w\")"), "L\"[string \"test\"]:1: w\"");
  EXPECT_EQ(Error("error(L\"w\", 0)"), "L\"w\"");
}

TEST_F(BaseLibTest, AssertMessages) {
  EXPECT_EQ(Error("assert(false)"), "[string \"test\"]:1: assertion failed!");
  EXPECT_EQ(Error("assert(nil, 'custom')"), "[string \"test\"]:1: custom");
  EXPECT_EQ(Eval("assert(1, 2)"), "1");
  EXPECT_EQ(Error("assert()"), "[string \"test\"]:1: bad argument #1 to `assert' (value expected)");
}

TEST_F(BaseLibTest, ProtectedCalls) {
  const EvalCase cases[] = {
      {"pcall(error, 'x', 0)", "false, x"},
      {"pcall(function(a, b) return a + b, 'z' end, 1, 2)", "true, 3, z"},
      // Called from a program function: no position; the name comes from the globals.
      {"pcall(error)", "false, bad argument #1 to `error' (value expected)"},
      {"xpcall(function() error('e', 0) end, function(m) return 'handled ' .. m end)",
       "false, handled e"},
      {"xpcall(function() return 7, 8 end, print)", "true, 7, 8"},
      {"pcall()", "error: [string \"test\"]:1: bad argument #1 to `pcall' (value expected)"},
      {"xpcall(print)", "error: [string \"test\"]:1: bad argument #2 to `xpcall' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, UnpackUsesTheTableSize) {
  const EvalCase cases[] = {
      {"unpack({1, 2, 3})", "1, 2, 3"},
      {"unpack({n = 2, 1, 2, 3})", "1, 2"},
      {"unpack({})", ""},
      {"unpack({1, nil, 3})", "1"},
      {"unpack()", "error: [string \"test\"]:1: bad argument #1 to `unpack' (table expected, got no value)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  EXPECT_EQ(Error("unpack({n = 100000})"),
            "[string \"test\"]:1: stack overflow (table too big to unpack)");
}

TEST_F(BaseLibTest, IterationWithNextPairsIpairs) {
  EXPECT_EQ(Eval("(function() local s = 0 for i, v in ipairs({10, 20, 30, x = 1}) do s = s + i * v end return s end)()"),
            "140");
  EXPECT_EQ(Eval("(function() local n = 0 for i in ipairs({1, 2, nil, 4}) do n = n + 1 end return n end)()"), "2");
  EXPECT_EQ(Eval("(function() local n = 0 for k, v in pairs({1, 2, 3, x = 1, [L\"k\"] = 2}) do n = n + 1 end return n end)()"),
            "5");
  EXPECT_EQ(Eval("next({})"), "nil");
  EXPECT_EQ(Eval("next({5})"), "1, 5");
  EXPECT_EQ(Eval("ipairs({})"), "function, table, 0");
  EXPECT_EQ(Error("next(1)"), "[string \"test\"]:1: bad argument #1 to `next' (table expected, got number)");
  EXPECT_EQ(Error("pairs()"), "[string \"test\"]:1: bad argument #1 to `pairs' (table expected, got no value)");
}

TEST_F(BaseLibTest, RawAccessBypassesMetamethods) {
  ASSERT_EQ(Run("t = setmetatable({}, {__index = function() return 'meta' end, "
                "__newindex = function() error('no writes', 0) end, __eq = function() return true end})"),
            "");
  const EvalCase cases[] = {
      {"t.k", "meta"},
      {"rawget(t, 'k')", "nil"},
      {"rawset(t, 'k', 1) == t", "true"},
      {"rawget(t, 'k')", "1"},
      {"rawequal('a', 'a')", "true"},
      {"rawequal(L\"a\", 'a')", "false"},
      {"rawequal({}, {})", "false"},
      {"rawequal(t, t)", "true"},
      {"rawequal(1)", "error: [string \"test\"]:1: bad argument #2 to `rawequal' (value expected)"},
      {"rawget(1, 2)", "error: [string \"test\"]:1: bad argument #1 to `rawget' (table expected, got number)"},
      {"rawset({}, 1)", "error: [string \"test\"]:1: bad argument #3 to `rawset' (value expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, FunctionEnvironments) {
  const EvalCase cases[] = {
      {"getfenv() == _G", "true"},
      {"getfenv(1) == _G", "true"},
      {"getfenv(print) == _G", "true"},
      {"(function() local function f() return x end setfenv(f, {x = 5}) return f() end)()", "5"},
      {"(function() local function f() end setfenv(f, {__fenv = 'protected'}) return getfenv(f) end)()",
       "protected"},
      {"getfenv(-1)", "error: [string \"test\"]:1: bad argument #1 to `getfenv' (level must be non-negative)"},
      {"getfenv(100)", "error: [string \"test\"]:1: bad argument #1 to `getfenv' (invalid level)"},
      {"getfenv({})", "error: [string \"test\"]:1: bad argument #1 to `getfenv' (number expected, got table)"},
      {"setfenv(print)", "error: [string \"test\"]:1: bad argument #2 to `setfenv' (table expected, got no value)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  EXPECT_EQ(Error("local function f() end setfenv(f, {__fenv = 1}) setfenv(f, {})"),
            "[string \"test\"]:1: `setfenv' cannot change a protected environment");
  // Level 1 is the running chunk: its later global reads use the new table.
  EXPECT_EQ(Eval("(function() setfenv(1, {z = 9}) return z end)()"), "9");
  EXPECT_EQ(Error("local function f() return getfenv(2) end\nlocal function g() return f() end\ng()"),
            "[string \"test\"]:1: no function environment for tail call at level 2");
}

TEST_F(BaseLibTest, Loadstring) {
  EXPECT_EQ(Eval("loadstring('return 1 + 1')()"), "2");
  std::string r = Eval("loadstring('x = = 1')");
  EXPECT_TRUE(libtest::StartsWith(r, "nil, [string \"x = = 1\"]:1: ")) << r;
  EXPECT_EQ(Eval("(function() local f = loadstring(\"error('q')\", '=chunky') return pcall(f) end)()"),
            "false, chunky:1: q");
  EXPECT_EQ(Error("loadstring(L\"return 1\")"),
            "[string \"test\"]:1: bad argument #1 to `loadstring' (string expected, got wstring)");
}

TEST_F(BaseLibTest, LoadfileAndDofileReadThroughTheFileLayer) {
  files.files["mod.lua"] = "count = (count or 0) + 1 return 'M', count";
  const EvalCase cases[] = {
      {"type(loadfile('mod.lua'))", "function"},
      {"dofile('mod.lua')", "M, 1"},
      {"dofile('mod.lua')", "M, 2"},
      {"loadfile()", "error: [string \"test\"]:1: bad argument #1 to `loadfile' (string expected, got no value)"},
      {"dofile()", "error: [string \"test\"]:1: bad argument #1 to `dofile' (string expected, got no value)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  std::string r = Eval("loadfile('nope.lua')");
  EXPECT_TRUE(libtest::StartsWith(r, "nil, cannot read nope.lua: ")) << r;
  r = Error("dofile('nope.lua')");
  EXPECT_TRUE(libtest::StartsWith(r, "cannot read nope.lua: ")) << r;
}

TEST_F(BaseLibTest, RequireLoadsOncePerName) {
  files.files["mod.lua"] = "loads = (loads or 0) + 1 seen = _REQUIREDNAME return 'M'";
  files.files["empty.lua"] = "";
  files.files["bad.lua"] = "x = = 1";
  ASSERT_EQ(Run("LUA_PATH = '?;?.lua' _REQUIREDNAME = 'outer'"), "");
  EXPECT_EQ(Eval("require('mod')"), "M");
  EXPECT_EQ(Eval("require('mod')"), "M");
  EXPECT_EQ(Eval("loads, seen, _REQUIREDNAME, _LOADED.mod"), "1, mod, outer, M");
  // The search tried "mod" before "mod.lua", in text mode.
  ASSERT_GE(files.opened.size(), 2u);
  EXPECT_EQ(files.opened[0].first, "mod");
  EXPECT_EQ(files.opened[1].first, "mod.lua");
  EXPECT_EQ(files.opened[1].second, LUAL_FILEMODE_TEXT);
  // A chunk that returns nothing is recorded as true.
  EXPECT_EQ(Eval("require('empty'), _LOADED.empty"), "true, true");
  EXPECT_EQ(Error("require('missing')"),
            "[string \"test\"]:1: could not load package `missing' from path `?;?.lua'");
  std::string r = Error("require('bad')");
  EXPECT_TRUE(libtest::StartsWith(r, "[string \"test\"]:1: error loading package `bad' (bad.lua:1: ")) << r;
  EXPECT_EQ(Error("_LOADED = 1 require('mod')"), "[string \"test\"]:1: `_LOADED' is not a table");
}

TEST_F(BaseLibTest, RequireSearchesEveryTemplateOfThePath) {
  files.files["lib/m.lua"] = "return 'found'";
  ASSERT_EQ(Run("LUA_PATH = 'x/?.lua;lib/?.lua'"), "");
  EXPECT_EQ(Eval("require('m')"), "found");
  ASSERT_EQ(files.opened.size(), 2u);
  EXPECT_EQ(files.opened[0].first, "x/m.lua");
  EXPECT_EQ(files.opened[1].first, "lib/m.lua");
}

TEST_F(BaseLibTest, NewproxyMetatables) {
  const EvalCase cases[] = {
      {"type(newproxy())", "userdata"},
      {"getmetatable(newproxy()) == getmetatable(newproxy(false))", "true"},
      {"getmetatable(newproxy(true)) ~= getmetatable(newproxy())", "true"},
      {"getmetatable(newproxy(true)) ~= getmetatable(newproxy(true))", "true"},
      {"(function() local p = newproxy(true) return getmetatable(newproxy(p)) == getmetatable(p) end)()",
       "true"},
      {"newproxy({})", "error: [string \"test\"]:1: bad argument #1 to `newproxy' (boolean or proxy expected)"},
      {"newproxy(newproxy())",
       "error: [string \"test\"]:1: bad argument #1 to `newproxy' (boolean or proxy expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, CollectgarbageRunsACollection) {
  EXPECT_EQ(Eval("(function() local a, b = gcinfo() return type(a), type(b), a <= b end)()"),
            "number, number, true");
  // The key is made in a frame of its own, so no register still holds it.
  EXPECT_EQ(Eval("(function() local t = setmetatable({}, {__mode = 'k'}) "
                 "local function add() t[{}] = 1 end add() collectgarbage() return next(t) end)()"),
            "nil");
}

// --- coroutines --------------------------------------------------------------

TEST_F(BaseLibTest, CoroutineResumeAndYieldPassValues) {
  ASSERT_EQ(Run("co = coroutine.create(function(a, b)\n"
                "  local c = coroutine.yield(a + b)\n"
                "  local d, e = coroutine.yield(c * 2)\n"
                "  return d + e\n"
                "end)"),
            "");
  const EvalCase cases[] = {
      {"coroutine.status(co)", "suspended"},
      {"coroutine.resume(co, 1, 2)", "true, 3"},
      {"coroutine.resume(co, 10)", "true, 20"},
      {"coroutine.status(co)", "suspended"},
      {"coroutine.resume(co, 3, 4)", "true, 7"},
      {"coroutine.status(co)", "dead"},
      {"coroutine.resume(co)", "false, cannot resume dead coroutine"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, CoroutineStatusAndErrors) {
  const EvalCase cases[] = {
      {"(function() local co co = coroutine.create(function() return coroutine.status(co) end) "
       "return coroutine.resume(co) end)()",
       "true, running"},
      {"coroutine.resume(coroutine.create(function() error('in co', 0) end))", "false, in co"},
      {"coroutine.resume(coroutine.create(function() error({}) end))", "false, table"},
      {"coroutine.create(print)",
       "error: [string \"test\"]:1: bad argument #1 to `create' (Lua function expected)"},
      {"coroutine.resume(1)", "error: [string \"test\"]:1: bad argument #1 to `resume' (coroutine expected)"},
      {"coroutine.status({})", "error: [string \"test\"]:1: bad argument #1 to `status' (coroutine expected)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(BaseLibTest, CoroutineWrap) {
  EXPECT_EQ(Eval("(function() local f = coroutine.wrap(function(x) local y = coroutine.yield(x + 1) "
                 "return y * 2 end) return f(1), f(5) end)()"),
            "2, 10");
  // Errors pass through with the position of the caller of the wrapper.
  EXPECT_EQ(Error("local f = coroutine.wrap(function() error('oops', 0) end)\nf()"),
            "[string \"test\"]:2: oops");
  EXPECT_EQ(Error("local f = coroutine.wrap(function() error(L\"oops\", 0) end)\nf()"),
            "L\"[string \"test\"]:2: oops\"");
  EXPECT_EQ(Error("local f = coroutine.wrap(function() error({}, 0) end)\nf()"), "table");
  EXPECT_EQ(Error("local f = coroutine.wrap(function() end) f() f()"),
            "[string \"test\"]:1: cannot resume dead coroutine");
}

}  // namespace
