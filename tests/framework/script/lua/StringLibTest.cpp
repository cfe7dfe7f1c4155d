// String library: the basic functions, method calls on string values, the
// rejection of wide strings, the pattern machine (find, gfind, gsub) with its
// error messages, and dump.
#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::EvalCase;

// Feeds Lua expressions to the interpreter and compares the text of their results with expected
// text. Most tests hold a local array of expression and expected pairs and pass it to Check
// through CHECK_CASES. Several results appear joined by a comma and a space. A raised error
// appears in Eval's text behind "error: ", while Error gives the bare message. Tests that need
// script globals set them with Run first and require its empty answer before going on. The last
// test also works on the Lua stack of L directly.
class StringLibTest : public libtest::LibTest {
 protected:
  // Uses EXPECT rather than ASSERT, so one wrong case does not hide the ones after it. The
  // expression is streamed into the failure text because the reported source line is the same for
  // the whole array.
  void Check(const EvalCase *cases, size_t n) {
    for (size_t i = 0; i < n; i++) EXPECT_EQ(Eval(cases[i].expr), cases[i].expected) << cases[i].expr;
  }
};

// Must be given the array itself: sizeof on a pointer would yield the pointer's size and so a
// wrong count. That is why this is a macro and not part of Check, whose parameter is already a
// pointer.
#define CHECK_CASES(cases) Check(cases, sizeof(cases) / sizeof(cases[0]))

// Pins rounding and range behaviour as well as plain results. 4294967298 is 2^32 + 2: keeping its
// low 32 bits would give 2 and the answer 'e', so the empty result shows that an end position out
// of range does not wrap. For rep, 134217729 copies of 'ab' make 268435458 bytes, two more than
// the limit. Messages caught by pcall carry no position, since the library function is then called
// from C and not from a script line.
TEST_F(StringLibTest, BasicFunctions) {
  // Backslashes are doubled so that Lua, not C++, reads the escape. Lua takes '\\233' as a decimal
  // code, which is the byte \xE9 in the expected text. An expected "" stands both for an empty
  // string and for no result at all, as with string.byte past the end.
  const EvalCase cases[] = {
      {"string.len('abc')", "3"},
      {"string.len('')", "0"},
      {"string.len('a\\0b')", "3"},
      {"string.sub('hello', 2, 4)", "ell"},
      {"string.sub('hello', -3)", "llo"},
      {"string.sub('hello', 0)", "hello"},
      {"string.sub('hello', 2, -2)", "ell"},
      {"string.sub('hello', 4, 2)", ""},
      {"string.sub('hello', -100, 100)", "hello"},
      {"string.upper('aBc1\\233')", "ABC1\xE9"},
      {"string.lower('AbC')", "abc"},
      {"string.rep('ab', 3)", "ababab"},
      {"string.rep('ab', 0)", ""},
      {"string.rep('ab', -1)", ""},
      {"string.rep('', 5)", ""},
      // 1e10 converts to INT_MIN: nothing to repeat, at once.
      {"string.rep('ab', 1e10)", ""},
      {"string.rep('ab', 0/0)", ""},
      {"string.rep('ab', 2.9)", "abab"},
      // A result longer than 256 MiB is refused before any copying.
      {"pcall(string.rep, 'x', 2147483647)", "false, resulting string too large"},
      {"pcall(string.rep, 'x', 1073741824)", "false, resulting string too large"},
      {"pcall(string.rep, 'ab', 134217729)", "false, resulting string too large"},
      {"string.sub('hello', 2, 4294967298)", ""},
      {"string.byte('A')", "65"},
      {"string.byte('ABC', 2)", "66"},
      {"string.byte('ABC', -1)", "67"},
      {"string.byte('\\255')", "255"},
      {"string.byte('ABC', 10)", ""},
      {"string.byte('', 1)", ""},
      {"string.char(72, 105)", "Hi"},
      {"string.char()", ""},
      {"string.char(0, 255) == '\\0\\255'", "true"},
      {"string.char(256)", "error: [string \"test\"]:1: bad argument #1 to `char' (invalid value)"},
      {"string.char(65, -1)", "error: [string \"test\"]:1: bad argument #2 to `char' (invalid value)"},
      {"string.char(65, 'x')",
       "error: [string \"test\"]:1: bad argument #2 to `char' (number expected, got string)"},
      {"string.sub('x')", "error: [string \"test\"]:1: bad argument #2 to `sub' (number expected, got no value)"},
      {"string.len(12)", "2"},
  };
  CHECK_CASES(cases);
}

