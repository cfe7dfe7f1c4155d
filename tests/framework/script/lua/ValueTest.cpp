// Values, strings and wide strings: number reading (narrow and wide),
// interning, hashing, userdata sizes and the small object helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

struct NumText {
  const char *text;
  bool ok;
  double value;
};

TEST(ValueTest, NarrowNumberTextIsDecimalOnly) {
  const NumText cases[] = {
      {" 5 ", true, 5},      {"5", true, 5},        {"-2.5e1", true, -25}, {".5", true, 0.5},
      {"5.", true, 5},       {"\t1e+2\n", true, 100}, {"0x10", false, 0}, {"inf", false, 0},
      {"nan", false, 0},     {"-inf", false, 0},    {"1e", false, 0},      {".", false, 0},
      {"", false, 0},        {"  ", false, 0},      {"5x", false, 0},      {"1 2", false, 0},
      {"infinity", false, 0}, {"+.5e-1", true, 0.05},
  };
  for (const NumText &c : cases) {
    lua_Number n = -1;
    EXPECT_EQ(luaO_str2d(c.text, &n), c.ok ? 1 : 0) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(n, c.value) << c.text;
    }
  }
}

TEST(ValueTest, WideNumberTextReadsHexadecimalAndItsOwnQuirks) {
  const NumText cases[] = {
      {"0x1F", true, 31},   {"0X1f", true, 31},  {"0x1.8p1", true, 3},  {"0x1p4", false, 0},
      {"1e2", true, 100},   {" 5", false, 0},    {"5 ", true, 5},       {"-", true, 0},
      {".", true, 0},       {"e", true, 0},      {"-0x10", false, 0},   {"2.5", true, 2.5},
      {"-1.5e-1", true, -0.15}, {"0x", true, 0}, {"", false, 0},        {"12ab", false, 0},
      {"0x10.8", true, 16.5}, {"0x1.0p-1", true, 0.5},
  };
  for (const NumText &c : cases) {
    std::vector<lua_WChar> w = W(c.text);
    lua_Number n = -1;
    EXPECT_EQ(luaO_wstr2d(w.data(), &n), c.ok ? 1 : 0) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(n, c.value) << c.text;
    }
  }
  // A unit above 255 is never white space.
  lua_WChar odd[] = {'5', 0x2003, 0};
  lua_Number n;
  EXPECT_EQ(luaO_wstr2d(odd, &n), 0);
}

TEST(ValueTest, NumbersFormatWithFourteenDigitsAndFixedSpecialNames) {
  struct Case {
    double n;
    const char *text;
  } cases[] = {{1, "1"}, {0.1, "0.1"}, {1e15, "1e+15"}, {-2.5, "-2.5"}, {1.0 / 3, "0.33333333333333"},
               {HUGE_VAL, "inf"}, {-HUGE_VAL, "-inf"}, {2147483648.0, "2147483648"}};
  for (const Case &c : cases) {
    char buff[LUA_NUMBERBUFFSIZE];
    lua_number2str(buff, c.n);
    EXPECT_STREQ(buff, c.text);
  }
  char buff[LUA_NUMBERBUFFSIZE];
  lua_number2str(buff, std::nan(""));
  EXPECT_STREQ(buff, "nan");
}

// Whole numbers take a path of their own; around its edges (zero and its
// sign, the fourteen-digit limit, fractions just off a whole number, the
// int64 range) the text must be the general format's.
TEST(ValueTest, WholeNumbersFormatAsTheGeneralFormatDoes) {
  const double cases[] = {0.0, -0.0, 1, -1, 7, 10, -10, 99, 100, 2147483647.0, -2147483648.0,
                          4294967296.0, 99999999999999.0, -99999999999999.0, 1e14, -1e14,
                          100000000000001.0, 1e13 + 0.5, 123456.0000001, -0.5, 0.5,
                          9007199254740993.0, 9.3e18, -9.3e18, 1e300, 12345678901234.0};
  for (double n : cases) {
    char mine[LUA_NUMBERBUFFSIZE], general[LUA_NUMBERBUFFSIZE];
    const int length = lua_number2str(mine, n);
    std::snprintf(general, sizeof general, "%.14g", n);
    EXPECT_STREQ(mine, general) << n;
    EXPECT_EQ(length, static_cast<int>(std::strlen(general))) << n;
  }
  // Every power of ten and its neighbours, of both signs.
  for (double p = 1; p < 1e16; p *= 10) {
    for (double n : {p - 1, p, p + 1, -(p - 1), -p, -(p + 1)}) {
      char mine[LUA_NUMBERBUFFSIZE], general[LUA_NUMBERBUFFSIZE];
      lua_number2str(mine, n);
      std::snprintf(general, sizeof general, "%.14g", n);
      EXPECT_STREQ(mine, general) << n;
    }
  }
}

TEST(ValueTest, TableSizeBytesAndLogarithms) {
  struct Case {
    unsigned x;
    int fb;
  } cases[] = {{0, 0}, {7, 7}, {8, (1 << 3) | 4}, {9, 13}, {16, (2 << 3) | 4}, {100, (4 << 3) | 7}};
  for (const Case &c : cases) {
    EXPECT_EQ(luaO_int2fb(c.x), c.fb) << c.x;
    EXPECT_GE(fb2int(luaO_int2fb(c.x)), static_cast<int>(c.x)) << c.x;
  }
  EXPECT_EQ(luaO_log2(0), -1);
  EXPECT_EQ(luaO_log2(1), 0);
  EXPECT_EQ(luaO_log2(255), 7);
  EXPECT_EQ(luaO_log2(256), 8);
  EXPECT_EQ(luaO_log2(0xFFFFFFFFu), 31);
  EXPECT_EQ(luaO_log2(0x10000), 16);
}

