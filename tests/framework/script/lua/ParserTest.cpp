// Parser: syntax errors word for word, limits, and the language's statements
// and operators run end to end.
#include <gtest/gtest.h>

#include "tests/framework/script/lua/CompilerTestUtil.h"

namespace {

// Feeds source text to the compiler and checks either the exact error message or what the compiled
// chunk returns. Two helpers carry most tests: one gives only the compile error, the other also
// runs the chunk and renders its results as one comma-joined string. Both leave the stack empty,
// so many cases can share the state of one test. The compiled function stays on the stack until
// then, which the call and the check of the compiled code depend on.
class ParserTest : public ::testing::Test {
 protected:
  // No library is opened here, so scripts that are run must define what they call, such as their
  // own iterator functions.
  void SetUp() override { L = lua_open(); }
  void TearDown() override { lua_close(L); }

  // Gives "" when the text compiles, so the same comparison serves accepted and rejected sources.
  // After the stack is cleared p is only tested for null, since the function that kept it alive is
  // no longer there.
  std::string compileError(const std::string &text) {
    std::string error;
    Proto *p = compiler_test::compile(L, text, &error);
    lua_settop(L, 0);
    return p ? "" : error;
  }

  // Runs text and renders its results joined by commas, or "error: message".
  std::string run(const std::string &text, const char *name = "=test") {
    std::string error;
    if (!compiler_test::compile(L, text, &error, name)) return "compile error: " + error;
    // The compiled function is on top, and the call replaces it with its results. On an empty
    // stack the function has index 1, base is 0 and the results start at index 1.
    int base = lua_gettop(L) - 1;
    if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
      const char *msg = lua_tostring(L, -1);
      lua_settop(L, 0);
      return std::string("error: ") + (msg ? msg : "?");
    }
    std::string out;
    for (int i = base + 1; i <= lua_gettop(L); ++i) {
      if (i > base + 1) out += ",";
      switch (lua_type(L, i)) {
        case LUA_TNIL: out += "nil"; break;
        case LUA_TBOOLEAN: out += lua_toboolean(L, i) ? "true" : "false"; break;
        case LUA_TNUMBER: {
          char buf[64];
          // Fourteen significant digits print 32-bit results in full, such as 4294967295, and
          // whole numbers without a decimal point.
          snprintf(buf, sizeof buf, "%.14g", lua_tonumber(L, i));
          out += buf;
          break;
        }
        // The explicit length keeps zero bytes inside a string.
        case LUA_TSTRING: out += std::string(lua_tostring(L, i), lua_strlen(L, i)); break;
        case LUA_TWSTRING: {
          // Stack index 1 lives at L->base, hence i - 1. The "L:" prefix keeps a wide result apart
          // from a narrow one with the same text.
          const TObject *o = L->base + (i - 1);
          out += "L:" + compiler_test::wideText(wsvalue(o), tsvalue(o)->len);
          break;
        }
        // Tables and functions appear by type name only, as their addresses would differ from run
        // to run.
        default: out += lua_typename(L, lua_type(L, i)); break;
      }
    }
    lua_settop(L, 0);
    return out;
  }

  static std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }

  // A comma-separated list "prefix1,prefix2,...".
  static std::string names(const char *prefix, int n) {
    // The comma goes before every name but the first, so names("a", 3) gives "a1,a2,a3" and can
    // stand directly in a local, parameter or return list.
    std::string out;
    for (int i = 1; i <= n; ++i) out += (i > 1 ? "," : "") + std::string(prefix) + std::to_string(i);
    return out;
  }

  lua_State *L = nullptr;
};

struct ErrorCase {
  const char *source;
  const char *message;
};

