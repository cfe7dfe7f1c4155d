// The virtual machine: hand-assembled functions (independent of the
// compiler) and scripts for the operators, per-type metatables, metamethod
// dispatch, comparison, concatenation and control flow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

class VmTest : public EngineTest {
 protected:
  // Runs a hand-built function with no arguments; renders its results or
  // "error: " and the message.
  std::string Call(const AsmFunction &fn) {
    int top = lua_gettop(L);
    PushFunction(L, fn);
    int status = lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string out;
    if (status != 0) {
      out = "error: " + Describe(L, -1);
    } else {
      for (int i = top + 1; i <= lua_gettop(L); i++) {
        if (!out.empty()) out += ", ";
        out += Describe(L, i);
      }
    }
    lua_settop(L, top);
    return out;
  }

  // R0 := K0 op K1; return R0.
  std::string Binary(OpCode op, const K &a, const K &b) {
    AsmFunction f;
    f.code = {ABC(op, 0, RK(0), RK(1)), ABC(OP_RETURN, 0, 2, 0)};
    f.k = {a, b};
    return Call(f);
  }
};

struct BitCase {
  OpCode op;
  double a, b;
  const char *expected;
};

TEST_F(VmTest, BitwiseOperatorsWorkOnLow32BitsAndReadBackUnsigned) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BitCase cases[] = {
      {OP_BAND, -1, 255, "255"},
      {OP_BOR, -1, 0, "4294967295"},
      {OP_BAND, 5.9, 3, "1"},
      {OP_BAND, -5.9, 255, "251"},
      {OP_SHL, 1, 31, "2147483648"},
      {OP_SHL, 1, 32, "1"},
      {OP_SHL, 1, 33, "2"},
      {OP_SHL, 1, -1, "2147483648"},
      {OP_SHR, 4294967295.0, 28, "15"},
      {OP_SHR, -16, 2, "1073741820"},
      {OP_BAND, 4294967296.0 + 7, 255, "7"},
      {OP_BOR, nan, 5, "5"},
      {OP_BOR, inf, 5, "5"},
      {OP_BOR, -inf, 6, "6"},
      {OP_BOR, 1e30, 3, "3"},  // outside the 64-bit range: the indefinite value
      {OP_POW, 2, 3, "1"},     // exclusive or on two numbers
      {OP_POW, 3, 3, "0"},
      {OP_POW, -1, 1, "4294967294"},
  };
  for (const BitCase &c : cases) {
    EXPECT_EQ(Binary(c.op, K::num(c.a), K::num(c.b)), c.expected)
        << luaP_opnames[c.op] << " " << c.a << " " << c.b;
  }
}

TEST_F(VmTest, BitwiseOperatorsConvertNoStringAndTryNoMetamethod) {
  // The error names the first operand unless it would convert: "3" would,
  // so the number is named.
  EXPECT_EQ(Binary(OP_BAND, K::str("3"), K::num(1)),
            "error: asm:0: attempt to perform arithmetic on a number value");
  EXPECT_EQ(Binary(OP_SHL, K::str("x"), K::num(1)),
            "error: asm:0: attempt to perform arithmetic on a string value");
  // A table with __band-like handlers is not consulted.
  EXPECT_EQ(Run("t = setmetatable({}, {__add = function() return 1 end})"), "");
  EXPECT_EQ(Eval("t | 1"), "error: test:1: attempt to perform arithmetic on global `t' (a table value)");
  EXPECT_EQ(Eval("\"3\" & 1"), "error: test:1: attempt to perform arithmetic on a number value");
  EXPECT_EQ(Eval("\"3\" + 1"), "4");
}