TEST(ValueTest, ChunkIdentifiers) {
  struct Case {
    const char *source;
    int size;
    const char *id;
  } cases[] = {
      {"=stdin", 60, "stdin"},
      {"=0123456789", 6, "01234"},
      {"@file.lua", 60, "file.lua"},
      {"@a/very/long/path/to/the/script.lua", 20, "...e/script.lua"},
      {"x = 1", 60, "[string \"x = 1\"]"},
      {"line one\nline two", 60, "[string \"line one...\"]"},
      {"abcdefghijklmnopqrstuvwxyz", 30, "[string \"abcdefghijklm...\"]"},
  };
  for (const Case &c : cases) {
    char out[LUA_IDSIZE];
    luaO_chunkid(out, c.source, c.size);
    EXPECT_STREQ(out, c.id) << c.source;
    EXPECT_LT(std::strlen(out), static_cast<size_t>(c.size));
  }
}

class StringsTest : public EngineTest {};

TEST_F(StringsTest, StringsAndWideStringsInternSeparately) {
  TString *a = luaS_newliteral(L, "abc");
  TString *b = luaS_newliteral(L, "abc");
  std::vector<lua_WChar> w = W("abc");
  TString *wa = luaS_newlwstr(L, w.data(), 3);
  TString *wb = luaS_newlwstr(L, w.data(), 3);
  EXPECT_EQ(a, b);
  EXPECT_EQ(wa, wb);
  EXPECT_NE(static_cast<GCObject *>(a), static_cast<GCObject *>(wa));
  EXPECT_EQ(a->tt, LUA_TSTRING);
  EXPECT_EQ(wa->tt, LUA_TWSTRING);
  EXPECT_EQ(a->hash, wa->hash);  // same characters hash alike; the tag tells them apart
  EXPECT_EQ(getwstr(wa)[3], 0);
  TString *empty = luaS_newlwstr(L, w.data(), 0);
  EXPECT_EQ(empty->len, 0u);
  EXPECT_EQ(getwstr(empty)[0], 0);
  EXPECT_EQ(empty, luaS_newlwstr(L, nullptr, 0));
}

TEST_F(StringsTest, WideStringsCompareByAllUnits) {
  lua_WChar u1[] = {0x4E2D, 0x41};
  lua_WChar u2[] = {0x4F2D, 0x41};  // differs only in the high byte
  EXPECT_NE(luaS_newlwstr(L, u1, 2), luaS_newlwstr(L, u2, 2));
  // A narrow string whose bytes equal a wide string's units is another object.
  lua_WChar ab[] = {'a', 'b'};
  EXPECT_NE(static_cast<GCObject *>(luaS_newlwstr(L, ab, 2)),
            static_cast<GCObject *>(luaS_newliteral(L, "ab")));
}

TEST_F(StringsTest, HashTakesAtMostAboutThirtyTwoCharactersFromTheEnd) {
  // h = len; step = (len >> 5) + 1; for l1 = len down to step: h ^= (h<<5)+(h>>2)+c[l1-1]
  const char *s = "ab";
  lu_hash h = 2;
  h ^= (h << 5) + (h >> 2) + 'b';
  h ^= (h << 5) + (h >> 2) + 'a';
  EXPECT_EQ(luaS_hash(s, 2), h);
  // With 64 characters the step is 3: characters at 63, 60, ... are hashed.
  std::string a(64, 'x'), b(64, 'x');
  b[1] = 'y';  // index 1 is skipped (63 - 3k never equals 1)
  EXPECT_EQ(luaS_hash(a.data(), 64), luaS_hash(b.data(), 64));
  b[3] = 'y';  // index 3 is hashed (l1 = 4), index 0 is not
  EXPECT_NE(luaS_hash(a.data(), 64), luaS_hash(b.data(), 64));
}

TEST_F(StringsTest, StringTableGrowsWithItsContents) {
  int before = G(L)->strt.size;
  for (int i = 0; i < 4 * before; i++) {
    char buff[32];
    std::snprintf(buff, sizeof(buff), "key%d", i);
    lua_pushstring(L, buff);
  }
  EXPECT_GT(G(L)->strt.size, before);
  EXPECT_EQ(G(L)->strt.size & (G(L)->strt.size - 1), 0);  // a power of two
  lua_settop(L, 0);
}

TEST_F(StringsTest, UserdataLengthsAreEvenExceptPointerBoxes) {
  struct Case {
    size_t requested;
    size_t stored;
  } cases[] = {{0, 0}, {1, 2}, {3, 4}, {4, 4}, {7, 8}};
  for (const Case &c : cases) {
    lua_newuserdata(L, c.requested);
    EXPECT_EQ(uvalue(L->top - 1)->len, c.stored) << c.requested;
    lua_pop(L, 1);
  }
  int x;
  PushPointerBox(L, &x);
  EXPECT_EQ(uvalue(L->top - 1)->len, 1u);
  EXPECT_EQ(lua_touserdata(L, -1), &x);
  lua_pop(L, 1);
}

TEST_F(StringsTest, FormattedMessagesHandleEveryDirective) {
  const char *s = luaO_pushfstring(L, "%s|%c|%d|%f|%%|%s", "text", 'x', -42, 0.5, static_cast<const char *>(nullptr));
  EXPECT_STREQ(s, "text|x|-42|0.5|%|(null)");
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
}

}  // namespace