TEST_F(ParserTest, SyntaxErrors) {
  const ErrorCase cases[] = {
      {"x = = 1", "test:1: unexpected symbol near `='"},
      {"x = 1 +", "test:1: unexpected symbol near `<eof>'"},
      {"x = ~1", "test:1: unexpected symbol near `~'"},
      {"x = {...}", "test:1: unexpected symbol near `...'"},
      {"1 = 2", "test:1: unexpected symbol near `1'"},
      {"f() = 1", "test:1: unexpected symbol near `='"},
      {"(x) = 1", "test:1: syntax error near `='"},
      {"x", "test:1: `=' expected near `<eof>'"},
      {"x = y z", "test:1: `=' expected near `<eof>'"},
      {"if x then", "test:1: `end' expected near `<eof>'"},
      {"if x then\n\nfoo()", "test:3: `end' expected (to close `if' at line 1) near `<eof>'"},
      {"if x then else elseif", "test:1: `end' expected near `elseif'"},
      {"do return 1; 2 end", "test:1: `end' expected near `2'"},
      {"return 1 end", "test:1: <eof> expected near `end'"},
      {"local 1", "test:1: <name> expected near `1'"},
      {"local function 1", "test:1: <name> expected near `1'"},
      {"function f(1) end", "test:1: <name> or `...' expected near `1'"},
      {"x = function(a, b", "test:1: `)' expected near `<eof>'"},
      {"for x do end", "test:1: `=' or `in' expected near `do'"},
      {"for i = 1 do end", "test:1: `,' expected near `do'"},
      {"f\n(g)", "test:2: ambiguous syntax (function call x new statement) near `('"},
      {"a.b:c = 1", "test:1: function arguments expected near `='"},
      {"t = {[1] 2}", "test:1: `=' expected near `2'"},
      {"t = {1 2}", "test:1: `}' expected near `2'"},
      {"t = {\n1\n2}", "test:3: `}' expected (to close `{' at line 1) near `2'"},
      {"x = 'abc", "test:1: unfinished string near `<eof>'"},
      {"x = 'a' ..\n'b' 'c'", "test:2: unexpected symbol near `'c''"},
      {"x = 3 4", "test:1: unexpected symbol near `4'"},
      {"x = [[ab]] [[c\nd]]", "test:2: unexpected symbol near `[[c\nd]]'"},
      {"x = L\"ab\" y", "test:1: `=' expected near `<eof>'"},
      {"x = 1 L\"ab\"", "test:1: unexpected symbol near `*wstring'"},
      // loops and their jumps
      {"break", "test:1: no loop to break near `<eof>'"},
      {"continue", "test:1: no loop to continue near `<eof>'"},
      {"continue = 1", "test:1: no loop to continue near `='"},
      {"while 1 do break 2 end", "test:1: no loop to break near `end'"},
      {"while 1 do while 1 do break 3 end end", "test:1: no loop to break near `end'"},
      {"while 1 do continue 2 end", "test:1: no loop to continue near `end'"},
      {"while 1 do break 0 end", "test:1: loop block number out of range near `end'"},
      {"while 1 do break 101 end", "test:1: loop block number out of range near `end'"},
      {"while 1 do break 1.5 end", "test:1: loop block number must be integer near `end'"},
      {"while 1 do continue 0x0 end", "test:1: loop block number out of range near `end'"},
      {"for i = 1, 3 do local x = i; continue; x = 2 end", "test:1: `end' expected near `x'"},
      {"while 1 do break x = 1 end", "test:1: `end' expected near `x'"},
      {"while 1 do local f = function() break end end", "test:1: no loop to break near `end'"},
      // size hints
      {"x = {&}", "test:1: size expected following & (line 1) near `}'"},
      {"x = {&2 & }", "test:1: size expected following & (line 1) near `}'"},
      {"x = {\n&\n'a'}", "test:3: size expected following & (line 3) near `'a''"},
      {"x = {& 2, 1}", "test:1: unexpected symbol near `,'"},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(c.message, compileError(c.source)) << "source: " << c.source;
  }
}