TEST_F(VmTest, ArithmeticConvertsNarrowDecimalAndWideHexadecimalText) {
  EXPECT_EQ(Binary(OP_ADD, K::wstr("0x10"), K::num(1)), "17");
  EXPECT_EQ(Binary(OP_SUB, K::str(" 10 "), K::num(1)), "9");
  EXPECT_EQ(Binary(OP_ADD, K::str("0x10"), K::num(1)),
            "error: asm:0: attempt to perform arithmetic on a string value");
  EXPECT_EQ(Eval("-L\"5\""), "-5");
  EXPECT_EQ(Eval("L\"0x1.8p1\" * 2"), "6");
  EXPECT_EQ(Eval("7 / 2, 7 - 2 * 3"), "3.5, 1");
}

TEST_F(VmTest, PowerOnConvertedOperandsCallsTheGlobalPowFunction) {
  EXPECT_EQ(Eval("\"2\" ^ 3"), "error: test:1: `__pow' (`^' operator) is not a function");
  ASSERT_EQ(Run("__pow = function(a, b) return type(a) .. a .. type(b) .. b end"), "");
  EXPECT_EQ(Eval("\"2\" ^ 3"), "number2number3");
  EXPECT_EQ(Binary(OP_POW, K::wstr("2"), K::num(5)), "number2number5");
  EXPECT_EQ(Eval("2 ^ 3"), "1");  // two numbers never reach it
}

TEST_F(VmTest, ConcatenationModeFollowsTheLastStringOperand) {
  EXPECT_EQ(Eval("\"a\" .. 1"), "a1");
  EXPECT_EQ(Eval("L\"a\" .. 1"), "L\"a1\"");
  EXPECT_EQ(Eval("1 .. 2 .. L\"x\""), "L\"12x\"");
  EXPECT_EQ(Eval("\"a\" .. L\"b\""), "error: test:1: attempt to concatenate a wstring value");
  EXPECT_EQ(Eval("L\"a\" .. \"b\""), "error: test:1: attempt to concatenate a wstring value");
  EXPECT_EQ(Eval("(function() local w = L\"a\" return w .. \"b\" end)()"),
            "error: test:1: attempt to concatenate local `w' (a wstring value)");
  EXPECT_EQ(Eval("\"\" .. \"\" .. \"x\" .. \"\""), "x");
  EXPECT_EQ(Eval("L\"\" .. L\"\""), "L\"\"");
}

TEST_F(VmTest, HandBuiltConcatJoinsAStackRange) {
  AsmFunction f;
  f.k = {K::str("a"), K::num(2), K::str("c")};
  f.code = {ABx(OP_LOADK, 1, 0), ABx(OP_LOADK, 2, 1), ABx(OP_LOADK, 3, 2),
            ABC(OP_CONCAT, 0, 1, 3), ABC(OP_RETURN, 0, 2, 0)};
  EXPECT_EQ(Call(f), "a2c");
}

TEST_F(VmTest, BinaryMetamethodsComeFromTheFirstOperandOnly) {
  ASSERT_EQ(Run("t = setmetatable({}, {__add = function(a, b) return 'add' end,"
                "                      __concat = function(a, b) return 'cat' end,"
                "                      __unm = function(a) return 'unm' end})"),
            "");
  EXPECT_EQ(Eval("t + 1, t .. 'x', -t"), "add, cat, unm");
  // The number's per-type table is the first operand's handler: not a
  // function, so the table's __add is never tried.
  EXPECT_EQ(Eval("1 + t"), "error: test:1: attempt to perform arithmetic on global `t' (a table value)");
  EXPECT_EQ(Eval("'x' .. t"), "error: test:1: attempt to concatenate global `t' (a table value)");
}