// The last case calls string.rep through a table field, so self is the table and fails the string
// check. Self has no argument number in a method call, hence the separate "bad self" wording,
// which uses the field's name `f' and not `rep'.
TEST_F(StringLibTest, MethodCallsOnStringValues) {
  const EvalCase cases[] = {
      {"('abc'):len()", "3"},
      {"('x'):upper()", "X"},
      {"('%d-%s'):format(5, 'a')", "5-a"},
      {"(function() local s = 'hello' return s:sub(2, 3), s:find('l') end)()", "el, 3, 3"},
      // Arguments of a method call are counted without self.
      {"('x'):rep()", "error: [string \"test\"]:1: bad argument #1 to `rep' (number expected, got no value)"},
      {"(function() local t = {f = string.rep} return t:f(2) end)()",
       "error: [string \"test\"]:1: calling `f' on bad self (string expected, got table)"},
  };
  CHECK_CASES(cases);
}

TEST_F(StringLibTest, WideStringsFailTheStringCheck) {
  // Functions whose first argument must be a narrow string. Each is called with the same two extra
  // arguments, so a function that reads a pattern or replacement has one, and the wide string in
  // front is what the message has to name.
  const char *const calls[] = {"len", "sub", "lower", "upper", "rep", "byte", "find", "gfind", "gsub"};
  for (const char *name : calls) {
    std::string expected = std::string("[string \"test\"]:1: bad argument #1 to `") + name +
                           "' (string expected, got wstring)";
    // The name goes into both the call and the expected message, so a function added to the list
    // needs no further text as long as its first argument is a string.
    EXPECT_EQ(Error(std::string("string.") + name + "(L\"ab\", 'a', 'b')"), expected) << name;
  }
  // The pattern is checked like the subject, and the message counts it as argument 2.
  EXPECT_EQ(Error("string.find('ab', L\"a\")"),
            "[string \"test\"]:1: bad argument #2 to `find' (string expected, got wstring)");
}

// A match answers its first and last position, counted from 1 and both inclusive, followed by the
// captures. An empty match therefore ends one before it starts, as in "1, 0". An empty capture
// `()` gives a position instead of text: around the 'll' of 'hello' these are 3 and 5, the second
// being the position after the match. `$` is an anchor at the end of the pattern and an ordinary
// character elsewhere, and `]` directly after `[` belongs to the set.
TEST_F(StringLibTest, FindPlainAndPatterns) {
  const EvalCase cases[] = {
      {"string.find('hello world', 'wor')", "7, 9"},
      {"string.find('hello', 'l')", "3, 3"},
      {"string.find('hello', 'xyz')", "nil"},
      {"string.find('hello', '')", "1, 0"},
      {"string.find('hello', 'l', 4)", "4, 4"},
      {"string.find('hello', 'l', -1)", "nil"},
      {"string.find('hello', 'o', -1)", "5, 5"},
      {"string.find('a.b', '.', 1, true)", "2, 2"},
      {"string.find('a.b', '%.')", "2, 2"},
      {"string.find('a+b', '+', 1, 1)", "2, 2"},
      {"string.find('hello', '(l)(l)')", "3, 4, l, l"},
      {"string.find('hello', '()ll()')", "3, 4, 3, 5"},
      {"string.find('hello', '^h')", "1, 1"},
      {"string.find('hello', '^e')", "nil"},
      {"string.find('hello', 'o$')", "5, 5"},
      {"string.find('a$b', '$b')", "2, 3"},
      {"string.find('  x', '%s*x')", "1, 3"},
      {"string.find('key = value', '(%w+)%s*=%s*(%w+)')", "1, 11, key, value"},
      {"string.find('THE (quick) fox', '%((%a+)%)')", "5, 11, quick"},
      {"string.find('f(a(b)c)d', '%b()')", "2, 8"},
      {"string.find('f(a(b', '%b()')", "nil"},
      {"string.find('THE (quick) fox', '%f[%a]%a+', 5)", "6, 10"},
      {"string.find('abc', '[b-c]+')", "2, 3"},
      {"string.find('abc', '[^a]+')", "2, 3"},
      {"string.find('a]b', '[]]')", "2, 2"},
      {"string.find('x-y', '[x%-]+')", "1, 2"},
      {"string.find('aaa', 'a-b')", "nil"},
      {"string.find('aaab', 'a-b')", "1, 4"},
      {"string.find('aab', 'a*')", "1, 2"},
      {"string.find('b', 'a*')", "1, 0"},
      {"string.find('aab', 'a+b')", "1, 3"},
      {"string.find('ab', 'a?b')", "1, 2"},
      {"string.find('b', 'a?b')", "1, 1"},
      {"string.find('hello hello', '(h%a+) %1')", "1, 11, hello"},
      {"string.find('x\\0y', '%z')", "2, 2"},
      {"string.find('12ab', '%d+')", "1, 2"},
      {"string.find('ab12', '%D+')", "1, 2"},
      {"string.find(' \\t\\n', '%S')", "nil"},
      {"string.find('Ab', '%u%l')", "1, 2"},
      {"string.find('a,b', '%p')", "2, 2"},
      {"string.find('a\\1b', '%c')", "2, 2"},
      {"string.find('zF9', '%x+')", "2, 3"},
  };
  CHECK_CASES(cases);
}

