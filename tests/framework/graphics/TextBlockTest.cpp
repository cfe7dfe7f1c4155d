// Text layout in quarter pixels with the test font (ascent 8, descent 2: at
// size 25 a glyph unit is 8 quarter pixels and the baseline lies 79 quarter
// pixels below the line top), and drawing through the vector drawer.
//
// Advances of the test font (units): "a" 5 (ink 0..4), "f" 4 (ink 0..5),
// "i" 2, "W" 8 (ink 0..6), space 2. The first glyph of a line adds
// 4 - left extent x scale quarter pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextBlock.h"
#include "tests/framework/graphics/TextTestSupport.h"

namespace {

const char kFace[] = "fonts/test.mvec";
const int32_t kSize = 25;
const TVec4 kBlack(0, 0, 0, 1);

// One laid-out line: x, dx, height and its runs as {start, end, startX, endX}.
struct LineShape {
    int32_t x;
    float dx;
    int32_t height;
    std::vector<std::vector<int32_t>> runs;
};

std::vector<LineShape> Shape(const TTextBlock& block) {
    std::vector<LineShape> out;
    for (const auto& line : block.GetLines()) {
        LineShape s{line->x, line->dx, line->height, {}};
        for (const TTextRun& r : line->runs) s.runs.push_back({r.start, r.end, r.startX, r.endX});
        out.push_back(s);
    }
    return out;
}

std::string Describe(const std::vector<LineShape>& lines) {
    std::string s;
    for (const LineShape& l : lines) {
        s += "{x " + std::to_string(l.x) + " dx " + std::to_string(l.dx) + " h " +
             std::to_string(l.height) + ":";
        for (const auto& r : l.runs) {
            s += " [" + std::to_string(r[0]) + "," + std::to_string(r[1]) + " " +
                 std::to_string(r[2]) + ".." + std::to_string(r[3]) + "]";
        }
        s += "}\n";
    }
    return s;
}

class TextBlockTest : public ::testing::Test {
protected:
    void SetUp() override { files.Add(kFace, textfix::TestFontBytes()); }

    TTextBlock* Make(const char* text, int32_t width, int32_t height = 200, int32_t option = 0) {
        TTextBlock* block = TTextBlock::Create(str(text), width, height, option, str(kFace), kSize, kBlack);
        blocks.push_back(block);
        return block;
    }
    void TearDown() override {
        for (TTextBlock* b : blocks) TTextBlock::Delete(b);
    }