TEST_F(VmTest, ValuesOtherThanTablesAndUserdataUseTheirPerTypeTable) {
  EXPECT_EQ(Eval("(5).x"), "nil");
  EXPECT_EQ(Run("local n = 5; n.x = 1"), "");
  EXPECT_EQ(Eval("(7).x, (true).x, print.x"), "1, nil, nil");
  EXPECT_EQ(Run("local b = true; b.y = 'shared'"), "");
  EXPECT_EQ(Eval("(false).y"), "shared");
  EXPECT_EQ(Eval("('abc'):upper()"), "ABC");
  EXPECT_EQ(Eval("(L\"w\").missing"), "nil");
  EXPECT_EQ(Eval("(function() local x; return x.y end)()"),
            "error: test:1: attempt to index local `x' (a nil value)");
  EXPECT_EQ(Eval("undefinedthing.field"),
            "error: test:1: attempt to index global `undefinedthing' (a nil value)");
}

TEST_F(VmTest, ComparisonsFollowTypesAndPerTypeHandlers) {
  EXPECT_EQ(Eval("'a' < 'b', 'b' <= 'a', 2 < 10, 'a\\0b' < 'a\\0c'"), "true, false, true, true");
  EXPECT_EQ(Eval("L\"a\" == L\"a\", 'a' == L\"a\", L\"a\" ~= L\"b\""), "true, false, true");
  // Two wide strings share their per-type table as handler, which is then
  // called.
  EXPECT_EQ(Eval("L\"a\" < L\"b\""), "error: test:1: attempt to call a table value");
  EXPECT_EQ(Eval("1 < 'x'"), "error: test:1: attempt to compare number with string");
  EXPECT_EQ(Eval("{} < {}"), "error: test:1: attempt to compare two table values");
  ASSERT_EQ(Run("mt = {__lt = function(a, b) return a.v < b.v end,"
                "      __le = function(a, b) return a.v <= b.v end,"
                "      __eq = function(a, b) return a.v == b.v end}"
                "a = setmetatable({v = 1}, mt) b = setmetatable({v = 2}, mt)"
                "c = setmetatable({v = 1}, mt)"),
            "");
  EXPECT_EQ(Eval("a < b, b <= a, a == c, a ~= b, a > b"), "true, false, true, true, false");
}

TEST_F(VmTest, IndexChainsStopAfterOneHundredSteps) {
  const char *chain =
      "local function chain(n) local t = {} local cur = t "
      "for i = 1, n do local nxt = {} setmetatable(cur, {__index = nxt}) cur = nxt end "
      "return t end ";
  EXPECT_EQ(Eval(std::string("(function() ") + chain + "return chain(101).missing end)()"), "nil");
  EXPECT_EQ(Eval(std::string("(function() ") + chain + "return chain(102).missing end)()"),
            "error: test:1: loop in gettable");
  EXPECT_EQ(Run("local t = {} setmetatable(t, {__newindex = t}) t.x = 1"), "test:1: loop in settable");
}

TEST_F(VmTest, UserdataWithoutIndexHandlerReadsItsMetatable) {
  lua_newuserdata(L, 4);
  lua_newtable(L);
  lua_pushstring(L, "answer");
  lua_pushnumber(L, 42);
  lua_settable(L, -3);
  lua_setmetatable(L, -2);
  lua_pushstring(L, "u");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(Eval("u.answer, u.other"), "42, nil");
  EXPECT_EQ(Run("u.x = 1"), "test:1: attempt to index global `u' (a userdata value)");
}