// Where a limit is exact, the largest accepted size is compiled beside the first rejected one, so
// a limit that moves either way fails here.
TEST_F(ParserTest, Limits) {
  EXPECT_EQ("test:1: too many local variables (limit=200) near `<eof>'",
            compileError("local " + names("a", 201)));
  EXPECT_EQ("", compileError("local " + names("a", 200)));
  // The names are locals of the main chunk, so each one used inside f becomes an upvalue of f; 33
  // of them go one over the limit.
  EXPECT_EQ("test:1: too many upvalues (limit=32) near `end'",
            compileError("local " + names("a", 33) + "; function f() return " + names("a", 33) +
                         " end"));
  EXPECT_EQ("", compileError("local " + names("a", 32) + "; function f() return " +
                             names("a", 32) + " end"));
  EXPECT_EQ("test:1: too many parameters (limit=100) near `)'",
            compileError("function f(" + names("p", 101) + ") end"));
  // Three hundred nested parentheses are refused by the level count with an ordinary error; the
  // 150 below still compile.
  EXPECT_EQ("test:1: too many syntax levels near `('",
            compileError("x = " + repeat("(", 300) + "1" + repeat(")", 300)));
  EXPECT_EQ("", compileError("x = " + repeat("(", 150) + "1" + repeat(")", 150)));
  EXPECT_EQ("test:1: too many syntax levels near `do'",
            compileError(repeat("do ", 250) + repeat("end ", 250)));
  // nested functions: each level is a block and an expression
  EXPECT_EQ("", compileError("x = " + repeat("function() return ", 98) + "1" + repeat(" end", 98)));
  // At two levels for each function, the 98 above use 196 and pass, while 120 would use 240.
  EXPECT_EQ("test:1: too many syntax levels near `return'",
            compileError("x = " + repeat("function() return ", 120) + "1" + repeat(" end", 120)));
  // The 261 arguments must all be held in registers until the call is made, and a function's frame
  // has no room for that many.
  EXPECT_EQ("test:1: function or expression too complex near `1'",
            compileError("f(" + repeat("1,", 260) + "1)"));
  // The condition has 61 operands. The message comes at `do', once the whole condition has been
  // read.
  EXPECT_EQ("test:1: `while' condition too complex near `do'",
            compileError("while " + repeat("a and ", 60) + "a do end"));
  // a long multiple assignment fails before its recursion gets deep
  EXPECT_EQ("test:1: function or expression too complex near `a'",
            compileError(repeat("a,", 100000) + "a = 1"));
  // a forward jump over more than 131071 instructions
  int lines = 66000;
  EXPECT_EQ("test:" + std::to_string(lines + 2) + ": control structure too long near `<eof>'",
            compileError("if x then\n" + repeat("a=b\n", lines) + "end"));
}

TEST_F(ParserTest, CompiledCodePassesTheLoaderCheck) {
  // The sources are compiled but not run, so undefined globals such as print or g do no harm.
  // Together they cover loops with jumps, table constructors, varargs, method calls and mixed
  // and/or conditions.
  const char *sources[] = {
      "local a, b, c = 1, 2, 3 while a < b and (b or c) do a = a + 1 if a then break end end",
      "for i = 1, 10, 2 do local x = i continue end for k, v in next, {} do print(k, v) end",
      "local t = {1, 2, 3; x = 1, [2] = 3, f(), g()} return t",
      "local function f(...) return arg, f end return f(1, 2, 3)",
      "repeat local x = 1 until x == 1 or not y",
      "a.b.c:d(1, 'x', L\"y\") return a and b or c and not d",
  };
  for (const char *src : sources) {
    std::string error;
    Proto *p = compiler_test::compile(L, src, &error);
    // A failed compile must stop the test here, because the check below reads p.
    ASSERT_TRUE(p) << error;
    EXPECT_TRUE(compiler_test::allCodeValid(p)) << src;
    // Cleared only after the check, as the function on the stack keeps p alive.
    lua_settop(L, 0);
  }
}

struct RunCase {
  const char *source;
  const char *result;
};

TEST_F(ParserTest, ContinueAndBreak) {
  // The number after a jump counts loops outwards from the innermost, and 1 is the same as none.
  // With `continue 2' at j == 2 only j == 1 is recorded for each i, giving "11 21 31 ". With
  // `break 2' at i == 2, j == 2 both loops end after "21 ". In a repeat loop `continue' goes on to
  // the `until' test, so skipping 2 leaves "134".
  const RunCase cases[] = {
      {"local i, t = 0, {} while i < 10 do i = i + 1 if i == 5 then continue end t[i] = true end "
       "local s = '' for k = 1, 10 do s = s .. (t[k] and 'x' or '-') end return i, s",
       "10,xxxx-xxxxx"},
      {"local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end "
       "s = s .. i .. j .. ' ' end end return s",
       "11 21 31 "},
      {"local s = '' for i = 1, 3 do for j = 1, 3 do if i == 2 and j == 2 then break 2 end "
       "s = s .. i .. j .. ' ' end end return s",
       "11 12 13 21 "},
      {"local i, s = 0, '' repeat i = i + 1 if i == 2 then continue end s = s .. i "
       "until i >= 4 return s",
       "134"},
      {"local function it(t, i) i = i + 1 if t[i] then return i, t[i] end end local s = '' "
       "for k, v in it, {1, 2, 3, 4}, 0 do if v == 3 then continue end s = s .. v end return s",
       "124"},
      {"local n = 0 while true do while true do n = n + 1 if n > 3 then break 2 end end end "
       "return n",
       "4"},
      {"local s = '' for i = 1, 2 do local j = 0 repeat j = j + 1 "
       "if j == 1 then continue 1 end s = s .. i .. j until j == 2 end return s",
       "1222"},
  };
  for (const RunCase &c : cases) EXPECT_EQ(c.result, run(c.source)) << "source: " << c.source;
}

