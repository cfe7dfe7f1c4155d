// string.pack and string.unpack: codes, byte orders, wide strings, the
// padding block (also across the buffer's 512-byte pieces), short data and
// the bad-code error.
#include "tests/framework/script/lua/LibTestUtil.h"

namespace {

using libtest::EvalCase;

// Packs values into byte strings and compares the bytes in hex, then reads bytes back with
// string.unpack and compares the values as text. A format is worked through from left to right:
// byte order marks stay in force until the next one, `w` makes the string code after it wide, and
// a number after a code is its count. pack takes the format first and then the values. unpack
// takes the data first and answers the position of the next unread byte before the values.
class StringPackTest : public libtest::LibTest {};

// Without a mark, and with `=`, the expected bytes have the low byte first. A value too large for
// its code keeps its low bits: 300 is 0x12C and packs as 2C. Fractions are cut towards zero, so
// -1.7 becomes -1 and gives four FF bytes. 16909060 is 0x01020304, which makes the byte order
// visible.
TEST_F(StringPackTest, NumbersInBothByteOrders) {
  const EvalCase cases[] = {
      {"string.pack('>H', 1)", "00 01"},
      {"string.pack('<H', 1)", "01 00"},
      {"string.pack('=H', 1)", "01 00"},
      {"string.pack('H', 1)", "01 00"},
      {"string.pack('i3', 1, 2, 3)", "01 00 00 00 02 00 00 00 03 00 00 00"},
      {"string.pack('b', -1)", "FF"},
      {"string.pack('c', 300)", "2C"},
      {"string.pack('h', -2)", "FE FF"},
      {"string.pack('>i', 16909060)", "01 02 03 04"},
      {"string.pack('<l', 16909060)", "04 03 02 01"},
      {"string.pack('I', 4294967295)", "FF FF FF FF"},
      {"string.pack('L', -1.7)", "FF FF FF FF"},
      {"string.pack('d', 1)", "00 00 00 00 00 00 F0 3F"},
      {"string.pack('>n', 1)", "3F F0 00 00 00 00 00 00"},
      {"string.pack('f', 1)", "00 00 80 3F"},
      {"string.pack('>f', -2)", "C0 00 00 00"},
      {"string.pack('B', true)", "01"},
      {"string.pack('B2', false, true)", "00 01"},
      {"string.pack('>H<H', 1, 1)", "00 01 01 00"},
      {"string.pack('b0', 5)", "05"},  // a count of 0 means 1
      {"string.pack('b, b b', 1, 2, 3)", "01 02 03"},
      {"string.pack('')", ""},
      {"string.pack('bw', 1)", "01"},  // a final 'w' ends the format
  };
  // Hex text is needed because packed data holds zero and unprintable bytes.
  for (const auto &c : cases) EXPECT_EQ(EvalHex(c.expr), c.expected) << c.expr;
}

// The codes differ in how they mark the length: `A` writes bare text, `z` adds a zero, and `p`,
// `P` and `a` put a length of 1, 2 or 4 bytes in front. For wide strings the length counts
// two-byte units, so 'hi' has length 2 followed by four bytes. The order mark applies to the
// length and to the units. A count here takes further arguments: `A2` packs two strings.
TEST_F(StringPackTest, StringsNarrowAndWide) {
  const EvalCase cases[] = {
      {"string.pack('A', 'hi')", "68 69"},
      {"string.pack('A2', 'a', 'b')", "61 62"},
      {"string.pack('A', 12)", "31 32"},
      {"string.pack('z', 'hi')", "68 69 00"},
      {"string.pack('p', 'hi')", "02 68 69"},
      {"string.pack('P', 'hi')", "02 00 68 69"},
      {"string.pack('>P', 'hi')", "00 02 68 69"},
      {"string.pack('a', 'hi')", "02 00 00 00 68 69"},
      {"string.pack('wA', L\"hi\")", "68 00 69 00"},
      {"string.pack('>wA', L\"hi\")", "00 68 00 69"},
      {"string.pack('wz', L\"hi\")", "68 00 69 00 00 00"},
      {"string.pack('wp', L\"hi\")", "02 68 00 69 00"},
      {"string.pack('wP', wide(0x263A))", "01 00 3A 26"},
      {"string.pack('wA', 12)", "31 00 32 00"},  // a number becomes its wide text
  };
  // For 257 characters (0x101) the length byte is 1, yet all 257 are still written after it.
  for (const auto &c : cases) EXPECT_EQ(EvalHex(c.expr), c.expected) << c.expr;
  // A 1-byte length keeps the low 8 bits.
  EXPECT_EQ(Eval("string.pack('p', string.rep('x', 257)) == '\\1' .. string.rep('x', 257)"), "true");
}

// The first `@` opens a block with a size and an optional fill byte, and the next one closes it by
// filling up to that size. In '@4:7 b @' the value takes one byte, so three bytes of 7 follow. 263
// is 256 + 7 and fills with 7 as well.
TEST_F(StringPackTest, PaddingBlock) {
  const EvalCase cases[] = {
      {"string.pack('@4:7 b @', 1)", "01 07 07 07"},
      {"string.pack('@4 b @', 1)", "01 00 00 00"},
      {"string.pack('@3:263 b @', 1)", "01 07 07"},      // the fill byte is taken modulo 256
      {"string.pack('@2 b3 @', 1, 2, 3)", "01 02 03"},   // already past the block's end
      {"string.pack('@2:1 @ b @:5 @', 9)", "01 01 09"},  // the block is used up once
      {"string.pack('@ b @3:1 @', 9)", "09 01 01 01"},   // a first '@' without size opens nothing
  };
  for (const auto &c : cases) EXPECT_EQ(EvalHex(c.expr), c.expected) << c.expr;
}

TEST_F(StringPackTest, PaddingBlockAcrossBufferPieces) {
  // The block starts at byte 500 of the first 512-byte piece and ends at
  // byte 1020: the padding counts from the block's real start.
  ASSERT_EQ(Run("s = string.pack('A@520:9A@', string.rep('x', 500), 'yy')"), "");
  // 500 bytes before the block plus its 520 give 1020; the two bytes of 'yy' count as part of the
  // block.
  EXPECT_EQ(Eval("string.len(s)"), "1020");
  // Byte 500 is the last 'x', and the block's own text follows at once.
  EXPECT_EQ(Eval("string.sub(s, 500, 502)"), "xyy");
  // The fill is 520 - 2 = 518 bytes, from position 503 to the end.
  EXPECT_EQ(Eval("string.sub(s, 503) == string.rep('\\9', 518)"), "true");
}

// The padding's length is known when the block closes: a result that it
// would make longer than 256 MiB is refused before a byte of it is written.
TEST_F(StringPackTest, PaddingPastTheResultLimitIsRefused) {
  // 268435456 is exactly 256 MiB, so the single byte packed before the block takes the result one
  // past the limit. Text inside the block does not change that: 'xyz' only shortens the padding by
  // three.
  const EvalCase cases[] = {
      {"pcall(string.pack, '@2147483647@')", "false, resulting string too large"},
      {"pcall(string.pack, 'b@268435456@', 1)", "false, resulting string too large"},
      {"pcall(string.pack, 'b@268435456 A @', 1, 'xyz')", "false, resulting string too large"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// The format is argument 1, so the first value is argument 2 and the second value of 'bb' is
// argument 3. `w` changes which type a string code asks for, and the message names that type.
TEST_F(StringPackTest, PackErrors) {
  const EvalCase cases[] = {
      {"string.pack('q')", "error: [string \"test\"]:1: bad argument #1 to `pack' (bad code `q')"},
      {"string.pack('b x', 1)", "error: [string \"test\"]:1: bad argument #1 to `pack' (bad code `x')"},
      {"string.pack('B', 1)", "error: [string \"test\"]:1: bad argument #2 to `pack' (expected a boolean)"},
      {"string.pack('b')", "error: [string \"test\"]:1: bad argument #2 to `pack' (number expected, got no value)"},
      {"string.pack('bb', 1, 'x')",
       "error: [string \"test\"]:1: bad argument #3 to `pack' (number expected, got string)"},
      {"string.pack('A', {})", "error: [string \"test\"]:1: bad argument #2 to `pack' (string expected, got table)"},
      {"string.pack('A', L\"w\")",
       "error: [string \"test\"]:1: bad argument #2 to `pack' (string expected, got wstring)"},
      {"string.pack('wA', {})",
       "error: [string \"test\"]:1: bad argument #2 to `pack' (wstring expected, got table)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// Data that runs out is no error: unpack stops and returns what it has, with the position before
// the item it could not read. '\\5hi' promises five bytes and has two, so the answer is 1, in
// front of the length byte. In '>ihB' the sizes 4 + 2 + 1 lead to position 8. Unlike in pack, a
// count after `A` is the length of one string, whereas `b3` still means three values.
TEST_F(StringPackTest, UnpackValues) {
  const EvalCase cases[] = {
      {"string.unpack('\\1\\0', 'H')", "3, 1"},
      {"string.unpack('\\1\\0', 'HH')", "3, 1"},  // the second H finds too few bytes
      {"string.unpack('\\0\\1', '>H')", "3, 1"},
      {"string.unpack('\\255', 'b')", "2, 255"},
      {"string.unpack('\\255', 'c')", "2, -1"},
      {"string.unpack('\\254\\255', 'h')", "3, -2"},
      {"string.unpack('\\254\\255', 'H')", "3, 65534"},
      {"string.unpack('\\255\\255\\255\\255', 'i')", "5, -1"},
      {"string.unpack('\\255\\255\\255\\255', 'l')", "5, -1"},
      {"string.unpack('\\255\\255\\255\\255', 'I')", "5, 4294967295"},
      {"string.unpack('\\1\\2\\3\\4', '>L')", "5, 16909060"},
      {"string.unpack(string.pack('d', 1.5), 'd')", "9, 1.5"},
      {"string.unpack(string.pack('>n', -0.25), '>n')", "9, -0.25"},
      {"string.unpack(string.pack('f', 0.25), 'f')", "5, 0.25"},
      {"string.unpack('\\1\\0', 'BB')", "3, true, false"},
      {"string.unpack('\\1\\2\\3', 'b3')", "4, 1, 2, 3"},
      {"string.unpack('\\1\\2', 'b3')", "3, 1, 2"},
      {"string.unpack('hello', 'A3')", "4, hel"},
      {"string.unpack('hello', 'A')", "2, h"},
      {"string.unpack('hello', 'A9')", "1"},
      {"string.unpack('hi\\0rest', 'zA4')", "8, hi, rest"},
      {"string.unpack('\\2hi', 'p')", "4, hi"},
      {"string.unpack('\\5hi', 'p')", "1"},
      {"string.unpack('\\2\\0hi', 'P')", "5, hi"},
      {"string.unpack('\\0\\2hi', '>P')", "5, hi"},
      {"string.unpack('\\2\\0\\0\\0hi', 'a')", "7, hi"},
      {"string.unpack('h\\0i\\0', 'wA2')", "5, L\"hi\""},
      {"string.unpack('\\0h\\0i', '>wA2')", "5, L\"hi\""},
      {"string.unpack(':&', 'wA')", "3, L\"\\x{263a}\""},
      {"string.unpack('h\\0i\\0\\0\\0x', 'wz')", "7, L\"hi\""},
      {"string.unpack('\\2h\\0i\\0', 'wp')", "6, L\"hi\""},
      {"string.unpack('abc', 'A', 2)", "3, b"},
      {"string.unpack('ab', 'b', 3)", "3"},
      {"string.unpack('ab', 'b', 10)", "10"},
      {"string.unpack('ab', 'b', 0)", "0"},  // a start before the data reads nothing
      {"string.unpack('ab', ' , <=>')", "1"},
      {"string.unpack(string.pack('>ihB', 7, -3, true), '>ihB')", "8, 7, -3, true"},
      {"string.unpack('ab', 'q')", "error: [string \"test\"]:1: bad argument #1 to `unpack' (bad code `q')"},
      {"string.unpack('ab', '@')", "error: [string \"test\"]:1: bad argument #1 to `unpack' (bad code `@')"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// A string without its terminator is not returned, and the position stays at its start, after any
// values already read: 2 in the 'bz' case. Wide text needs a whole zero unit, so in 'h\\0\\0' the
// single zero left after the first unit does not end it.
TEST_F(StringPackTest, UnpackTerminatedStringsStopAtTheEndOfTheData) {
  const EvalCase cases[] = {
      {"string.unpack('hi', 'z')", "1"},
      {"string.unpack('\\1hi', 'bz')", "2, 1"},
      {"string.unpack('h\\0i\\0', 'wz')", "1"},
      {"string.unpack('h\\0i', 'wz')", "1"},  // an odd byte at the end is no unit
      {"string.unpack('h\\0\\0', 'wz')", "1"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// The table holds 301 entries: the next position, which is also 301, and then the 300 values from
// t[2] to t[301].
TEST_F(StringPackTest, UnpackManyValues) {
  // More results than a program function's reserved stack slots.
  EXPECT_EQ(Eval("(function() local t = {string.unpack(string.rep('\\7', 300), 'b300')} "
                 "return table.getn(t), t[1], t[2], t[301] end)()"),
            "301, 301, 7, 7");
}

}  // namespace