TEST_F(VmTest, NumericForChecksItsOperands) {
  EXPECT_EQ(Run("for i = 1, 'x' do end"), "test:1: `for' limit must be a number");
  EXPECT_EQ(Eval("(function() local s = 0 for i = 10, 1, -3 do s = s + i end return s end)()"), "22");
  EXPECT_EQ(Eval("(function() local s = 0 for i = 1, '3' do s = s + i end return s end)()"), "6");
  // Hand-built: R0 = "a", R1 = 1, R2 = 1; FORLOOP checks R0 first.
  AsmFunction f;
  f.k = {K::str("a"), K::num(1), K::str("z")};
  f.code = {ABx(OP_LOADK, 0, 0), ABx(OP_LOADK, 1, 1), ABx(OP_LOADK, 2, 1), AsBx(OP_FORLOOP, 0, -1),
            ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(Call(f), "error: asm:0: `for' initial value must be a number");
  f.code[0] = ABx(OP_LOADK, 0, 1);
  f.code[2] = ABx(OP_LOADK, 2, 2);
  EXPECT_EQ(Call(f), "error: asm:0: `for' step must be a number");
}

TEST_F(VmTest, GenericForCallsTheIteratorAndAcceptsTables) {
  EXPECT_EQ(Eval("(function() local s = 0 for k, v in ipairs({5, 6, 7}) do s = s + k * v end return s end)()"),
            "38");
  // A table as the iterator goes through the global "next".
  EXPECT_EQ(Eval("(function() local s = 0 for k, v in {1, 2, 3} do s = s + v end return s end)()"), "6");
}

TEST_F(VmTest, MalformedSelfAndSetlistRaiseErrors) {
  AsmFunction self;
  self.k = {K::num(1)};
  self.code = {ABC(OP_NEWTABLE, 1, 0, 0), ABC(OP_SELF, 2, 1, RK(0)), ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(Call(self), "error: asm:0: malformed code (method name is not a string)");
  AsmFunction setlist;
  setlist.k = {K::num(1)};
  setlist.code = {ABx(OP_LOADK, 0, 0), ABx(OP_LOADK, 1, 0), ABx(OP_SETLIST, 0, 0),
                  ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(Call(setlist), "error: asm:0: malformed code (list target is not a table)");
}

TEST_F(VmTest, HandBuiltTablesAndListsFill) {
  // R0 = {}; R1..R3 = 10, 20, 30; SETLIST 0, 2 (3 items); return R0[2], #
  AsmFunction f;
  f.k = {K::num(10), K::num(20), K::num(30), K::num(2)};
  f.code = {ABC(OP_NEWTABLE, 0, luaO_int2fb(3), 0),
            ABx(OP_LOADK, 1, 0),
            ABx(OP_LOADK, 2, 1),
            ABx(OP_LOADK, 3, 2),
            ABx(OP_SETLIST, 0, 2),
            ABC(OP_GETTABLE, 4, 0, RK(3)),
            ABC(OP_RETURN, 4, 2, 0)};
  EXPECT_EQ(Call(f), "20");
}

TEST_F(VmTest, TableSizeHintsBeyondTheLimitsAreRefused) {
  // B is the table-size byte (array part at most 2^24), C the log2 of the
  // node count plus 1 (at most 24); a hand-made chunk may hold any value.
  struct Case {
    int b, c;
    const char *expected;
  } cases[] = {
      {(3 << 3) | 5, 3, "table"},                     // 40 slots, 8 nodes
      {(24 << 3) | 2, 0, "error: asm:0: table overflow"},  // 2^25
      {(28 << 3) | 1, 0, "error: asm:0: table overflow"},  // 2^28 values: 2^32 bytes
      {(31 << 3) | 7, 0, "error: asm:0: table overflow"},  // beyond an int
      {511, 0, "error: asm:0: table overflow"},
      {0, 25, "error: asm:0: table overflow"},
      {0, 511, "error: asm:0: table overflow"},
  };
  for (const Case &c : cases) {
    AsmFunction f;
    f.code = {ABC(OP_NEWTABLE, 0, c.b, c.c), ABC(OP_RETURN, 0, 2, 0)};
    EXPECT_EQ(Call(f), c.expected) << c.b << " " << c.c;
  }
  // Nothing half-built is left behind for the collector.
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(Eval("1 + 1"), "2");
}

TEST_F(VmTest, TestAndLoadboolDriveConditionalJumps) {
  // R0 = nil; if R0 is false jump over LOADK; R1 = (R0 or "dflt")
  AsmFunction f;
  f.k = {K::str("dflt")};
  f.code = {ABC(OP_LOADNIL, 0, 0, 0),
            ABC(OP_TEST, 1, 0, 1),  // truth(R0) == 1 ? R1 := R0 and jump : skip
            AsBx(OP_JMP, 0, 1),
            ABx(OP_LOADK, 1, 0),
            ABC(OP_LOADBOOL, 2, 1, 1),  // R2 = true, skip the next
            ABC(OP_LOADBOOL, 2, 0, 0),
            ABC(OP_RETURN, 1, 3, 0)};
  EXPECT_EQ(Call(f), "dflt, true");
}

TEST_F(VmTest, CallsTailCallsAndVarargs) {
  EXPECT_EQ(Eval("(function() local function f(n) if n == 0 then return 'done' end return f(n - 1) end "
                 "return f(100000) end)()"),
            "done");
  EXPECT_EQ(Eval("(function() local function f(...) return arg.n, arg[1], arg[3] end "
                 "return f(1, nil, 3) end)()"),
            "3, 1, 3");
  EXPECT_EQ(Eval("(function() local function f(a, ...) return a, arg.n end return f() end)()"), "nil, 0");
  EXPECT_EQ(Eval("(function() local function g() return 1, 2, 3 end "
                 "local function f(...) return arg.n end return f(g()), f(g(), g()) end)()"),
            "3, 4");
  // A table with __call is called with itself first.
  EXPECT_EQ(Eval("setmetatable({}, {__call = function(self, a) return a * 2 end})(21)"), "42");
  EXPECT_EQ(Eval("(5)()"), "error: test:1: attempt to call a number value");
}

TEST_F(VmTest, ClosuresKeepTheirOwnUpvalues) {
  EXPECT_EQ(Eval("(function() local fs = {} for i = 1, 3 do local x = i * 10 fs[i] = function() return x end end "
                 "return fs[1](), fs[2](), fs[3]() end)()"),
            "10, 20, 30");
  EXPECT_EQ(Eval("(function() local function counter() local n = 0 return function() n = n + 1 return n end end "
                 "local a, b = counter(), counter() a() a() return a(), b() end)()"),
            "3, 1");
  // Two closures share one variable.
  EXPECT_EQ(Eval("(function() local x = 1 local function get() return x end local function set(v) x = v end "
                 "set(5) return get() end)()"),
            "5");
}

TEST_F(VmTest, HandBuiltClosureCapturesALocalAndAnUpvalue) {
  // inner: return upvalue 0 + upvalue 1
  AsmFunction inner;
  inner.nups = 2;
  inner.code = {ABC(OP_GETUPVAL, 0, 0, 0), ABC(OP_GETUPVAL, 1, 1, 0), ABC(OP_ADD, 0, 0, 1),
                ABC(OP_RETURN, 0, 2, 0)};
  // middle(upvalue 0 = its own local) builds inner over (its local R0, ...)
  AsmFunction outer;
  outer.k = {K::num(40), K::num(2)};
  outer.nested = {inner};
  outer.code = {ABx(OP_LOADK, 0, 0), ABx(OP_LOADK, 1, 1),
                ABx(OP_CLOSURE, 2, 0), ABC(OP_MOVE, 0, 0, 0), ABC(OP_MOVE, 0, 1, 0),
                ABC(OP_CLOSE, 0, 0, 0), ABC(OP_CALL, 2, 1, 2), ABC(OP_RETURN, 2, 2, 0)};
  EXPECT_EQ(Call(outer), "42");
}

int g_lineHits = 0;
void LineHook(lua_State *, lua_Debug *ar) {
  if (ar->event == LUA_HOOKLINE) g_lineHits++;
}

TEST_F(VmTest, LineHooksSeeEachNewLine) {
  g_lineHits = 0;
  lua_sethook(L, LineHook, LUA_MASKLINE, 0);
  EXPECT_EQ(Run("local a = 1\nlocal b = 2\nlocal c = a + b\n"), "");
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(g_lineHits, 3);
}

}  // namespace