TEST_F(ParserTest, ClosuresInLoops) {
  // the body's locals are new in every turn: continue closes the captured
  // local of the iteration it leaves
  EXPECT_EQ("1,2,3",
            run("local f = {} for i = 1, 3 do local x = i; f[i] = function() return x end; "
                "continue end return f[1](), f[2](), f[3]()"));
  // also when the jump leaves an inner loop whose earlier turn made the
  // closure, though the capture comes after the jump in the text
  EXPECT_EQ("1,2",
            run("local fs = {} for i = 1, 2 do local x = i local n = 0 while true do n = n + 1 "
                "if n == 2 then continue 2 end fs[i] = function() return x end end end "
                "return fs[1](), fs[2]()"));
  // The same capture, left by a break out of both loops. The later local y takes the stack slot
  // that x had, so if the jump did not close the captured x, the closure would return 99 instead
  // of 1.
  EXPECT_EQ("1",
            run("local fs = {} local i = 0 while i < 2 do i = i + 1 local x = i local n = 0 "
                "while true do n = n + 1 if n == 2 then break 2 end "
                "fs[i] = function() return x end end end "
                "local y = 99 return fs[1]()"));
  // The control variables of both `for' forms are one variable for the
  // whole loop: a closure made in one turn sees the later turns' values and,
  // after the loop, the value the loop ended with (the numeric loop keeps
  // its last index; the generic loop ends on a nil first variable). Only
  // locals of the body are new in every turn.
  const RunCase loops[] = {
      {"local f = {} for i = 1, 3 do f[i] = function() return i end end "
       "return f[1](), f[2](), f[3]()",
       "3,3,3"},
      {"local seen, g = {} for i = 1, 3 do if g then seen[i] = g() end "
       "g = function() return i end end return seen[2], seen[3], g()",
       "2,3,3"},
      {"local f, n = {}, 0 for i = 10, 1, -4 do n = n + 1 f[n] = function() return i end "
       "if i == 6 then continue end end return f[1](), f[2](), f[3]()",
       "2,2,2"},
      {"local f = {} for i = 1, 9 do f[i] = function() return i end if i == 2 then break end "
       "end return f[1](), f[2]()",
       "2,2"},
      {"local f = {} for i = 1, 3 do local x = i f[i] = function() return x, i end end "
       "return f[1](), f[2](), f[3]()",
       "1,2,3,3"},
      {"local function it(t, i) i = i + 1 if t[i] then return i, t[i] end end "
       "local f = {} for k, v in it, {'a', 'b'}, 0 do "
       "local w = v f[k] = function() return w, k, v end end return f[1](), f[2]()",
       "a,b,nil,nil"},
      {"local function it(t, i) i = i + 1 if t[i] then return i, t[i] end end "
       "local s = '' for k, v in it, {'a', 'b', 'c'}, 0 do local c = function(x) v = x end "
       "c(v .. v) s = s .. v end return s",
       "aabbcc"},
      {"local f = {} for i = 1, 2 do for j = 1, 2 do if j == 2 then continue 2 end "
       "f[i] = function() return i * 10 + j end end end return f[1](), f[2]()",
       "22,22"},
  };
  // In the loop from 10 by -4 the index takes 10, 6 and 2; the closures return 2, the last index
  // used, not the -2 that ended the loop. In the nested case f[1] captures i and j: j has moved on
  // to 2 when the jump leaves the inner loop and i ends at 2, so it gives 2 * 10 + 2 = 22.
  for (const RunCase &c : loops) EXPECT_EQ(c.result, run(c.source)) << "source: " << c.source;
  // a local function sees itself
  EXPECT_EQ("3628800",
            run("local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end "
                "return fact(10)"));
  // b changes x through a, two functions up. The call runs before the second result is read, so
  // the owner of x sees 2 as well.
  EXPECT_EQ("2,2",
            run("local x = 1 local function a() local function b() x = x + 1 return x end "
                "return b() end return a(), x"));
}

