// Lexer: tokens, literals, numerals, wide text and lexical errors.
#include <gtest/gtest.h>

#include "tests/framework/script/lua/CompilerTestUtil.h"

using compiler_test::lex;
using Tokens = std::vector<std::string>;

namespace {

class LexerTest : public ::testing::Test {
 protected:
  void SetUp() override { L = lua_open(); }
  void TearDown() override { lua_close(L); }

  Tokens lexOk(const std::string &text, bool wide = false) {
    std::string error;
    Tokens t = lex(L, text, &error, wide);
    EXPECT_EQ("", error) << "source: " << text;
    return t;
  }

  std::string lexError(const std::string &text, bool wide = false) {
    std::string error;
    lex(L, text, &error, wide);
    return error;
  }

  // The text as UTF-16LE bytes (each char below 256 widened).
  static std::string utf16(const std::u16string &text) {
    std::string out;
    for (char16_t c : text) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
    return out;
  }

  lua_State *L = nullptr;
};

struct TokenCase {
  const char *source;
  Tokens tokens;
};

TEST_F(LexerTest, TokenSequences) {
  const TokenCase cases[] = {
      {"a<<2", {"name:a", "<<", "num:2"}},
      {"a< <2", {"name:a", "<", "<", "num:2"}},
      {"b>>c >= d > e", {"name:b", ">>", "name:c", ">=", "name:d", ">", "name:e"}},
      {"x == y ~= z <= w ~ q", {"name:x", "==", "name:y", "~=", "name:z", "<=", "name:w", "~", "name:q"}},
      {"a & b | c ^ d", {"name:a", "&", "name:b", "|", "name:c", "^", "name:d"}},
      {"f(...) .. t.x", {"name:f", "(", "...", ")", "..", "name:t", ".", "name:x"}},
      {"continue break while", {"continue", "break", "while"}},
      {"and do else elseif end false for function if in local nil not or repeat return then true until",
       {"and", "do", "else", "elseif", "end", "false", "for", "function", "if", "in", "local",
        "nil", "not", "or", "repeat", "return", "then", "true", "until"}},
      {"_x1 Ab_9 continue_", {"name:_x1", "name:Ab_9", "name:continue_"}},
      // L starts a wide literal only right before a double quote
      {"L = 1", {"name:L", "=", "num:1"}},
      {"L\"hi\"", {"wstr:hi"}},
      {"L 'x'", {"name:L", "str:x"}},
      {"L'x'", {"name:L", "str:x"}},
      {"Label L2", {"name:Label", "name:L2"}},
      // comments and white space
      {"a -- comment\nb", {"name:a", "name:b"}},
      {"a --[[ long\ncomment ]] b", {"name:a", "name:b"}},
      {"a --[x\nb", {"name:a", "name:b"}},
      {"a\t\r\v\f b", {"name:a", "name:b"}},
      {"#!/usr/bin/env script\nx", {"name:x"}},
      {"- -1", {"-", "-", "num:1"}},
      // bytes 128..254 are single-character tokens
      {"\x80 \xfe", {"\x80", "\xfe"}},
  };
  for (const TokenCase &c : cases) {
    EXPECT_EQ(c.tokens, lexOk(c.source)) << "source: " << c.source;
  }
}

TEST_F(LexerTest, Numerals) {
  const TokenCase cases[] = {
      {"0x10", {"num:16"}},
      {"0xFFFFFFFF", {"num:4294967295"}},
      {"0xffffffff", {"num:4294967295"}},
      // at most 8 hexadecimal digits; the ninth starts a new numeral
      {"0x123456789", {"num:305419896", "num:9"}},
      {"0x", {"num:0"}},
      {"0xg", {"num:0", "name:g"}},
      // only a lower-case x makes the prefix
      {"0X1F", {"num:0", "name:X1F"}},
      {"0x1e5", {"num:485"}},
      {"3 3.0 3.1416 314.16e-2 0.31416E1 .5 5.", {"num:3", "num:3", "num:3.1416", "num:3.1416", "num:3.1416", "num:0.5", "num:5"}},
      {"1e2 1E+2 1e-2", {"num:100", "num:100", "num:0.01"}},
      {"1.5..2", {"num:1.5", "..", "num:2"}},
      {"007", {"num:7"}},
      {"a.5", {"name:a", "num:0.5"}},
  };
  for (const TokenCase &c : cases) {
    EXPECT_EQ(c.tokens, lexOk(c.source)) << "source: " << c.source;
  }
}

TEST_F(LexerTest, StringLiterals) {
  const TokenCase cases[] = {
      {"'abc' \"d'e\"", {"str:abc", "str:d'e"}},
      {"'\\a\\b\\f\\n\\r\\t\\v'", {"str:\\7\\8\\c\\a\\d\\9\\b"}},
      {"'\\\\ \\\" \\' \\q'", {"str:\\ \" ' q"}},
      // \x takes one or two hexadecimal digits
      {"'\\x41\\x4'", {"str:A\\4"}},
      {"'\\x414'", {"str:A4"}},
      {"'\\xg'", {"str:xg"}},
      {"'\\x'", {"str:x"}},
      // decimal escapes take up to three digits
      {"'\\0650'", {"str:A0"}},
      {"'\\65\\0'", {"str:A\\0"}},
      {"'\\255'", {"str:\\ff"}},
      {"'a\\\nb'", {"str:a\\ab"}},
      {"[[abc]]", {"str:abc"}},
      // a first newline is dropped; nested brackets are kept
      {"[[\nline1\nline2]]", {"str:line1\\aline2"}},
      {"[[a[[b]]c]]", {"str:a[[b]]c"}},
      {"[[a]b]]", {"str:a]b"}},
  };
  for (const TokenCase &c : cases) {
    EXPECT_EQ(c.tokens, lexOk(c.source)) << "source: " << c.source;
  }
}

TEST_F(LexerTest, WideLiterals) {
  const TokenCase cases[] = {
      {"L\"\"", {"wstr:"}},
      {"L\"a\\x263A\"", {"wstr:a\\u{263a}"}},
      {"L\"\\x41g\"", {"wstr:Ag"}},
      {"L\"\\x12345\"", {"wstr:\\u{1234}5"}},
      {"L\"\\x\"", {"wstr:x"}},
      {"L\"\\65\\255\\n\"", {"wstr:A\\u{ff}\\u{a}"}},
      {"L\"\\xe9\"", {"wstr:\\u{e9}"}},
      // a narrow source byte above 127 is stored as its value
      {"L\"\xe9\"", {"wstr:\\u{e9}"}},
  };
  for (const TokenCase &c : cases) {
    EXPECT_EQ(c.tokens, lexOk(c.source)) << "source: " << c.source;
  }
}

TEST_F(LexerTest, WideSourceReadsTwoBytesPerCharacter) {
  // The same text in UTF-16LE gives the same tokens.
  EXPECT_EQ(lexOk("x = 0x10 .. 'a' -- c\n"), lexOk(utf16(u"x = 0x10 .. 'a' -- c\n"), true));
  // A character above 255 keeps its low byte in a narrow literal and stays
  // whole in a wide one.
  EXPECT_EQ((Tokens{"str:\\ac", "wstr:\\u{20ac}"}), lexOk(utf16(u"'\u20AC' L\"\u20AC\""), true));
  // An odd last byte is dropped.
  EXPECT_EQ((Tokens{"name:ab"}), lexOk(utf16(u"ab") + "c", true));
}

TEST_F(LexerTest, WideCharacterOutsideLiteralsIsAnError) {
  EXPECT_EQ("lex:1: invalid wide char near `char(8364)'", lexError(utf16(u"x \u20AC"), true));
  // The byte 255 is rejected also in single-byte text.
  EXPECT_EQ("lex:1: invalid wide char near `char(255)'", lexError("x \xff"));
}

struct ErrorCase {
  const char *source;
  const char *message;
};

TEST_F(LexerTest, LexicalErrors) {
  const ErrorCase cases[] = {
      {"x = 'abc", "lex:1: unfinished string near `<eof>'"},
      {"x = 'abc\ny'", "lex:1: unfinished string near `'abc'"},
      {"x = [[abc", "lex:1: unfinished long string near `<eof>'"},
      {"--[[ abc\n\n", "lex:3: unfinished long comment near `<eof>'"},
      {"x = '\\256'", "lex:1: escape sequence too large near `''"},
      {"x = 'ab\\999'", "lex:1: escape sequence too large near `'ab'"},
      {"x = 3..4", "lex:1: ambiguous syntax (decimal point x string concatenation) near `3..'"},
      {"x = 1e", "lex:1: malformed number near `1e'"},
      {"x = 1.5e+", "lex:1: malformed number near `1.5e+'"},
      {"x = .5.", "lex:1: malformed number near `.5.'"},
      {"x = \x01", "lex:1: invalid control char near `char(1)'"},
      {"\n\nx = \x7f", "lex:3: invalid control char near `char(127)'"},
      {"x = L\"abc", "lex:1: unfinished string near `<eof>'"},
      {"x = L\"abc\n\"", "lex:1: unfinished string near `\"abc'"},
      {"x = L\"\\300\"", "lex:1: escape sequence too large near `\"'"},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(c.message, lexError(c.source)) << "source: " << c.source;
  }
}

TEST_F(LexerTest, LongTextAcrossManyBlocks) {
  // A long name and a long string grow the token buffer several times.
  std::string name(5000, 'n');
  std::string body(70000, 'b');
  Tokens t = lexOk(name + " '" + body + "'");
  ASSERT_EQ(2u, t.size());
  EXPECT_EQ("name:" + name, t[0]);
  EXPECT_EQ("str:" + body, t[1]);
}

}  // namespace