// A start position past either end is moved into the string, never refused.
TEST_F(StringLibTest, FindStartOutsideTheStringIsClamped) {
  // The furthest start is one past the last byte. In 'abc' that is 4, where an empty pattern still
  // matches and gives "4, 3", while a pattern that needs a byte gives nil. In the scan of 'a,b,'
  // the starts are 1, 4 and 6: the first two find the commas at 2 and 4, the third is moved to 5
  // and finds nothing, which ends the loop with n at 2.
  const EvalCase cases[] = {
      {"('abc'):find('b', 5)", "nil"},
      {"('abc'):find('b', -10)", "2, 2"},
      {"('abc'):find('', 5)", "4, 3"},
      {"('abc'):find('', 4)", "4, 3"},
      {"('abc'):find('', -10)", "1, 0"},
      {"('abc'):find('c', 4)", "nil"},
      {"('abc'):find('%a', 99)", "nil"},
      {"('abc'):find('()', 99)", "4, 3, 4"},
      {"('abc'):find('^a', -99)", "1, 1"},
      {"('abc'):find('b', 1e10)", "2, 2"},  // 1e10 converts to INT_MIN: from the front
      // The usual scan that goes on two bytes past each match ends with nil.
      {"(function() local s, n, e = 'a,b,', 0, -1 "
       "while true do local b, f = string.find(s, ',', e + 2) if not f then break end "
       "n = n + 1 e = f end return n end)()",
       "2"},
  };
  CHECK_CASES(cases);
}

// A malformed pattern raises an error instead of answering nil. A back reference needs a closed
// capture, so `%1` fails both with no capture at all and inside the capture it names. In '.)' the
// dot makes the text a pattern, and the bracket then has nothing to close. The limit is tested
// from both sides: 33 captures fail, and 32 give 34 results, the two positions plus the captures.
TEST_F(StringLibTest, PatternErrors) {
  const EvalCase cases[] = {
      {"string.find('a', '%')", "error: [string \"test\"]:1: malformed pattern (ends with `%')"},
      {"string.find('a', '[a')", "error: [string \"test\"]:1: malformed pattern (missing `]')"},
      {"string.find('a', '[a%')", "error: [string \"test\"]:1: malformed pattern (missing `]')"},
      {"string.find('a', '(')", "error: [string \"test\"]:1: unfinished capture"},
      {"string.find('a', '.)')", "error: [string \"test\"]:1: invalid pattern capture"},
      {"string.find('a', ')')", "nil"},  // no special character: a plain search
      {"string.find('a', '%1')", "error: [string \"test\"]:1: invalid capture index"},
      {"string.find('a', '(a%1)')", "error: [string \"test\"]:1: invalid capture index"},
      {"string.find('a', '%b')", "error: [string \"test\"]:1: unbalanced pattern"},
      {"string.find('a', '%fa')", "error: [string \"test\"]:1: missing `[' after `%f' in pattern"},
      {"string.find('a', string.rep('()', 33))", "error: [string \"test\"]:1: too many captures"},
  };
  CHECK_CASES(cases);
  // 32 captures are allowed.
  EXPECT_EQ(Eval("(function() local r = {string.find('a', string.rep('()', 32))} "
                 "return table.getn(r) end)()"),
            "34");
}