TEST_F(ParserTest, OperatorsAndPrecedence) {
  // The values are picked to show the grouping. 1 | 2 & 4 gives 0, so | and & go left to right: 3
  // & 4 is 0, while & first would give 1. 4294967296 + 7 & 0xFF keeps the large number, so & binds
  // tighter than +. -1 >> 28 gives 15: the minus applies first, and the shift fills with zeros
  // from 32 one bits.
  const RunCase cases[] = {
      {"return 1 + 2 & 3, 1 | 2 & 4, 2 ^ 3 & 1, -1 >> 28, 1 << 4, 6 & 3", "3,0,1,15,16,2"},
      {"return 4294967296 + 7 & 0xFF, (4294967296 + 7) & 0xFF", "4294967303,7"},
      {"return 2 ^ 3, 3 ^ 3, 2 ^ 3 ^ 1", "1,0,0"},
      {"return 1 .. 2 .. 3, 'a' .. 1 .. 'b' .. 2", "123,a1b2"},
      {"local a, b = 3, 5 return a > b, a >= 3, a ~= b, not a, a and b, nil or 'x'",
       "false,true,true,false,5,x"},
      {"return 2 + 3 * 4 - 10 / 5, -2 * 3, - - 2, not nil == true", "12,-6,2,true"},
      {"return 1 < 2 == true, 'a' .. 'b' == 'ab'", "true,true"},
      {"return 0xFF, 0x10 + 1, 0x7fffffff", "255,17,2147483647"},
  };
  for (const RunCase &c : cases) EXPECT_EQ(c.result, run(c.source)) << "source: " << c.source;
}

TEST_F(ParserTest, StatementsAndExpressions) {
  // In a[b], b = 10, 2 the index is read while b is still 1, so the 10 lands in a[1]. Extra
  // parentheses around a call cut it to one result, hence "1,nil". Keyed fields do not count as
  // positions, so the 5 after [10] = 4 becomes t[4]. Zero is true, so `elseif 0' is taken. A size
  // hint after & adds no element: {& 2 1} holds just 1 and {&4 & 8} is empty.
  const RunCase cases[] = {
      // multiple assignment evaluates all targets before storing
      {"local a, b = {}, 1; a[b], b = 10, 2; return a[1], b", "10,2"},
      {"local t = {} local i = 1 i, t[i] = i + 1, 20 return i, t[1], t[2]", "2,20,nil"},
      {"local a, b, c = (function() return 1, 2, 3 end)() return c, b, a", "3,2,1"},
      {"local a, b = ((function() return 1, 2 end)()) return a, b", "1,nil"},
      {"local function f(...) return arg.n, arg[2] end return f(5, 6, 7)", "3,6"},
      {"local function id(x) return x end return id'abc', id\"d\", id[[e]], id{1}.n, id L\"w\"",
       "abc,d,e,nil,L:w"},
      {"local o = {v = 3} function o:get(d) return self.v + d end return o:get(4), o.get(o, 1)",
       "7,4"},
      {"local o = {a = {b = {}}} function o.a.b.f(x) return x * 2 end return o.a.b.f(21)", "42"},
      {"local s = 0 for i = 10, 1, -3 do s = s + i end return s", "22"},
      {"local i = 0 while i < 5 and i ~= 3 do i = i + 1 end return i", "3"},
      {"local t = {1, 2, 3, n = 'x', [10] = 4; 5} return t[1], t[4], t.n, t[10]", "1,5,x,4"},
      {"local t = {& 2 1} local u = {&4 & 8} return t[1], u[1]", "1,nil"},
      {"local t = {(function() return 1, 2, 3 end)()} return t[3]", "3"},
      {"if false then return 1 elseif nil then return 2 elseif 0 then return 3 else return 4 end",
       "3"},
      {"do local a = 1 end return a", "nil"},
      {"local a = 'x' return #a", "compile error: test:1: unexpected symbol near `#'"},
  };
  for (const RunCase &c : cases) EXPECT_EQ(c.result, run(c.source)) << "source: " << c.source;
}

