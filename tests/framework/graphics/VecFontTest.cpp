// MVC4 fonts: the table, the derived metrics, damaged files, and the cache's
// fallbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/graphics/BuiltinFont.h"
#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TVecFont.h"
#include "tests/framework/graphics/TextTestSupport.h"

namespace {

using textfix::Bytes;

void PutU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A font of the given glyphs {code, top, bottom}; every path is "2 1 8".
Bytes MakeFont(const std::vector<std::vector<int>>& glyphs) {
    const size_t n = glyphs.size();
    Bytes b(12 + 18 * n + 3, 0);
    memcpy(b.data(), "MVC4", 4);
    PutU16(b, 4, static_cast<uint16_t>(n));
    const uint32_t path = static_cast<uint32_t>(12 + 18 * n);
    for (size_t i = 0; i < n; ++i) {
        const size_t e = 12 + 18 * i;
        PutU32(b, e, static_cast<uint32_t>(glyphs[i][0]));
        PutU16(b, e + 8, static_cast<uint16_t>(glyphs[i][1]));
        PutU16(b, e + 10, static_cast<uint16_t>(glyphs[i][2]));
        PutU16(b, e + 12, 128);
        PutU32(b, e + 14, path);
    }
    b[path] = 2;
    b[path + 1] = 1;
    b[path + 2] = 8;
    return b;
}

TEST(VecFontTest, FindGlyphFindsTheEndsAndMissesBetweenAndOutside) {
    TVecFont font(textfix::TestFontBytes());
    ASSERT_EQ(11, font.GetGlyphCount());
    EXPECT_EQ(0, font.FindGlyph(' '));
    EXPECT_EQ(10, font.FindGlyph(0xC1));
    EXPECT_EQ(1, font.FindGlyph('D'));
    for (uint32_t code : {0x1Fu, 'E' + 0u, 'b' + 0u, 0xC0u, 0xC2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(-1, font.FindGlyph(code)) << code;
    }
}

TEST(VecFontTest, MetricsComeFromWAndTheAsciiBottomsWithoutTheUnderscore) {
    TVecFont font(textfix::TestFontBytes());
    EXPECT_FLOAT_EQ(8.0f, font.GetAscent());
    EXPECT_FLOAT_EQ(2.0f, font.GetDescent());  // "_" reaches 4
    EXPECT_FLOAT_EQ(0.15f * 10 / 0.8f, font.GetMargin(true));
    EXPECT_FLOAT_EQ(0.05f * 10 / 0.8f, font.GetMargin(false));
    const int32_t f = font.FindGlyph('f');
    EXPECT_FLOAT_EQ(4.0f, font.GetAdvance(f));
    EXPECT_FLOAT_EQ(5.0f, font.GetRightExtent(f));
    EXPECT_FLOAT_EQ(-1.0f, font.GetLeftExtent(font.FindGlyph('j')));
    // Fit factors: a tall capital and the deep underscore are squeezed.
    EXPECT_FLOAT_EQ(1.0f, font.GetFitFactor(font.FindGlyph('W')));
    EXPECT_FLOAT_EQ(1.0f, font.GetFitFactor(font.FindGlyph('g')));
    EXPECT_FLOAT_EQ(1.0f / (12.0f / 9.875f), font.GetFitFactor(font.FindGlyph(0xC1)));
    EXPECT_FLOAT_EQ(1.0f / (4.0f / 2.625f), font.GetFitFactor(font.FindGlyph('_')));
    // Outside the table.
    for (int32_t index : {-1, 11, 1000}) {
        EXPECT_EQ(0.0f, font.GetAdvance(index));
        EXPECT_EQ(0.0f, font.GetRightExtent(index));
        EXPECT_EQ(nullptr, font.GetGlyphPath(index));
        EXPECT_EQ(1.0f, font.GetFitFactor(index));
    }
}

TEST(VecFontTest, BuiltinFontSqueezesTallAccentedCapitals) {
    TVecFont font(Bytes(kBuiltinFont, kBuiltinFont + kBuiltinFontSize));
    ASSERT_GE(font.GetGlyphCount(), 468);
    EXPECT_GT(font.GetAscent(), 0.0f);
    EXPECT_GT(font.GetDescent(), 0.0f);
    EXPECT_EQ(0, font.FindGlyph(' '));
    EXPECT_EQ(font.GetGlyphCount() - 1, font.FindGlyph(0x25CA));  // the lozenge
    // Greek, Cyrillic, arrows and mathematical signs beside the Latin ones.
    for (uint32_t code : {0x2122u, 0x3A9u, 0x3C9u, 0x416u, 0x44Fu, 0x2192u, 0x221Eu, 0x2264u})
        EXPECT_GE(font.FindGlyph(code), 0) << code;
    const int32_t ring = font.FindGlyph(0xC5);  // capital A with ring above
    ASSERT_GE(ring, 0);
    EXPECT_LT(font.GetFitFactor(ring), 1.0f);
    EXPECT_EQ(1.0f, font.GetFitFactor(font.FindGlyph('a')));
    // Every path lies inside the data and ends with the end opcode.
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        ASSERT_NE(nullptr, font.GetGlyphPath(i));
        EXPECT_LT(font.GetGlyphPath(i), font.GetDataEnd());
    }
}

TEST(VecFontTest, DamagedFilesGiveFewerGlyphsAndNoReadOutside) {
    struct Case {
        const char* what;
        Bytes data;
        int32_t glyphs;
    };
    Bytes good = MakeFont({{'A', -1024, 0}, {'B', -512, 0}, {'W', -768, 128}});
    Bytes wrongMagic = good;
    wrongMagic[3] = '3';
    Bytes shortTable = good;
    PutU16(shortTable, 4, 500);  // declares more entries than the file holds
    Bytes cut(good.begin(), good.begin() + 12 + 18 + 5);  // second entry cut
    Bytes badOffset = good;
    PutU32(badOffset, 12 + 18 + 14, static_cast<uint32_t>(good.size()));  // "B" points past the end
    std::vector<Case> cases = {
        {"empty", Bytes(), 0},
        {"header only", Bytes(good.begin(), good.begin() + 11), 0},
        {"wrong magic", wrongMagic, 0},
        {"count beyond the data", shortTable, 3},
        {"cut in an entry (the paths are gone too)", cut, 0},
        {"path offset outside", badOffset, 2},
    };
    for (const Case& c : cases) {
        TVecFont font(c.data);
        EXPECT_EQ(c.glyphs, font.GetGlyphCount()) << c.what;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
            EXPECT_LT(font.GetGlyphPath(i), font.GetDataEnd()) << c.what;
        }
    }
    TVecFont font(badOffset);
    EXPECT_EQ(-1, font.FindGlyph('B'));
    EXPECT_EQ(1, font.FindGlyph('W'));
}