// Each `a?` finds an 'a' to take and then has to match the rest of the pattern, so nesting grows
// with the number of items. A thousand must end in an ordinary script error and not exhaust the C
// stack. The case with 300 keeps the limit from being set too low, and its `$` makes the match
// reach the last byte.
TEST_F(StringLibTest, OverlyDeepPatternFailsCleanly) {
  EXPECT_EQ(Error("string.find(string.rep('a', 1000), string.rep('a?', 1000))"),
            "[string \"test\"]:1: pattern too complex");
  // An ordinary long pattern still works.
  EXPECT_EQ(Eval("string.find(string.rep('a', 300), string.rep('a?', 300) .. '$')"), "1, 300");
}

// The iterator hands the loop the captures, or the whole match if the pattern has none. The
// position captures joined to "1234" show where the empty matches lie: before each of the three
// bytes and once after the last.
TEST_F(StringLibTest, Gfind) {
  const EvalCase cases[] = {
      {"(function() local r = {} for w in string.gfind('one two  three', '%a+') do "
       "table.insert(r, w) end return table.concat(r, ',') end)()",
       "one,two,three"},
      {"(function() local r = '' for k, v in string.gfind('a=1, b=2', '(%w+)=(%w+)') do "
       "r = r .. k .. v end return r end)()",
       "a1b2"},
      // An empty match moves on by one byte: four matches in 'abc'.
      {"(function() local n = 0 for w in string.gfind('abc', 'x*') do n = n + 1 end return n end)()",
       "4"},
      {"(function() local r = '' for p in string.gfind('abc', '()') do r = r .. p end return r end)()",
       "1234"},
  };
  CHECK_CASES(cases);
}

// The second result is the number of replacements made. A function receives the captures, or the
// whole match if there are none. In a replacement string `%%` stands for one percent sign and `%1`
// for the first capture; an index without a capture is an error, and so is `%0`. An anchored
// pattern is tried once, so '^h' changes one letter of 'hhh'.
TEST_F(StringLibTest, Gsub) {
  const EvalCase cases[] = {
      {"string.gsub('hello world', 'o', '0')", "hell0 w0rld, 2"},
      {"string.gsub('hello', 'l', 'L', 1)", "heLlo, 1"},
      {"string.gsub('abc', '', '-')", "-a-b-c-, 4"},
      {"string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world>, 2"},
      {"string.gsub('x = 1', '(%w+) = (%w+)', '%2 = %1')", "1 = x, 1"},
      {"string.gsub('abc', '%w', '%%')", "%%%, 3"},
      {"string.gsub('hhh', '^h', 'H')", "Hhh, 1"},
      {"string.gsub('abc', 'b', function(c) return string.upper(c) end)", "aBc, 1"},
      {"string.gsub('abc', '(b)(c)', function(x, y) return y .. x end)", "acb, 1"},
      // A result that is not a string or number replaces the match by nothing.
      {"string.gsub('abc', 'b', function() return nil end)", "ac, 1"},
      {"string.gsub('abc', 'b', function() return {} end)", "ac, 1"},
      {"string.gsub('abc', 'b', function() return 42 end)", "a42c, 1"},
      {"string.gsub('abc', 'b', 5)", "a5c, 1"},
      {"string.gsub('abc', 'x', 'y')", "abc, 0"},
      {"string.gsub('abc', 'b', '%2')", "error: [string \"test\"]:1: invalid capture index"},
      {"string.gsub('abc', 'b', '%0')", "error: [string \"test\"]:1: invalid capture index"},
      {"string.gsub('abc', '.', {})",
       "error: [string \"test\"]:1: bad argument #3 to `gsub' (string or function expected)"},
      {"string.gsub('abc', '.')",
       "error: [string \"test\"]:1: bad argument #3 to `gsub' (string or function expected)"},
  };
  CHECK_CASES(cases);
  // Long results go through several buffer pieces.
  EXPECT_EQ(Eval("string.gsub(string.rep('ab', 1000), 'b', 'xyz') == string.rep('axyz', 1000)"), "true");
}