// Covers how the start of the text selects the way it is read, and how the chunk name is shown.
// The literal with U+20AC holds zero bytes, so its length is passed by hand: 2 for the mark plus
// 11 units of 2 bytes make 24.
TEST_F(ParserTest, SourceForms) {
  // a first line starting with # is skipped
  EXPECT_EQ("1", run("#!/bin/script\nreturn 1"));
  // UTF-16LE text after the FF FE mark compiles like the same 8-bit text
  std::string wide = "\xff\xfe";
  // UTF-16LE puts the low byte first, so 8-bit text is widened by a zero after each character.
  for (char c : std::string("return 1 + 2, 'a' .. 'b'")) {
    wide += c;
    wide += '\0';
  }
  EXPECT_EQ("3,ab", run(wide));
  // U+20AC inside a wide literal of UTF-16 source stays one unit
  EXPECT_EQ("L:\\u{20ac}", run(std::string("\xff\xfer\0e\0t\0u\0r\0n\0 \0L\0\"\0\xac\x20\"\0", 24)));
  // without the mark the same bytes are 8-bit text (and here a syntax error)
  EXPECT_NE("3,ab", run(wide.substr(2)));
  // error messages carry the chunk name
  EXPECT_EQ("compile error: [string \"x = = 1\"]:1: unexpected symbol near `='",
            run("x = = 1", "x = = 1"));
  // The first character of the chunk name picks its form in messages: after @ or = the rest is
  // shown as it is, while any other name is quoted as [string "..."].
  EXPECT_EQ("compile error: file.lua:2: unexpected symbol near `='", run("\nx = = 1", "@file.lua"));
}

// Jump lists that grow a jump at a time to thousands of jumps (chains of
// and, or, elseif and break) are patched as written.
TEST_F(ParserTest, LongJumpListsRunAsWritten) {
  // Large enough that the lists reach thousands of jumps, with half of it used where a deciding
  // operand sits in the middle.
  const int n = 20000;
  EXPECT_EQ("7", run("local t, f = true, false return t" + repeat(" and t", n) + " and 7"));
  // The f in the middle decides the result, and its jump must pass over the 10000 operands that
  // follow.
  EXPECT_EQ("false", run("local t, f = true, false return t" + repeat(" and t", n / 2) + " and f" +
                         repeat(" and t", n / 2)));
  EXPECT_EQ("7", run("local t, f = true, false return f" + repeat(" or f", n) + " or 7"));
  EXPECT_EQ("true", run("local t, f = true, false return f" + repeat(" or f", n / 2) + " or t" +
                        repeat(" or f", n / 2)));
  // `and' binds tighter than `or', so this is a row of (t and f) groups ending in (t and 8). Every
  // group but the last is false and must lead on to the next.
  EXPECT_EQ("8", run("local t, f = true, false return t" + repeat(" and f or t", n / 2) + " and 8"));
  std::string elseifs = "local x = 4321 if x == 0 then return 0";
  // Branches run from 0 to 4999. With x at 4321 the tests before it must each fall through to the
  // next, and the branches after it are never tested.
  for (int i = 1; i < 5000; ++i) elseifs += " elseif x == " + std::to_string(i) + " then return " + std::to_string(i);
  EXPECT_EQ("4321", run(elseifs + " end"));
  std::string breaks = "local r for i = 1, 10000 do r = i";
  // The tests are written from 15000 down to 3, so the one that matches first, at i == 3, is the
  // last in the body. r is set before the tests, so the loop ends with r at 3.
  for (int i = 5000; i > 0; --i) breaks += " if i == " + std::to_string(3 * i) + " then break end";
  EXPECT_EQ("3", run(breaks + " end return r"));
}

TEST_F(ParserTest, BlocksReadAcrossTinyStreamBlocks) {
  const char *src = "local t = {} for i = 1, 3 do t[i] = L\"\\x41\" .. i end return t[3]";
  // lua_load hands this object to the reader function as its data, so it has to live until the
  // load returns.
  compiler_test::TextReader reader = {src, strlen(src), false};
  ASSERT_EQ(0, lua_load(L, compiler_test::readByteByByte, &reader, "=bytes"));
  ASSERT_EQ(0, lua_pcall(L, 0, 1, 0));
  ASSERT_EQ(LUA_TWSTRING, lua_type(L, -1));
  // Joining a wide string and a number gives a wide string, here L"A3". The length counts units,
  // not bytes, so it is 2.
  EXPECT_EQ(2u, lua_strlen(L, -1));
}

}  // namespace