    textfix::MemoryFiles files;
    textfix::TestTextHost host;
    std::vector<TTextBlock*> blocks;
};

TEST_F(TextBlockTest, LayoutTable) {
    struct Case {
        const char* what;
        const char* text;
        int32_t width;
        int32_t option;
        bool legacy;
        std::vector<LineShape> lines;
    };
    // One "a": 4 + 40 = 44 quarter pixels, 11 pixels; dx = 4 / 4 + 0.5.
    const std::vector<Case> cases = {
        {"one glyph", "a", 100, 0, false, {{0, 1.5f, 25, {{0, 0, 0, 11}}}}},
        {"two glyphs", "aa", 100, 0, false, {{0, 1.5f, 25, {{0, 1, 0, 21}}}}},
        {"overhang: ink then the pending advance", "fa", 100, 0, false, {{0, 1.5f, 25, {{0, 1, 0, 19}}}}},
        {"long word breaks before the overflowing character", "aaa", 20, 0, false,
         {{0, 1.5f, 25, {{0, 0, 0, 11}}}, {0, 1.5f, 25, {{1, 1, 0, 11}}}, {0, 1.5f, 25, {{2, 2, 0, 11}}}}},
        {"legacy wrap keeps it", "aaa", 20, 0, true,
         {{0, 1.5f, 25, {{0, 1, 0, 21}}}, {0, 1.5f, 25, {{2, 2, 0, 11}}}}},
        {"a box narrower than a glyph still advances", "aa", 2, 0, false,
         {{0, 1.5f, 25, {{0, 0, 0, 11}}}, {0, 1.5f, 25, {{1, 1, 0, 11}}}}},
        {"two words break after the first; the space starts neither line", "aa aa", 40, 0, false,
         {{0, 1.5f, 25, {{0, 1, 0, 21}}}, {0, 1.5f, 25, {{3, 4, 0, 21}}}}},
        {"newline ends the line, br gives an empty line", "a\n<br>a", 100, 0, false,
         {{0, 1.5f, 25, {{0, 0, 0, 11}}}, {0, 0.5f, 25, {{2, 1, 0, 0}}}, {0, 1.5f, 25, {{6, 6, 0, 11}}}}},
        {"br pads its line", "a<br pad='6'>a", 100, 0, false,
         {{0, 1.5f, 31, {{0, 0, 0, 11}}}, {0, 1.5f, 25, {{13, 13, 0, 11}}}}},
        {"a negative pad adds nothing", "a<br pad='-5'>a", 100, 0, false,
         {{0, 1.5f, 25, {{0, 0, 0, 11}}}, {0, 1.5f, 25, {{14, 14, 0, 11}}}}},
        // Tags belong to no run: a tag ends the run before it.
        {"centre tag ends its line, centres the next ones", "aa<center>aa<br>aa</center>aa", 100, 0, false,
         {{0, 1.5f, 25, {{0, 1, 0, 21}}},
          {50, -9.0f, 25, {{10, 11, 0, 21}}},
          {50, -9.0f, 25, {{16, 17, 0, 21}}},
          {0, 1.5f, 25, {{27, 28, 0, 21}}}}},
        {"right alignment", "a", 100, kTextRight, false, {{99, -9.5f, 25, {{0, 0, 0, 11}}}}},
        {"centre alignment", "aa", 100, kTextCentre, false, {{50, -9.0f, 25, {{0, 1, 0, 21}}}}},
        {"italic run starts later by scale / 3 x descent", "a<i>a", 100, 0, false,
         {{0, 1.5f, 25, {{0, 0, 0, 11}, {4, 4, 11, 22}}}}},
        {"tab stop", "a<tab pos='20'>a", 100, 0, false,
         {{0, 1.5f, 25, {{0, 0, 0, 20}, {15, 15, 20, 30}}}}},
        {"outline moves the line start", "<outline size='3'>a", 100, 0, false,
         {{3, 1.5f, 25, {{0, -1, 0, 0}, {18, 18, 0, 11}}}}},
    };
    for (const Case& c : cases) {
        host.legacyLineWrap = c.legacy;
        TTextBlock* block = Make(c.text, c.width, 200, c.option);
        const std::vector<LineShape> got = Shape(*block);
        EXPECT_EQ(Describe(c.lines), Describe(got)) << c.what;
    }
}

TEST_F(TextBlockTest, EscapedTagIsDrawnWithTheFallbackFont) {
    // "\<br>": the backslash goes; "<", "b", "r", ">" are not in the test
    // font, so they switch to the fallback font (here the built-in one).
    TTextBlock* block = Make("a\\<br>", 100);
    ASSERT_EQ(1, block->GetLineCount());
    const std::vector<TTextRun>& runs = block->GetLines()[0]->runs;
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(0, runs[0].end);
    EXPECT_EQ(1, runs[1].start);
    EXPECT_EQ(5, runs[1].end);
    EXPECT_NE(nullptr, runs[1].requestedFont);
    EXPECT_EQ(host.cache.GetFont(str(kFallbackFontFile)), runs[1].font);
    EXPECT_GT(runs[1].endX, runs[1].startX);
}

TEST_F(TextBlockTest, FallbackFontCarriesMissingGlyphsAndHandsBack) {
    TTextBlock* block = Make("aba", 100);
    const std::vector<TTextRun>& runs = block->GetLines()[0]->runs;
    ASSERT_EQ(3u, runs.size());
    TVecFont* own = host.cache.GetFont(str(kFace));
    EXPECT_EQ(own, runs[0].font);
    EXPECT_EQ(host.cache.GetFont(str(kFallbackFontFile)), runs[1].font);
    EXPECT_EQ(own, runs[1].requestedFont);
    EXPECT_EQ(1, runs[1].start);
    EXPECT_EQ(1, runs[1].end);
    EXPECT_EQ(own, runs[2].font);
    EXPECT_EQ(nullptr, runs[2].requestedFont);
}

TEST_F(TextBlockTest, WrapAtASpaceTakesTheMarkupStateBack) {
    // The font tag after the space is read again on the next line: it must
    // not push twice.
    // Line 1 "aa" breaks at the space; line 2 reads the font tag again and
    // holds "aa" at size 40; its own space breaks before the last "a",
    // which is back at size 25.
    TTextBlock* block = Make("aa <font size='40'>aa</font> a", 40);
    ASSERT_EQ(3, block->GetLineCount());
    const TTextLine& second = *block->GetLines()[1];
    EXPECT_EQ(40, second.height);
    EXPECT_EQ(3, second.runs.front().start);
    const TTextLine& third = *block->GetLines()[2];
    EXPECT_EQ(kSize, third.height);
    EXPECT_EQ(kSize, third.runs.back().size);
}

TEST_F(TextBlockTest, HugePadsAreCappedAndHeightsStayInRange) {
    // Each break may pad its line by at most 4096 pixels; the total of many
    // such lines stays a valid height.
    TTextBlock* one = Make("a<br pad='2147483647'>a", 100);
    ASSERT_EQ(2, one->GetLineCount());
    EXPECT_EQ(25 + 4096, one->GetLines()[0]->height);
    std::string many;
    for (int i = 0; i < 600; ++i) many += "a<br pad='99999999'>";
    TTextBlock* tall = Make(many.c_str(), 100);
    EXPECT_EQ(600 * (25 + 4096), tall->GetTotalHeight());
    EXPECT_GT(tall->GetTotalHeight(), 0);
}

TEST_F(TextBlockTest, EmptyTextAndVerticalPlacement) {
    TRect bounds;
    TTextBlock* empty = Make("", 100, 100, kTextBottom);
    EXPECT_EQ(0, empty->GetLineCount());
    EXPECT_EQ(1u, empty->GetLayoutCount());  // laid out although empty
    empty->GetTightBounds(bounds);
    EXPECT_EQ(TRect(0, 100, 0, 100), bounds);

    TTextBlock* bottom = TTextBlock::Create(str("a"), 100, 100, kTextBottom, str(kFace), 40, kBlack);
    blocks.push_back(bottom);
    EXPECT_EQ(40, bottom->GetTotalHeight());
    bottom->GetTightBounds(bounds);
    EXPECT_EQ(60, bounds.top);
    EXPECT_EQ(100, bounds.bottom);

    TTextBlock* middle = Make("a\na", 100, 100, kTextMiddle);
    EXPECT_EQ(50, middle->GetAnchorY());
    EXPECT_FLOAT_EQ(-25.0f, middle->GetVerticalOffset());
    middle->GetTightBounds(bounds);
    EXPECT_EQ(TRect(1, 25, 12, 75), bounds);
}

TEST_F(TextBlockTest, SetTextOnlyLaysOutChanges) {
    TTextBlock* block = Make("aa", 100);
    const uint32_t count = block->GetLayoutCount();
    block->SetText(str("aa"));
    EXPECT_EQ(count, block->GetLayoutCount());
    block->SetText(str("a"));
    EXPECT_EQ(count + 1, block->GetLayoutCount());
    block->SetRotation(0.00001f, 3, 4);  // snaps to no rotation, lays out
    EXPECT_EQ(count + 2, block->GetLayoutCount());
}

TEST_F(TextBlockTest, LinksHoverAndScrollLimit) {
    // Line 1: "aa" left of a link "aa" (x 1.5 + 21 .. ), line 2 the rest.
    TTextBlock* block = Make("aa <a id='shop'>aa</a>\nii", 100, 60);
    ASSERT_EQ(2, block->GetLineCount());
    EXPECT_STREQ("", block->GetLinkAt(TPoint(5, 10), 0).CStr());
    EXPECT_STREQ("shop", block->GetLinkAt(TPoint(30, 10), 0).CStr());
    EXPECT_STREQ("", block->GetLinkAt(TPoint(30, 30), 0).CStr());
    EXPECT_STREQ("", block->GetLinkAt(TPoint(30, -1), 0).CStr());
    EXPECT_STREQ("shop", block->GetLinkAt(TPoint(30, -1), 2).CStr());  // spacing above counts
    str out;
    block->GetLinkAt(out, TPoint(30, 10), 0);
    EXPECT_STREQ("shop", out.CStr());

    const TPoint over(30, 10), off(5, 10);
    EXPECT_TRUE(block->SetHoverLink(&over, 0));
    EXPECT_FALSE(block->SetHoverLink(&over, 0));
    EXPECT_STREQ("shop", block->GetHoverLink().CStr());
    EXPECT_TRUE(block->SetHoverLink(nullptr, 0));
    EXPECT_FALSE(block->SetHoverLink(&off, 0));

    EXPECT_EQ(0, block->GetScrollLimit(1.0f, 0));       // 50 of 60 fit
    EXPECT_EQ(1, block->GetScrollLimit(1.0f, 10));      // 35 + 35 > 60
    EXPECT_EQ(1, block->GetLinesInHeight(2.0f, 0));     // 50 + 50 > 60
}

TEST_F(TextBlockTest, MissingFontIsLoggedAndTakesNoRoom) {
    host.noCache = true;
    TTextBlock* block = Make("ab", 100);
    ASSERT_EQ(1, block->GetLineCount());
    EXPECT_EQ(0, block->GetLines()[0]->runs[0].endX);
    ASSERT_EQ(2u, host.traces.size());
    EXPECT_EQ("ERROR: FONT missing in text when attempting to render string ab.", host.traces[0]);
}

// --- drawing ------------------------------------------------------------------

class TextDrawTest : public TextBlockTest {
protected:
    void SetUp() override {
        TextBlockTest::SetUp();
        host.drawer = &drawer;
        drawer.SetLineOffsets(TVecLineOffsets{0, 0, 0});
    }
    // The bounding box of the recorded segments.
    TRect Ink() const {
        TRect r(1 << 30, 1 << 30, -(1 << 30), -(1 << 30));
        for (const textfix::Segment& s : host.segments) {
            r.left = std::min(r.left, static_cast<int32_t>(s.x1));
            r.right = std::max(r.right, static_cast<int32_t>(s.x2));
            r.top = std::min(r.top, static_cast<int32_t>(s.y1));
            r.bottom = std::max(r.bottom, static_cast<int32_t>(s.y1) + 1);
        }
        return r;
    }

