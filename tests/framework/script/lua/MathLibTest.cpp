// Math library: the functions and their argument errors, the "__pow" global
// behind '^' on non-numbers, math.random's ranges and the source of its
// draws.
#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::EvalCase;

// Runs script expressions through the shared fixture's Eval and Error and compares the rendered
// text, so raised errors are checked the same way as results. Every test gets a fresh state, but
// the source of random draws is set by a call that takes no state. The test that installs its own
// source therefore puts the library's generator back before it ends. One test builds a second
// state by hand, because the fixture's state already has the math library open.
class MathLibTest : public libtest::LibTest {};

TEST_F(MathLibTest, Functions) {
  // Several results of one call are joined by ", ", as for math.frexp. The remainder takes the
  // sign of the dividend: -7 is -2 * 3 - 1, which gives -1 and not 2.
  const EvalCase cases[] = {
      {"math.abs(-3)", "3"},
      {"math.floor(-3.5)", "-4"},
      {"math.ceil(-3.5)", "-3"},
      {"math.mod(7, 3)", "1"},
      {"math.mod(-7, 3)", "-1"},
      {"math.mod(5.5, 2)", "1.5"},
      {"math.max(1, 5, 3)", "5"},
      {"math.min(4, -2, 9)", "-2"},
      {"math.max(7)", "7"},
      {"math.sqrt(16)", "4"},
      {"math.pow(2, 10)", "1024"},
      {"math.deg(math.pi)", "180"},
      {"math.rad(180) == math.pi", "true"},
      {"math.frexp(8)", "0.5, 4"},
      {"math.ldexp(0.5, 4)", "8"},
      {"math.exp(0)", "1"},
      {"math.log(1)", "0"},
      {"math.log10(1000)", "3"},
      {"math.sin(0), math.cos(0), math.tan(0)", "0, 1, 0"},
      {"math.asin(1) == math.pi / 2, math.acos(1), math.atan(0)", "true, 0, 0"},
      {"math.atan2(1, 0) == math.pi / 2", "true"},
      {"math.pi", "3.1415926535898"},
      {"math.floor('2.5')", "2"},
      {"math.max()", "error: [string \"test\"]:1: bad argument #1 to `max' (number expected, got no value)"},
      {"math.min(1, 'x')", "error: [string \"test\"]:1: bad argument #2 to `min' (number expected, got string)"},
      {"math.sqrt({})", "error: [string \"test\"]:1: bad argument #1 to `sqrt' (number expected, got table)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(MathLibTest, PowGlobalServesTheCaretOperatorOnText) {
  // On two numbers '^' is exclusive or; otherwise it calls the global __pow.
  EXPECT_EQ(Eval("__pow == math.pow"), "true");
  // 2 ^ 3 on numbers is binary 10 xor 11, which is 1. A single string operand, on either side, is
  // enough to reach __pow, even though its text converts to a number: 8 and 1024 are powers.
  EXPECT_EQ(Eval("2 ^ 3, '2' ^ 3, 2 ^ '10'"), "1, 8, 1024");
}

TEST_F(MathLibTest, RandomRangesAndErrors) {
  // With two bounds the error blames the upper one, argument 2; with a single bound it blames
  // argument 1.
  EXPECT_EQ(Error("math.random(3, 1)"), "[string \"test\"]:1: bad argument #2 to `random' (interval is empty)");
  EXPECT_EQ(Error("math.random(0)"), "[string \"test\"]:1: bad argument #1 to `random' (interval is empty)");
  EXPECT_EQ(Error("math.random(1, 2, 3)"), "[string \"test\"]:1: wrong number of arguments");
  // The script returns the offending draw instead of 'ok', so a failure shows the value that left
  // the range.
  EXPECT_EQ(Eval("(function() for i = 1, 500 do local r = math.random() "
                 "if r < 0 or r >= 1 then return r end end return 'ok' end)()"),
            "ok");
  // Both ends must turn up within the 500 draws; if one were missing, the expression would give
  // nil instead of 'ok'.
  EXPECT_EQ(Eval("(function() local seen = {} for i = 1, 500 do local r = math.random(5) "
                 "if r < 1 or r > 5 or r ~= math.floor(r) then return r end seen[r] = true end "
                 "return seen[1] and seen[5] and 'ok' end)()"),
            "ok");
  EXPECT_EQ(Eval("(function() for i = 1, 500 do local r = math.random(-3, 3) "
                 "if r < -3 or r > 3 or r ~= math.floor(r) then return r end end return 'ok' end)()"),
            "ok");
  EXPECT_EQ(Eval("math.random(4, 4)"), "4");
}

TEST_F(MathLibTest, RandomseedRepeatsTheSequence) {
  EXPECT_EQ(Eval("(function() math.randomseed(7) local a, b = math.random(1000), math.random(1000) "
                 "math.randomseed(7) return a == math.random(1000) and b == math.random(1000) end)()"),
            "true");
}

namespace fakesource {
// Stays the same until the test changes it, so repeated draws within one expression would all get
// this number.
int nextDraw = 0;
unsigned lastSeed = 0;
int Draw() { return nextDraw; }
void Seed(unsigned seed) { lastSeed = seed; }
}  // namespace fakesource

TEST_F(MathLibTest, RandomDrawsFromTheHostsSource) {
  lua_setrandomsource(&fakesource::Draw, &fakesource::Seed);
  struct Case {
    int draw;
    const char *expr;
    const char *result;
  };
  // A draw d gives (d mod 32767) / 32767, scaled to the interval by floor.
  const Case cases[] = {
      {0, "math.random()", "0"},
      {32767, "math.random()", "0"},  // the modulus itself wraps to 0
      {32766, "math.random(10)", "10"},
      {16384, "math.random(10)", "6"},
      {0, "math.random(-3, 3)", "-3"},
      {32766, "math.random(-3, 3)", "3"},
  };
  // Draw 16384 in 1..10: 16384 / 32767 * 10 is just above 5, floor gives 5, plus the lower bound 1
  // gives 6. Draw 32766 in -3..3 scales to just under 7, floor gives 6, and 6 - 3 is 3.
  for (const Case &c : cases) {
    fakesource::nextDraw = c.draw;
    EXPECT_EQ(Eval(c.expr), c.result) << c.expr << " with draw " << c.draw;
  }
  Eval("math.randomseed(4711)");
  EXPECT_EQ(4711u, fakesource::lastSeed);
  // Null pointers bring back the library's own generator, which the check below and later tests
  // rely on.
  lua_setrandomsource(nullptr, nullptr);
  // The library's own 15-bit generator: seeded with 1, its first draws are
  // 41 and 18467.
  EXPECT_EQ(Eval("(function() math.randomseed(1) local function d() return math.floor(math.random() * 32767 + 0.5) end "
                 "return d(), d() end)()"),
            "41, 18467");
}

TEST_F(MathLibTest, StateWithoutMathHasNoMathTable) {
  lua_State *S = lua_open();
  luaopen_base(S);
  luaopen_string(S);
  luaopen_table(S);
  lua_settop(S, 0);
  const char code[] = "return math.floor(1)";
  // Loading succeeds because the global is looked up only when the chunk runs; the missing table
  // shows up in the call below.
  ASSERT_EQ(luaL_loadbuffer(S, code, sizeof(code) - 1, "=script"), 0);
  ASSERT_NE(lua_pcall(S, 0, 1, 0), 0);
  EXPECT_STREQ(lua_tostring(S, -1), "script:1: attempt to index global `math' (a nil value)");
  lua_close(S);
}

}  // namespace