TEST_F(StringLibTest, GsubRejectsWideReplacementsCleanly) {
  // A wide string as the replacement itself is a plain argument error, the same one a table gets.
  EXPECT_EQ(Error("string.gsub('abc', 'b', L\"x\")"),
            "[string \"test\"]:1: bad argument #3 to `gsub' (string or function expected)");
  // A function's result is known only after the call, so the error names the value and not an
  // argument. It differs from a table or nil result, which removes the match without an error.
  EXPECT_EQ(Error("string.gsub('abc', 'b', function() return L\"x\" end)"),
            "[string \"test\"]:1: invalid replacement value (a wstring)");
}

// Functions that build their result from values a script gives stop at the
// engine's result limit (256 MiB) with a clean error. Nine copies of a
// 32 MiB string pass it; each copy joins the result as a piece of its own,
// so the refusal comes before anything is copied. (table.concat adds its
// elements the same way.)
TEST_F(StringLibTest, ResultsStopAtTheLimit) {
  // Doubling 25 times gives 2^25 bytes, 32 MiB. The global stays in the state for the expressions
  // below, and ASSERT ends the test here if it could not be built, since they all depend on it.
  ASSERT_EQ(Run("big = 'x' for i = 1, 25 do big = big .. big end"), "");
  // Each case asks for nine copies, 288 MiB; eight would be exactly 256 MiB and would not pass the
  // limit. In the gsub case the nine digits cause nine calls.
  const EvalCase cases[] = {
      {"pcall(string.gsub, '123456789', '%d', function() return big end)", "false, resulting string too large"},
      {"pcall(string.format, string.rep('%s', 9), big, big, big, big, big, big, big, big, big)",
       "false, resulting string too large"},
      {"pcall(string.rep, big, 9)", "false, resulting string too large"},
      {"pcall(table.concat, {big, big, big, big, big, big, big, big, big})", "false, resulting string too large"},
  };
  CHECK_CASES(cases);
}

TEST_F(StringLibTest, DumpRoundTrips) {
  // The dumped string is loaded as a new function and called, so 21 * 2 proves that the code
  // survives the trip and not just the header.
  EXPECT_EQ(Eval("loadstring(string.dump(function(a) return a * 2 end))(21)"), "42");
  // A dump starts with the escape byte 27 and the letters Lua, the signature of precompiled
  // chunks.
  EXPECT_EQ(Eval("string.byte(string.dump(function() end), 1), string.sub(string.dump(function() end), 2, 4)"),
            "27, Lua");
  // print passes the function check but is written in C and has no Lua code to dump, hence an
  // error of its own and not an argument error.
  EXPECT_EQ(Error("string.dump(print)"), "[string \"test\"]:1: unable to dump given function");
  EXPECT_EQ(Error("string.dump(1)"),
            "[string \"test\"]:1: bad argument #1 to `dump' (function expected, got number)");
}

TEST_F(StringLibTest, StringTableIsThePerTypeMetatableOfStrings) {
  // Leaves the metatable on the stack. The key pushed next is replaced by lua_gettable with the
  // global's value, so -1 is the `string` table and -2 the metatable.
  lua_gettypemetatable(L, LUA_TSTRING);
  lua_pushstring(L, "string");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // Raw equality asks for the very same table; a copy with equal contents would fail.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  // Drops both values so that the Eval calls below start from an empty stack.
  lua_settop(L, 0);
  const char *const names[] = {"len", "sub", "lower", "upper", "char", "rep", "byte", "format",
                               "dump", "find", "gfind", "gsub", "lualex", "pack", "unpack"};
  // Checks presence alone: a name that was not registered would give "nil" here.
  for (const char *name : names)
    EXPECT_EQ(Eval(std::string("type(string.") + name + ")"), "function") << name;
}

}  // namespace