    TQvMiniVecDraw drawer;
};

// Sizes and outlines at the ends of the int range: every sum of the layout,
// the bounds, the hit test and the draw walk is taken in 64 bits and held to
// the int range (the sanitiser build stops at a signed overflow).
TEST_F(TextDrawTest, SizesAndOutlinesAtTheEndsOfTheRangeSaturate) {
    struct Case {
        const char* text;
        int32_t option;
        int32_t height;      // of the last line
        int32_t rightAtLeast;  // of the tight bounds
    };
    const Case cases[] = {
        {"<font size=\"2147483647\">W", 0, INT32_MAX, 0},
        {"<font size=\"2147483647\">W\nW<br>W", 0, INT32_MAX, 0},
        // A negative outline pushes the right-aligned line out to the far right.
        {"<right><outline size=\"-2147483648\">W", 0, kSize, INT32_MAX / 2},
        {"<outline size=\"-2147483648\">W", kTextRight, kSize, INT32_MAX / 2},
    };
    for (const Case& c : cases) {
        TTextBlock* block = Make(c.text, 100, 100, c.option);
        ASSERT_GE(block->GetLineCount(), 1) << c.text;
        const TTextLine& last = *block->GetLines().back();
        EXPECT_EQ(c.height, last.height) << c.text;
        EXPECT_GE(block->GetTotalHeight(), last.height) << c.text;
        TRect bounds;
        block->GetTightBounds(bounds);
        EXPECT_LE(bounds.top, bounds.bottom) << c.text;
        EXPECT_GE(bounds.right, c.rightAtLeast) << c.text;
        EXPECT_LE(bounds.left, bounds.right) << c.text;
        const TPoint point(50, 10);
        EXPECT_FALSE(block->SetHoverLink(&point, INT32_MAX)) << c.text;
        block->Draw(TRect(0, 0, 100, 100), 1.0f, INT32_MAX, 1.0f, nullptr);
        block->Draw(TRect(0, 0, 100, 100), 0.5f, INT32_MIN, 1.0f, nullptr);
    }
}

TEST_F(TextDrawTest, GlyphLandsOnItsBaselineInsideTheViewport) {
    // "W": ink 0..6 units wide, 8 high = 12 x 16 pixels at size 25. The
    // baseline is 79 / 4 = 19 pixels below the line top.
    TTextBlock* block = Make("W", 100);
    host.viewport = TRect(100, 50, 400, 300);
    block->Draw(TRect(10, 20, 110, 220), 1.0f, 0, 1.0f, nullptr);
    ASSERT_FALSE(host.segments.empty());
    const TRect ink = Ink();
    // x: 100 + 10 + 1.5 (dx) and the glyph; y: 50 + 20 + 19 - 16 .. + 19.
    EXPECT_EQ(111, ink.left);
    EXPECT_EQ(124, ink.right);
    EXPECT_EQ(73, ink.top);
    EXPECT_EQ(90, ink.bottom);
    EXPECT_EQ(1, host.noTextureCalls >= 1 ? 1 : 0);
    // In a window scaled by 2 everything doubles about the scaled origin.
    host.segments.clear();
    host.embedded = true;
    host.embeddedScale = 2.0f;
    block->Draw(TRect(10, 20, 110, 220), 1.0f, 0, 1.0f, nullptr);
    const TRect big = Ink();
    EXPECT_EQ(220 + 3, big.left);  // nearest(2 x 110) + 2 x dx
    EXPECT_NEAR(2 * 124, big.right, 2);
    EXPECT_NEAR(2 * 73, big.top, 1);
    EXPECT_NEAR(2 * 90, big.bottom, 1);
}

TEST_F(TextDrawTest, LinesOutsideTheBoxAndNegativeScalesAreNotDrawn) {
    TTextBlock* block = Make("a\na\na", 100);
    block->Draw(TRect(0, 0, 100, 60), 1.0f, 0, 1.0f, nullptr);  // two lines fit
    std::vector<int32_t> rows;
    for (const textfix::Segment& s : host.segments) rows.push_back(static_cast<int32_t>(s.y1));
    EXPECT_LT(*std::max_element(rows.begin(), rows.end()), 50);
    EXPECT_GT(*std::max_element(rows.begin(), rows.end()), 25);
    host.segments.clear();
    block->Draw(TRect(0, 0, 100, 60), -1.0f, 0, 1.0f, nullptr);
    EXPECT_TRUE(host.segments.empty());
}

TEST_F(TextDrawTest, HoveredLinkDrawsInItsLinkColour) {
    TTextBlock* block = Make("<a id='go' color='#00ff00'>a</a>", 100);
    auto colours = [&] {
        host.segments.clear();
        block->Draw(TRect(0, 0, 100, 100), 1.0f, 0, 1.0f, nullptr);
        uint32_t rgb = 0;
        for (const textfix::Segment& s : host.segments) rgb |= s.colour & 0xFFFFFF;
        return rgb;
    };
    EXPECT_EQ(0u, colours());  // black text
    const TPoint p(5, 10);
    ASSERT_TRUE(block->SetHoverLink(&p, 0));
    EXPECT_EQ(0x00FF00u, colours());
}

TEST_F(TextDrawTest, UnderlineAndCaretAreDrawnButNotCached) {
    TTextBlock* block = Make("<u>aa</u><cursor>", 100);
    block->Draw(TRect(0, 0, 100, 100), 1.0f, 0, 1.0f, nullptr);
    // The underline: 8..11 quarter pixels below the baseline (row 21), as
    // wide as the advances (80 quarter pixels = 20 pixels).
    bool underline = false;
    for (const textfix::Segment& s : host.segments) {
        if (static_cast<int32_t>(s.y1) == 21 && s.x2 - s.x1 >= 19) underline = true;
    }
    EXPECT_TRUE(underline);
    EXPECT_EQ(1u, drawer.GetRasterizer().GetCacheEntryCount());  // the glyph "a" only
}

// Outlines of any size as mark-up gives them: what one draw sends to the
// screen and the work it takes follow the screen's size, not the text's.
TEST_F(TextDrawTest, OutlinesAtTheRangesEndDrawWithinTheScreen) {
    host.screen = TRect(0, 0, 64, 48);
    const std::string ws(300, 'W');
    const std::string texts[] = {
        "<outline size=\"-2147483648\">" + ws,
        "<outline size=\"2147483647\">" + ws,
        "<outline size=\"-2147483648\"><cursor><cursor><cursor><cursor><cursor><cursor>" + ws,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        TTextBlock* block = Make(text.c_str(), 60, 48);
        host.segments.clear();
        block->Draw(TRect(0, 0, 60, 48), 1.0f, 0, 1.0f, nullptr);
        // A few segments a pixel at most (one per coverage level and buffer).
        EXPECT_LE(host.segments.size(), 4u * 64 * 48);
        EXPECT_LE(drawer.GetRasterizer().GetWorkDone(), 2 * 64 * 64 * 48);
        for (const textfix::Segment& s : host.segments) {
            EXPECT_GE(s.x2, -2.0f);
            EXPECT_LE(s.x1, 66.0f);
            EXPECT_GE(s.y1, -2.0f);
            EXPECT_LE(s.y1, 50.0f);
        }
    }
}

// Ordinary text on a known screen draws the segments it draws on an unknown
// one: the cut and the work budget change nothing there.
TEST_F(TextDrawTest, KnownScreenLeavesOrdinaryTextAsItIs) {
    const char* text = "<b>Bold</b> <outline size=\"2\" color=\"#ff0000\">outlined</outline> <i>W</i>";
    TTextBlock* block = Make(text, 300, 100);
    block->Draw(TRect(10, 20, 310, 120), 1.0f, 0, 1.0f, nullptr);
    const std::vector<textfix::Segment> unknown = host.segments;
    ASSERT_FALSE(unknown.empty());
    TQvMiniVecDraw fresh;
    fresh.SetLineOffsets(TVecLineOffsets{0, 0, 0});
    host.drawer = &fresh;
    host.screen = TRect(0, 0, 640, 480);
    host.segments.clear();
    block->Draw(TRect(10, 20, 310, 120), 1.0f, 0, 1.0f, nullptr);
    ASSERT_EQ(unknown.size(), host.segments.size());
    for (size_t i = 0; i < unknown.size(); ++i) {
        EXPECT_EQ(unknown[i].x1, host.segments[i].x1);
        EXPECT_EQ(unknown[i].x2, host.segments[i].x2);
        EXPECT_EQ(unknown[i].y1, host.segments[i].y1);
        EXPECT_EQ(unknown[i].colour, host.segments[i].colour);
    }
    EXPECT_EQ(0u, fresh.GetRasterizer().GetClippedCount());
    host.drawer = &drawer;
}

TEST_F(TextDrawTest, DrawsIntoATextureInSoftware) {
    textfix::MemoryTextures textures;
    std::shared_ptr<TTexture> target = textfix::MemoryTextures::Make(40, 40, 0x00FFFFFFu);
    TTextBlock* block = Make("W", 100);
    host.viewport = TRect(100, 50, 400, 300);  // not used for textures
    block->Draw(TRect(0, 0, 40, 40), 1.0f, 0, 1.0f, target);
    EXPECT_TRUE(host.segments.empty());
    const std::vector<uint32_t>& p = textfix::MemoryTextures::Data(target).pixels;
    EXPECT_EQ(0x00000000u, p[10 * 40 + 5]);    // inside the W: black, alpha kept
    EXPECT_EQ(0x00FFFFFFu, p[30 * 40 + 5]);    // below the baseline
    EXPECT_EQ(1, host.dirtyCalls);
}

}  // namespace
