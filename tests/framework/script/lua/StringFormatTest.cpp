// string.format (the standard conversions, the added %B, %Q and %b forms,
// and the format errors) and string.lualex.
#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::EvalCase;

class StringFormatTest : public libtest::LibTest {};

TEST_F(StringFormatTest, StandardConversions) {
  const EvalCase cases[] = {
      {"string.format('%d', 42)", "42"},
      {"string.format('%i', -7)", "-7"},
      {"string.format('%5d|', 42)", "   42|"},
      {"string.format('%-5d|', 42)", "42   |"},
      {"string.format('%05d', 42)", "00042"},
      {"string.format('%+d', 42)", "+42"},
      {"string.format('% d', 42)", " 42"},
      {"string.format('%d', 3.9)", "3"},
      {"string.format('%d', -3.9)", "-3"},
      // %d and %c: outside the int range (NaN and infinities too) give
      // INT_MIN. %o %u %x %X keep the low 32 bits of the truncation.
      {"string.format('%d', 2147483648)", "-2147483648"},
      {"string.format('%d', 4294967295)", "-2147483648"},
      {"string.format('%d', -2147483648.5)", "-2147483648"},
      {"string.format('%d', -2147483649)", "-2147483648"},
      {"string.format('%d', 1e100)", "-2147483648"},
      {"string.format('%d', 1/0)", "-2147483648"},
      {"string.format('%d', -1/0)", "-2147483648"},
      {"string.format('%d', 0/0)", "-2147483648"},
      {"string.format('%d', 2147483647.9)", "2147483647"},
      {"string.format('%x', 4294967551)", "ff"},
      {"string.format('%x', 1e100)", "0"},
      {"string.format('%x', 255)", "ff"},
      {"string.format('%X', 255)", "FF"},
      {"string.format('%#x', 255)", "0xff"},
      {"string.format('%o', 8)", "10"},
      {"string.format('%x', -1)", "ffffffff"},
      {"string.format('%u', -1)", "4294967295"},
      {"string.format('%c%c', 72, 105)", "Hi"},
      {"string.format('%e', 12345.678)", "1.234568e+04"},
      {"string.format('%E', 0.5)", "5.000000E-01"},
      {"string.format('%.3f', 3.14159)", "3.142"},
      {"string.format('%10.4f|', 1/3)", "    0.3333|"},
      {"string.format('%g', 1e20)", "1e+20"},
      {"string.format('%g', 0.0001)", "0.0001"},
      {"string.format('%G', 1e-10)", "1E-10"},
      {"string.format('%.14g', 0.1)", "0.1"},
      {"string.format('%s', 'x')", "x"},
      {"string.format('%s', 12)", "12"},
      {"string.format('%5s|', 'ab')", "   ab|"},
      {"string.format('%-5s|', 'ab')", "ab   |"},
      {"string.format('%.2s', 'abcdef')", "ab"},
      {"string.format('%s', string.rep('a', 150)) == string.rep('a', 150)", "true"},
      {"string.format('%.99f', 1e308) == nil", "false"},
      {"string.format('%%')", "%"},
      {"string.format('a%sb%dc', 'X', 7)", "aXb7c"},
      {"string.format('no directives')", "no directives"},
      {"string.format('%q', 'a\"b\\\\c\\n\\0')", "\"a\\\"b\\\\c\\\n\\000\""},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// Every flag and conversion handed to the numbers' conversions writes the
// text of the reference interpreter, whatever the C runtime of the build
// would write (the cases come from the reference's output).
TEST_F(StringFormatTest, FlagsWriteTheReferenceText) {
  const EvalCase cases[] = {
      // Unsigned conversions have no sign: ' ' and '+' add nothing.
      {"string.format('[% u]', 42)", "[42]"},
      {"string.format('[%+u]', 42)", "[42]"},
      {"string.format('[% 5u]', 7)", "[    7]"},
      {"string.format('[%+ .3u]', 7)", "[007]"},
      {"string.format('[% x]', 255)", "[ff]"},
      {"string.format('[%+o]', 8)", "[10]"},
      // '#': a 0x prefix only before a non-zero value; %o always starts with 0.
      {"string.format('[%#x]', 0)", "[0]"},
      {"string.format('[%#X]', 255)", "[0XFF]"},
      {"string.format('[%#08x]', 255)", "[0x0000ff]"},
      {"string.format('[%-#8x]', 255)", "[0xff    ]"},
      {"string.format('[%#.0x]', 0)", "[]"},
      {"string.format('[%#o]', 0)", "[0]"},
      {"string.format('[%#.0o]', 0)", "[0]"},
      {"string.format('[%#3.o]', 0)", "[  0]"},
      {"string.format('[%#o]', 8)", "[010]"},
      {"string.format('[%#.4o]', 8)", "[0010]"},
      // Precision and '0' of the signed conversions.
      {"string.format('[%.0d]', 0)", "[]"},
      {"string.format('[%+.0d]', 0)", "[+]"},
      {"string.format('[%05.3d]', -7)", "[ -007]"},
      {"string.format('[%-+5d]', 7)", "[+7   ]"},
      {"string.format('[% 05d]', -7)", "[-0007]"},
      // Exponents have at least two digits; '#' keeps the point.
      {"string.format('[%e]', 1e100)", "[1.000000e+100]"},
      {"string.format('[%e]', 1e-5)", "[1.000000e-05]"},
      {"string.format('[%.0e]', 5e-324)", "[5e-324]"},
      {"string.format('[%#.0e]', 2)", "[2.e+00]"},
      {"string.format('[%E]', 1.7976931348623157e308)", "[1.797693E+308]"},
      {"string.format('[%+012.3e]', -0.000123456)", "[-001.235e-04]"},
      // %g picks its form by the exponent; '#' keeps trailing zeros. Rounding
      // up to the next power of ten under '#' writes "1." and the exponent.
      {"string.format('[%g]', 100000)", "[100000]"},
      {"string.format('[%g]', 1e6)", "[1e+06]"},
      {"string.format('[%g]', 1e-4)", "[0.0001]"},
      {"string.format('[%g]', 9.999999e-5)", "[0.0001]"},
      {"string.format('[%.0g]', 0.5)", "[0.5]"},
      {"string.format('[%#g]', 1)", "[1.00000]"},
      {"string.format('[%#.3g]', 9.9995)", "[10.0]"},
      {"string.format('[%#g]', 999999.5)", "[1.e+06]"},
      {"string.format('[%#.3g]', 999.95)", "[1.e+03]"},
      {"string.format('[%#g]', 9999995)", "[1.00000e+07]"},
      {"string.format('[%40.30g]', 1e21)", "[                  1000000000000000000000]"},
      {"string.format('[%-25.17g]', 0.1)", "[0.10000000000000001      ]"},
      {"string.format('[%G]', 1e-10)", "[1E-10]"},
      {"string.format('[%g]', 1/(-1/0))", "[-0]"},
      // %.Nf rounds the binary value exactly: halves go to the even digit.
      {"string.format('[%.0f]', 0.5)", "[0]"},
      {"string.format('[%.0f]', 1.5)", "[2]"},
      {"string.format('[%.0f]', 2.5)", "[2]"},
      {"string.format('[%.0f]', -2.5)", "[-2]"},
      {"string.format('[%.0f]', 3.5)", "[4]"},
      {"string.format('[%.1f]', 0.25)", "[0.2]"},
      {"string.format('[%.1f]', 0.35)", "[0.3]"},
      {"string.format('[%.2f]', 0.125)", "[0.12]"},
      {"string.format('[%#.0f]', 3)", "[3.]"},
      {"string.format('[%f]', 1/(-1/0))", "[-0.000000]"},
      {"string.format('[%.3f]', 1e21)", "[1000000000000000000000.000]"},
      // The infinities and NaN: sign flags apply, '0' pads with spaces, the
      // sign bit of a NaN shows.
      {"string.format('[%f]', 1/0)", "[inf]"},
      {"string.format('[%+f]', 1/0)", "[+inf]"},
      {"string.format('[% e]', 1/0)", "[ inf]"},
      {"string.format('[%05f]', -1/0)", "[ -inf]"},
      {"string.format('[%-6G]', 1/0)", "[INF   ]"},
      {"string.format('[%f]', math.abs(0/0))", "[nan]"},
      {"string.format('[%f]', -math.abs(0/0))", "[-nan]"},
      {"string.format('[%+E]', math.abs(0/0))", "[+NAN]"},
      {"string.format('[%05g]', math.abs(0/0))", "[  nan]"},
      {"string.format('[%#.3e]', -math.abs(0/0))", "[-nan]"},
      // %c and %s pad with spaces only; %s ends at a zero byte.
      {"string.format('[%05c]', 65)", "[    A]"},
      {"string.format('[%-3c]', 65)", "[A  ]"},
      {"string.format('[%05s]', 'ab')", "[   ab]"},
      {"string.format('[%.1s]', 'ab')", "[a]"},
      {"string.format('[%5s]', 'a\\0b')", "[    a]"},
      {"string.format('[%.3s]', 'a\\0b')", "[a]"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// A "%c" item is laid out with its byte even when that is zero, and like
// every item it ends at its first zero byte: right-aligned, the padding
// before the zero stays; left-aligned, nothing does. (Zero bytes show as
// '@'; the cases are the peer interpreter's output, and the differential
// script format_char_zero.lua compares more with it.)
TEST_F(StringFormatTest, ACharItemEndsAtItsFirstZeroByte) {
  ASSERT_EQ(Run("function shown(...) return (string.gsub(string.format(unpack(arg)), '%z', '@')) end"), "");
  const EvalCase cases[] = {
      {"shown('[%c]', 0)", "[]"},
      {"shown('[%1c]', 0)", "[]"},
      {"shown('[%2c]', 0)", "[ ]"},
      {"shown('[%5c]', 0)", "[    ]"},
      {"shown('[%05c]', 0)", "[    ]"},
      {"shown('[%+3c]', 0)", "[  ]"},
      {"shown('[%-5c]', 0)", "[]"},
      {"shown('[%-5c|%c]', 0, 65)", "[|A]"},
      {"shown('[%5c]', 256)", "[    ]"},  // the byte of 256 is zero
      {"shown('[%3c]', 321)", "[  A]"},
      {"string.len(string.format('%99c', 0))", "98"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(StringFormatTest, FormatErrors) {
  const EvalCase cases[] = {
      {"string.format('%d', 'x')",
       "error: [string \"test\"]:1: bad argument #2 to `format' (number expected, got string)"},
      {"string.format('%d')",
       "error: [string \"test\"]:1: bad argument #2 to `format' (number expected, got no value)"},
      {"string.format('%s %s', 1)",
       "error: [string \"test\"]:1: bad argument #3 to `format' (string expected, got no value)"},
      {"string.format('%s', L\"w\")",
       "error: [string \"test\"]:1: bad argument #2 to `format' (string expected, got wstring)"},
      {"string.format(L\"%d\", 1)",
       "error: [string \"test\"]:1: bad argument #1 to `format' (string expected, got wstring)"},
      {"string.format('%100d', 1)", "error: [string \"test\"]:1: invalid format (width or precision too long)"},
      {"string.format('%.123f', 1)", "error: [string \"test\"]:1: invalid format (width or precision too long)"},
      {"string.format('%' .. string.rep('-', 20) .. 'd', 1)", "error: [string \"test\"]:1: invalid format (too long)"},
      // The longest directive that is accepted: 18 flags, '%' and the
      // conversion make 20 characters.
      {"string.format('%' .. string.rep('-', 18) .. 'd|', 1)", "1|"},
      {"string.format('%' .. string.rep('-', 19) .. 'd', 1)", "error: [string \"test\"]:1: invalid format (too long)"},
      {"string.format('%1$d', 1)", "error: [string \"test\"]:1: obsolete option (d$) to `format'"},
      {"string.format('%y', 1)", "error: [string \"test\"]:1: invalid option to `format'"},
      {"string.format('%l', 1)", "error: [string \"test\"]:1: invalid option to `format'"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  // Eighteen flags still fit.
  EXPECT_EQ(Eval("string.format('%' .. string.rep('-', 17) .. 'd|', 1)"), "1|");
}

TEST_F(StringFormatTest, BooleanConversion) {
  const EvalCase cases[] = {
      {"string.format('%B', true)", "true"},
      {"string.format('%B', false)", "false"},
      {"string.format('%B', nil)", "false"},
      {"string.format('[%-8.3B]', true)", "[true]"},  // flags, width and precision are ignored
      {"string.format('%B %d', true, 5)", "true 5"},
      {"string.format('%B', 1)",
       "error: [string \"test\"]:1: bad argument #2 to `format' (boolean expected, got number)"},
      {"string.format('%B', 'true')",
       "error: [string \"test\"]:1: bad argument #2 to `format' (boolean expected, got string)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(StringFormatTest, QuotedLiteralConversion) {
  const EvalCase cases[] = {
      // Wide: "L", each unit escaped, units outside the printable bytes as \x%04x.
      {"string.format('%Q', wide(97, 10, 0x263A))", "L\"a\\n\\x263a\""},
      {"string.format('%Q', wide(7, 8, 9, 11, 12, 13, 34, 92, 0, 200))",
       "L\"\\a\\b\\t\\v\\f\\r\\\"\\\\\\x0000\\x00c8\""},
      {"string.format('%Q', L\"\")", "L\"\""},
      // Narrow: the same without "L", other bytes as \x%02x.
      {"string.format('%Q', 'a\\nb\"\\\\\\t\\200\\0')", "\"a\\nb\\\"\\\\\\t\\xc8\\x00\""},
      {"string.format('%Q', 5)", "\"5\""},
      {"string.format('<%10Q>', 'x')", "<\"x\">"},
      {"string.format('%Q', {})",
       "error: [string \"test\"]:1: bad argument #2 to `format' (string expected, got table)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(StringFormatTest, BinaryConversion) {
  const EvalCase cases[] = {
      {"string.format('%bw', 65)", "41 00"},
      {"string.format('%bd', 1)", "01 00 00 00"},
      {"string.format('%bd', -1)", "FF FF FF FF"},
      {"string.format('%bd', 3.99)", "03 00 00 00"},
      {"string.format('%bb', 511)", "FF"},
      {"string.format('%bF', 1)", "00 00 00 00 00 00 F0 3F"},
      {"string.format('%bf', 1)", "00 00 80 3F"},
      {"string.format('%bf', 1e300)", "00 00 80 7F"},  // beyond the float range: infinity
      {"string.format('x%bwy', 1)", "78 01 00 79"},
      // Another letter writes nothing but still takes its argument.
      {"string.format('%bq%d', 'skipped', 7)", "37"},
      {"string.format('%bq', 65)", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(EvalHex(c.expr), c.expected) << c.expr;
  EXPECT_EQ(Error("string.format('%bw', 'x')"),
            "[string \"test\"]:1: bad argument #2 to `format' (number expected, got string)");
  EXPECT_EQ(Eval("string.format('a%b')"), "a");
}

TEST_F(StringFormatTest, Lualex) {
  const EvalCase cases[] = {
      {"string.lualex('a\\\\x41', 0)", "61 41"},
      {"string.lualex('a\\\\x41', 1)", "61 00 41 00"},
      {"string.lualex('\\\\a\\\\b\\\\f\\\\n\\\\r\\\\t\\\\v', 0)", "07 08 0C 0A 0D 09 0B"},
      {"string.lualex('\\\\065\\\\66x', 0)", "41 42 78"},
      {"string.lualex('\\\\0659', 0)", "41 39"},  // at most three digits
      {"string.lualex('\\\\300', 0)", "2C"},       // modulo 256
      {"string.lualex('\\\\300', 1)", "2C 00"},
      {"string.lualex('\\\\xg', 0)", "78 67"},     // x without a hex digit is x
      {"string.lualex('\\\\xAbC', 0)", "AB 43"},   // two digits when narrow
      {"string.lualex('\\\\x263a!', 1)", "3A 26 21 00"},  // four when wide
      {"string.lualex('\\\\x12345', 1)", "34 12 35 00"},
      {"string.lualex('\\\\q\\\\\\\\\\\\\"', 0)", "71 5C 22"},
      {"string.lualex('a\\\\', 0)", "61 00"},  // a final backslash gives a zero
      {"string.lualex('', 1)", ""},
      {"string.lualex('Hi', 1)", "48 00 69 00"},
  };
  for (const auto &c : cases) EXPECT_EQ(EvalHex(c.expr), c.expected) << c.expr;
  EXPECT_EQ(Error("string.lualex('abc')"),
            "[string \"test\"]:1: bad argument #2 to `lualex' (number expected, got no value)");
  EXPECT_EQ(Error("string.lualex(L\"abc\", 0)"),
            "[string \"test\"]:1: bad argument #1 to `lualex' (string expected, got wstring)");
}

}  // namespace