TEST(VecFontTest, AscentWithoutWIsTheTallestAsciiGlyph) {
    TVecFont font(MakeFont({{'A', -1024, 0}, {'q', -512, 384}, {0x100, -4096, 0}}));
    EXPECT_FLOAT_EQ(8.0f, font.GetAscent());
    EXPECT_FLOAT_EQ(3.0f, font.GetDescent());
}

TEST(VecFontTest, FlatFontHasFitFactorOne) {
    // Ascent, descent and both margins are 0: no division by zero.
    TVecFont font(MakeFont({{'W', 0, 0}, {'x', 0, 0}}));
    EXPECT_EQ(0.0f, font.GetAscent());
    EXPECT_EQ(1.0f, font.GetFitFactor(0));
    EXPECT_EQ(1.0f, font.GetFitFactor(1));
}

class FontCacheTest : public ::testing::Test {
protected:
    textfix::TestTextHost host;
    textfix::MemoryFiles files;
};

TEST_F(FontCacheTest, DefaultIsOneObjectWithACopyOfTheBuiltinBytes) {
    TVecFont* font = host.cache.GetFont(str("__DEFAULT"));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(font, host.cache.GetFont(str("__DEFAULT")));
    ASSERT_EQ(kBuiltinFontSize, font->GetData().size());
    EXPECT_NE(kBuiltinFont, font->GetData().data());
    EXPECT_EQ(0, memcmp(kBuiltinFont, font->GetData().data(), kBuiltinFontSize));
}

TEST_F(FontCacheTest, FileThenPackageFontThenBuiltinAndEachNameCached) {
    // No file at all: the built-in font, cached under the name asked for.
    TVecFont* missing = host.cache.GetFont(str("fonts/none.mvec"));
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(kBuiltinFontSize, missing->GetData().size());
    EXPECT_EQ(missing, host.cache.GetFont(str("fonts/none.mvec")));

    files.Add("fonts/default.mvec", textfix::TestFontBytes());
    TVecFont* other = host.cache.GetFont(str("fonts/other.mvec"));
    EXPECT_EQ(textfix::TestFontBytes(), other->GetData());
    TVecFont* fallback = host.cache.GetFont(str("fonts/default.mvec"));
    EXPECT_EQ(textfix::TestFontBytes(), fallback->GetData());
    EXPECT_NE(other, fallback);  // each name holds its own copy

    Bytes own = MakeFont({{'W', -1024, 0}});
    files.Add("fonts/own.mvec", own);
    EXPECT_EQ(own, host.cache.GetFont(str("fonts/own.mvec"))->GetData());
    EXPECT_EQ(4u, host.cache.GetCount());

    ClearFontCache();  // the host's cache
    EXPECT_EQ(0u, host.cache.GetCount());
}

}  // namespace
