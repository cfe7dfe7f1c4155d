// The vector drawer: golden images drawn in software into a memory texture,
// strokes, italic and rotation, the edge-array restart, the shape cache,
// damaged byte code, the colour tables and the calibration's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TVecFont.h"
#include "tests/framework/graphics/TextTestSupport.h"

namespace {

using textfix::MemoryTextures;

const uint32_t kOpaqueBlack = 0xFF000000u;

// Byte code written by hand; coordinates in units (stored as 1/128).
class Shape {
public:
    Shape& Op(uint8_t op) {
        code.push_back(op);
        return *this;
    }
    Shape& Fill(uint8_t s) { return Op(kVecOpFillA).Op(s); }
    Shape& Point(uint8_t op, float x, float y) {
        Op(op);
        Put(x);
        Put(y);
        return *this;
    }
    Shape& Move(float x, float y) { return Point(kVecOpMove, x, y); }
    Shape& Line(float x, float y) { return Point(kVecOpLine, x, y); }
    Shape& Curve(float cx, float cy, float ex, float ey) {
        Point(kVecOpCurve, cx, cy);
        Put(ex);
        Put(ey);
        return *this;
    }
    Shape& Rect(float x0, float y0, float x1, float y1) {
        return Move(x0, y0).Line(x1, y0).Line(x1, y1).Line(x0, y1).Line(x0, y0);
    }
    Shape& End() { return Op(kVecOpEnd); }
    const uint8_t* Begin() const { return code.data(); }
    const uint8_t* Finish() const { return code.data() + code.size(); }

    std::vector<uint8_t> code;

private:
    void Put(float v) {
        const int16_t i = static_cast<int16_t>(std::lround(v * 128));
        code.push_back(static_cast<uint8_t>(i));
        code.push_back(static_cast<uint8_t>(i >> 8));
    }
};

Shape Square(float side) { return Shape().Fill(1).Rect(0, 0, side, side).End(); }

class VecDrawTest : public ::testing::Test {
protected:
    // Draws shape with the current parameters in white on an opaque black
    // texture (pixel origin at (ox, oy)) and returns the coverage levels.
    std::vector<std::string> Draw(const Shape& shape, float ox, float oy, int w = 8, int h = 8,
                                  int32_t qx = 0, int32_t qy = 0) {
        target = MemoryTextures::Make(w, h, kOpaqueBlack);
        drawer.Begin(ox, oy, target);
        drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
        drawer.DrawShape(shape.Begin(), shape.Finish(), qx, qy);
        drawer.End();
        return Levels(target, w, h);
    }

    // One character per pixel: '.' nothing, '0'..'f' the level of white on
    // black, '?' anything else.
    static std::vector<std::string> Levels(const std::shared_ptr<TTexture>& t, int w, int h) {
        const std::vector<uint32_t>& p = MemoryTextures::Data(t).pixels;
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                const uint32_t red = (p[y * w + x] >> 16) & 0xFF;
                char c = red == 0 ? '.' : '?';
                for (int level = 0; level < 16; ++level) {
                    if (red == (((level + 1) * 16u * 255u) >> 8)) c = "0123456789abcdef"[level];
                }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }

    MemoryTextures textures;
    textfix::TestTextHost host;
    TQvMiniVecDraw drawer;
    std::shared_ptr<TTexture> target;
};

TEST_F(VecDrawTest, SquareCoversItsQuarterColumnsAndRows) {
    // A 4-pixel square (16 quarter pixels) at pixel (2, 2): sub-rows 1..16
    // and quarter columns 0..16 of the square are covered.
    drawer.SetScale(4, 4);
    EXPECT_EQ((std::vector<std::string>{
                  "........",
                  "........",
                  "..bbbb2.",
                  "..ffff3.",
                  "..ffff3.",
                  "..ffff3.",
                  "..33330.",
                  "........",
              }),
              Draw(Square(4), 2, 2));
}

TEST_F(VecDrawTest, RingFillsOnlyAroundItsHole) {
    TVecFont font(textfix::TestFontBytes());
    const int32_t o = font.FindGlyph('O');
    Shape ring;
    ring.code.assign(font.GetGlyphPath(o), font.GetDataEnd());
    drawer.SetScale(2, 2);  // outer 16 quarter pixels, hole from 4 to 12
    EXPECT_EQ((std::vector<std::string>{
                  "........",
                  "bbbb2...",
                  "f63f3...",
                  "f3.f3...",
                  "fcbf3...",
                  "33330...",
                  "........",
                  "........",
              }),
              Draw(ring, 0, 5));
}

TEST_F(VecDrawTest, CurveIsThreeLinesThroughItsThirds) {
    // The curve (0, 0) -> control (6, 0) -> (6, 6) becomes lines to B(1/3) =
    // (10/3, 2/3), B(2/3) = (16/3, 8/3) and B(1). At scale 3 those are the
    // quarter pixels (10, 2), (16, 8), (18, 18), drawn here as lines at
    // scale 1 (rounding may move an edge by one sub-sample).
    drawer.SetScale(3, 3);
    const std::vector<std::string> curved =
        Draw(Shape().Fill(1).Move(0, 0).Curve(6, 0, 6, 6).Line(0, 6).Line(0, 0).End(), 1, 1);
    drawer.SetScale(1, 1);
    const std::vector<std::string> lines = Draw(
        Shape().Fill(1).Move(0, 0).Line(10, 2).Line(16, 8).Line(18, 18).Line(0, 18).Line(0, 0).End(),
        1, 1);
    const std::string levels = ".0123456789abcdef";
    for (size_t y = 0; y < lines.size(); ++y) {
        for (size_t x = 0; x < lines[y].size(); ++x) {
            const int a = static_cast<int>(levels.find(curved[y][x]));
            const int b = static_cast<int>(levels.find(lines[y][x]));
            EXPECT_LE(std::abs(a - b), 1) << x << "," << y << "\n" << ::testing::PrintToString(curved);
        }
    }
    // Bulging out to the upper right: its corner is empty, the lower left full.
    EXPECT_EQ('.', curved[1][5]);
    EXPECT_EQ('f', curved[4][1]);
    EXPECT_NE('.', curved[3][5]);
}

TEST_F(VecDrawTest, OutlineShowsOnlyOutsideAndBoldLiesBetween) {
    // Colours by buffer: outline red (slot 255), bold blue (254), text green.
    const Shape square = Square(8);
    auto drawWith = [&](float outline, float bold) {
        target = MemoryTextures::Make(24, 24, kOpaqueBlack);
        drawer.SetScale(4, 4);  // an 8-pixel square
        drawer.SetStrokeWidths(outline, bold);
        drawer.Begin(8, 8, target);
        drawer.SetStyleColor(kVecSlotOutline, TVec4(1, 0, 0, 1), 1.0f);
        drawer.SetStyleColor(kVecSlotBold, TVec4(0, 0, 1, 1), 1.0f);
        drawer.SetStyleColor(kVecSlotText, TVec4(0, 1, 0, 1), 1.0f);
        drawer.DrawShape(square.Begin(), square.Finish(), 0, 0);
        drawer.End();
        return MemoryTextures::Data(target).pixels;
    };
    // Outline only: inside pure green, a red ring outside.
    std::vector<uint32_t> p = drawWith(2, 0);
    for (int y = 9; y < 16; ++y) {
        for (int x = 9; x < 16; ++x) EXPECT_EQ(0xFF00FF00u, p[y * 24 + x]) << x << "," << y;
    }
    EXPECT_EQ(0xFFFF0000u, p[12 * 24 + 7]);   // left of the square
    EXPECT_EQ(0xFFFF0000u, p[7 * 24 + 12]);   // above it
    EXPECT_EQ(kOpaqueBlack, p[12 * 24 + 2]);  // beyond the outline
    // Outline and bold (first width = outline + bold): from the centre out
    // along a row: green, then blue, then red, then black.
    p = drawWith(2 + 2, 2);
    std::string order;
    for (int x = 12; x < 24; ++x) {
        const uint32_t c = p[12 * 24 + x];
        const char k = c == 0xFF00FF00u ? 'g' : c == 0xFF0000FFu ? 'b' : c == 0xFFFF0000u ? 'r'
                       : c == kOpaqueBlack ? '.' : '~';
        if (k != '~' && (order.empty() || order.back() != k)) order += k;
    }
    EXPECT_EQ("gbr.", order);
}

TEST_F(VecDrawTest, ItalicLeansTheTopRight) {
    // A 2 x 6 unit bar at scale 4: 2 x 6 pixels. Italic moves a point left
    // by a third of its y (up is negative): the top by 2 pixels to the right.
    const Shape bar = Shape().Fill(1).Rect(0, -6, 2, 0).End();
    drawer.SetScale(4, 4);
    const std::vector<std::string> upright = Draw(bar, 2, 7, 12, 8);
    drawer.SetItalic(true);
    const std::vector<std::string> leaning = Draw(bar, 2, 7, 12, 8);
    EXPECT_EQ((std::vector<std::string>{
                  "............",
                  "..bb2.......",
                  "..ff3.......",
                  "..ff3.......",
                  "..ff3.......",
                  "..ff3.......",
                  "..ff3.......",
                  "..330.......",
              }),
              upright);
    EXPECT_EQ((std::vector<std::string>{
                  "............",
                  "...1bb0.....",
                  "...6fc......",
                  "...cf6......",
                  "..1ff1......",
                  "..6fc.......",
                  "..cf6.......",
                  "..330.......",
              }),
              leaning);
}

TEST_F(VecDrawTest, QuarterTurnEqualsTheTurnedRectangle) {
    // (x, y) -> (-y, x): the rectangle 0..6 x -8..0 becomes 0..8 x 0..6.
    drawer.SetScale(2, 2);
    drawer.SetRotation(0, 1);
    const std::vector<std::string> turned =
        Draw(Shape().Fill(1).Rect(0, -8, 6, 0).End(), 1, 1, 8, 8);
    drawer.SetRotation(1, 0);
    EXPECT_EQ(Draw(Shape().Fill(1).Rect(0, 0, 8, 6).End(), 1, 1, 8, 8), turned);
    EXPECT_NE(std::string(8, '.'), turned[2]);
}

TEST_F(VecDrawTest, RestartAfterAFullEdgeArrayDrawsTheSameShape) {
    TVecFont font(textfix::TestFontBytes());
    Shape ring;
    ring.code.assign(font.GetGlyphPath(font.FindGlyph('O')), font.GetDataEnd());
    // A fresh drawer with the given edge capacity; every slot white.
    auto drawRing = [&](int32_t capacity, float outline, float bold, uint32_t* restarts) {
        TQvMiniVecDraw d;
        if (capacity > 0) const_cast<TVecRasterizer&>(d.GetRasterizer()).SetEdgeCapacity(capacity);
        d.SetScale(2, 2);
        d.SetStrokeWidths(outline, bold);
        std::shared_ptr<TTexture> t = MemoryTextures::Make(12, 12, kOpaqueBlack);
        d.Begin(2, 6, t);
        for (int32_t slot : {kVecSlotOutline, kVecSlotBold, kVecSlotText}) {
            d.SetStyleColor(slot, TVec4(1, 1, 1, 1), 1.0f);
        }
        d.DrawShape(ring.Begin(), ring.Finish(), 0, 0);
        d.End();
        *restarts = d.GetRasterizer().GetRestartCount();
        return Levels(t, 12, 12);
    };
    uint32_t restarts = 0;
    const std::vector<std::string> fill = drawRing(0, 0, 0, &restarts);
    EXPECT_EQ(0u, restarts);
    EXPECT_EQ(fill, drawRing(2, 0, 0, &restarts));
    EXPECT_GT(restarts, 0u);
    // Strokes: 13 edges per segment of the ring's 8 sides.
    const std::vector<std::string> stroked = drawRing(0, 1, 0.5f, &restarts);
    EXPECT_NE(fill, stroked);
    EXPECT_EQ(stroked, drawRing(3, 1, 0.5f, &restarts));
    EXPECT_GT(restarts, 1u);
}

TEST_F(VecDrawTest, CacheReplaysWholePixelMovesAndRasterisesQuarterMoves) {
    const Shape square = Square(3);
    drawer.SetScale(4, 4);
    drawer.Begin(0, 0, nullptr);
    drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
    auto segmentsAt = [&](int32_t qx, int32_t qy) {
        host.segments.clear();
        drawer.DrawShape(square.Begin(), square.Finish(), qx, qy);
        drawer.FlushVertices();
        return host.segments;
    };
    const std::vector<textfix::Segment> first = segmentsAt(0, 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(1u, drawer.GetRasterizer().GetCacheEntryCount());
    const std::vector<textfix::Segment> moved = segmentsAt(8, -12);  // 2 and -3 pixels
    EXPECT_EQ(1u, drawer.GetRasterizer().GetReplayCount());
    ASSERT_EQ(first.size(), moved.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_FLOAT_EQ(first[i].x1 + 2, moved[i].x1);
        EXPECT_FLOAT_EQ(first[i].x2 + 2, moved[i].x2);
        EXPECT_FLOAT_EQ(first[i].y1 - 3, moved[i].y1);
        EXPECT_EQ(first[i].colour, moved[i].colour);
    }
    const std::vector<textfix::Segment> quarter = segmentsAt(1, 0);
    EXPECT_EQ(1u, drawer.GetRasterizer().GetReplayCount());
    EXPECT_EQ(2u, drawer.GetRasterizer().GetCacheEntryCount());
    bool same = first.size() == quarter.size();
    for (size_t i = 0; same && i < first.size(); ++i) {
        same = first[i].x1 == quarter[i].x1 && first[i].x2 == quarter[i].x2 &&
               first[i].colour == quarter[i].colour;
    }
    EXPECT_FALSE(same);
    // Another scale is another entry; an uncacheable shape is never kept.
    drawer.SetScale(4, 5);
    segmentsAt(0, 0);
    drawer.DrawShape(square.Begin(), square.Finish(), 0, 0, false);
    drawer.DrawShape(square.Begin(), square.Finish(), 0, 0, false);
    EXPECT_EQ(3u, drawer.GetRasterizer().GetCacheEntryCount());
    EXPECT_EQ(1u, drawer.GetRasterizer().GetReplayCount());
    drawer.End();
}

TEST_F(VecDrawTest, ReplayReadsAcrossSpanBlocks) {
    // Enough shapes to fill more than one 8,192-record block, then replay
    // every one of them.
    std::vector<Shape> shapes(700, Shape().Fill(1).Rect(0, 0, 6, 6).End());
    drawer.SetScale(4, 4);
    drawer.Begin(0, 0, nullptr);
    drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
    std::vector<size_t> counts;
    for (const Shape& s : shapes) {
        host.segments.clear();
        drawer.DrawShape(s.Begin(), s.Finish(), 0, 0);
        drawer.FlushVertices();
        counts.push_back(host.segments.size());
    }
    EXPECT_GT(counts[0] * shapes.size(), kVecSpansPerBlock);
    for (size_t i = 0; i < shapes.size(); ++i) {
        host.segments.clear();
        drawer.DrawShape(shapes[i].Begin(), shapes[i].Finish(), 4, 4);
        drawer.FlushVertices();
        ASSERT_EQ(counts[i], host.segments.size()) << i;
    }
    EXPECT_EQ(shapes.size(), drawer.GetRasterizer().GetReplayCount());
    drawer.End();
}

TEST_F(VecDrawTest, SoftwareDrawingKeepsTheTargetsAlpha) {
    target = MemoryTextures::Make(8, 8, 0x40102030u);
    drawer.SetScale(4, 4);
    drawer.Begin(1, 1, target);
    drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
    const Shape square = Square(4);
    drawer.DrawShape(square.Begin(), square.Finish(), 0, 0);
    drawer.End();
    const textfix::MemoryTextureData& data = MemoryTextures::Data(target);
    EXPECT_EQ(1, data.locks);
    EXPECT_EQ(1, data.unlocks);
    EXPECT_EQ(1, host.dirtyCalls);
    EXPECT_EQ(0u, host.segments.size());  // nothing went to the screen
    int changed = 0;
    for (uint32_t pixel : data.pixels) {
        EXPECT_EQ(0x40u, pixel >> 24);
        if (pixel != 0x40102030u) ++changed;
    }
    EXPECT_EQ(25, changed);
    EXPECT_EQ(0x40FFFFFFu, data.pixels[3 * 8 + 2]);
}

TEST_F(VecDrawTest, TargetThatCannotBeLockedGetsNothing) {
    target = MemoryTextures::Make(8, 8, kOpaqueBlack);
    MemoryTextures::Data(target).failLock = true;
    drawer.SetScale(4, 4);
    drawer.Begin(1, 1, target);
    const Shape square = Square(4);
    drawer.DrawShape(square.Begin(), square.Finish(), 0, 0);
    drawer.End();
    EXPECT_EQ(0, MemoryTextures::Data(target).unlocks);
    EXPECT_EQ(0, host.dirtyCalls);
    EXPECT_EQ(0u, host.segments.size());
    for (uint32_t pixel : MemoryTextures::Data(target).pixels) EXPECT_EQ(kOpaqueBlack, pixel);
}

TEST_F(VecDrawTest, DamagedCodeEndsTheShapeSafely) {
    struct Case {
        const char* what;
        Shape shape;
        bool draws;
    };
    std::vector<Case> cases = {
        {"unknown opcode ends the shape", Shape().Fill(1).Rect(0, 0, 4, 4).Op(9).Rect(8, 0, 12, 4).End(), true},
        {"no end opcode", Shape().Fill(1).Rect(0, 0, 4, 4), true},
        {"line cut off", Shape().Fill(1).Rect(0, 0, 4, 4).Op(kVecOpLine).Op(1), true},
        {"curve cut off", Shape().Fill(1).Move(0, 0).Op(kVecOpCurve).Op(0).Op(0), false},
        {"many layers", Shape().Op(1).Op(1).Op(1).Op(1).Op(1).Op(1).Fill(1).Rect(0, 0, 4, 4).End(), true},
        {"colours beyond the slots", Shape(), false},
        {"empty", Shape(), false},
    };
    for (int i = 0; i < 300; ++i) cases[5].shape.Op(kVecOpColour).Op(1).Op(2).Op(3);
    cases[5].shape.End();
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawer.SetScale(4, 4);
        const std::vector<std::string> rows = Draw(c.shape, 1, 1, 16, 8);
        bool lit = false;
        for (const std::string& r : rows) lit = lit || r.find_first_not_of('.') != std::string::npos;
        EXPECT_EQ(c.draws, lit);
        // Nothing right of the first square: the unknown opcode stopped it.
        for (const std::string& r : rows) EXPECT_EQ(std::string::npos, r.find_first_not_of('.', 7));
    }
}

TEST_F(VecDrawTest, AbsurdScalesAndPositionsDrawNothingOutside) {
    const Shape square = Square(4);
    const float scales[][2] = {{1e30f, 1e30f}, {-4, -4}, {NAN, 4}, {4, NAN}, {0, 0}};
    for (const auto& s : scales) {
        drawer.SetScale(s[0], s[1]);
        drawer.SetStrokeWidths(1, 1);
        Draw(square, 2, 2, 8, 8, 0x7FFFFF00, -0x7FFFFF00);
        Draw(square, 2, 2);
    }
    EXPECT_LE(drawer.GetRasterizer().GetRowCapacity(), kVecMaxRows);
}

// A glyph of n lines zigzagging between the top and the bottom of the i16
// range (the hostile fonts' shape: each line crosses every row).
Shape Zigzag(int n, bool reversed = false) {
    Shape shape;
    shape.Fill(1);
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i <= n; ++i) points.push_back({(i * 37 % 101) * 0.5f, i % 2 ? 0.0f : 250.0f});
    if (reversed) std::reverse(points.begin(), points.end());
    shape.Move(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) shape.Line(points[i].first, points[i].second);
    return shape.End();
}

// The work of one shape is capped: a font made of one shared zigzag path
// (4 KB and 64 KB) with a tiny ascent draws each glyph at 10,240 quarter
// pixels per unit, so every line crosses the whole row array; such shapes,
// and those with too many edges, are refused. Smaller zigzags, whose edges
// cross each other in every row, draw the same whichever way round.
TEST_F(VecDrawTest, ShapesPastTheWorkCapsAreRefused) {
    struct Case {
        const char* what;
        int lines;
        float scale;
        float stroke;
        bool refused;
    };
    const Case cases[] = {
        {"4 KB font, every line across all rows", 800, 10240, 0, true},
        {"64 KB font", 13000, 10240, 0, true},
        {"more edges than the cap", kVecMaxEdges + 1, 0.01f, 0, true},
        {"edges of the stroke count too", kVecMaxEdges / 4, 0.01f, 1, true},
        {"crossing lines under the caps", 300, 0.25f, 0, false},
        {"stroked, under the caps", 300, 0.25f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawer.SetScale(c.scale, c.scale);
        drawer.SetStrokeWidths(c.stroke, 0);
        const uint32_t before = drawer.GetRasterizer().TestSeamRefusalCount();
        const std::vector<std::string> forwards = Draw(Zigzag(c.lines), 0, 0, 40, 70);
        EXPECT_EQ(before + (c.refused ? 1 : 0), drawer.GetRasterizer().TestSeamRefusalCount());
        bool lit = false;
        for (const std::string& r : forwards) lit = lit || r.find_first_not_of('.') != std::string::npos;
        EXPECT_EQ(!c.refused, lit);
        if (!c.refused) EXPECT_EQ(forwards, Draw(Zigzag(c.lines, true), 0, 0, 40, 70));
    }
    drawer.SetStrokeWidths(0, 0);
}

// The cache keeps what fits its byte budget: shapes drawn least recently
// leave first, a shape drawn again moves to the front, and a shape whose
// records alone pass the budget is drawn but never kept.
TEST_F(VecDrawTest, CacheKeepsToItsBudgetDroppingTheLeastRecentlyDrawn) {
    std::vector<Shape> shapes(6, Square(3));
    drawer.SetScale(4, 4);
    drawer.Begin(0, 0, nullptr);
    drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
    TVecRasterizer& cache = drawer.GetRasterizer();
    auto draw = [&](const Shape& shape) {
        drawer.DrawShape(shape.Begin(), shape.Finish(), 0, 0);
        drawer.FlushVertices();
    };
    draw(shapes[0]);
    const size_t one = cache.GetCacheBytes();
    ASSERT_GT(one, 0u);
    cache.SetCacheBudget(3 * one);  // three squares
    for (int i = 1; i < 3; ++i) draw(shapes[i]);
    EXPECT_EQ(3u, cache.GetCacheEntryCount());
    draw(shapes[0]);  // replayed, now the most recent
    EXPECT_EQ(1u, cache.GetReplayCount());
    draw(shapes[3]);  // shapes[1] is the least recent: it leaves
    EXPECT_EQ(1u, cache.GetEvictionCount());
    EXPECT_EQ(3u, cache.GetCacheEntryCount());
    EXPECT_LE(cache.GetCacheBytes(), cache.GetCacheBudget());
    draw(shapes[0]);
    draw(shapes[2]);
    draw(shapes[3]);
    EXPECT_EQ(4u, cache.GetReplayCount());
    draw(shapes[1]);  // rasterised anew, pushing out shapes[0]
    EXPECT_EQ(4u, cache.GetReplayCount());
    EXPECT_EQ(2u, cache.GetEvictionCount());
    draw(shapes[1]);
    EXPECT_EQ(5u, cache.GetReplayCount());
    // Too big for the budget: drawn every time, never kept.
    cache.SetCacheBudget(one / 2);
    EXPECT_EQ(0u, cache.GetCacheEntryCount());
    EXPECT_EQ(0u, cache.GetCacheBytes());
    host.segments.clear();
    draw(shapes[4]);
    EXPECT_FALSE(host.segments.empty());
    draw(shapes[4]);
    EXPECT_EQ(0u, cache.GetCacheEntryCount());
    EXPECT_EQ(5u, cache.GetReplayCount());
    drawer.End();
}

// A shape drawn again after the cache let it go is rasterised anew to the
// same segments and pixels (stroked and bold, as the text draws glyphs).
TEST_F(VecDrawTest, ShapeDrawnAfterEvictionDrawsTheSame) {
    TVecFont font(textfix::TestFontBytes());
    ASSERT_GT(font.GetGlyphCount(), 0);
    ASSERT_GE(font.FindGlyph('W'), 0);
    drawer.SetScale(8, 8);  // 12 x 16 pixels
    drawer.SetStrokeWidths(1.5f, 0.5f);
    auto draw = [&](int32_t g) {
        target = MemoryTextures::Make(40, 40, kOpaqueBlack);
        drawer.Begin(4.25f, 30.5f, target);
        drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
        drawer.SetStyleColor(kVecSlotOutline, TVec4(1, 0, 0, 1), 1.0f);
        drawer.SetStyleColor(kVecSlotBold, TVec4(0, 1, 0, 1), 1.0f);
        drawer.DrawShape(font.GetGlyphPath(g), font.GetDataEnd(), 0, 0);
        drawer.End();
        return MemoryTextures::Data(target).pixels;
    };
    const std::vector<uint32_t> first = draw(font.FindGlyph('W'));
    ASSERT_NE(first, MemoryTextures::Data(MemoryTextures::Make(40, 40, kOpaqueBlack)).pixels);
    EXPECT_EQ(first, draw(font.FindGlyph('W')));  // replayed
    const uint32_t replays = drawer.GetRasterizer().GetReplayCount();
    drawer.GetRasterizer().SetCacheBudget(0);  // everything leaves
    EXPECT_EQ(0u, drawer.GetRasterizer().GetCacheEntryCount());
    drawer.GetRasterizer().SetCacheBudget(kVecCacheBudget);
    EXPECT_EQ(first, draw(font.FindGlyph('W')));  // rasterised again
    EXPECT_EQ(replays, drawer.GetRasterizer().GetReplayCount());
    EXPECT_EQ(1u, drawer.GetRasterizer().GetCacheEntryCount());
    drawer.SetStrokeWidths(0, 0);
}

// Drawn into a small target, a shape reaching outside it is rasterised only
// over the target's rows and columns, to the pixels it has when drawn whole
// into a bigger target; stroke widths far past the target cover it as any
// width that reaches past it does. Such draws are not cached (their
// records are cut).
TEST_F(VecDrawTest, ShapesReachingOutsideTheTargetAreCutToIt) {
    const Shape zigzag = Zigzag(40);  // 50 x 250 units: 50 x 75 pixels
    struct Case {
        const char* what;
        float stroke;
        float hugeStroke;  // draws as stroke in the small target
    };
    const Case cases[] = {
        {"fill", 0, 0},
        {"stroked", 1.5f, 1.5f},
        {"stroke past the target", 60, -2147483648.0f},
        {"stroke past the target, positive", 500, 3e38f},
    };
    drawer.SetScale(4, 1.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawer.SetStrokeWidths(c.stroke, 0);
        // The cut target shows pixels (20, 30) to (40, 46) of the whole one.
        const uint32_t clipped = drawer.GetRasterizer().GetClippedCount();
        const std::vector<std::string> whole = Draw(zigzag, 10.25f, 10.5f, 96, 96);
        const bool wholeFits = c.stroke < 5;
        EXPECT_EQ(clipped + (wholeFits ? 0 : 1), drawer.GetRasterizer().GetClippedCount());
        // Replayed when the whole shape was kept, else rasterised cut; then
        // rasterised cut with the cache emptied.
        const std::vector<std::string> replayed = Draw(zigzag, -9.75f, -19.5f, 20, 16);
        drawer.GetRasterizer().SetCacheBudget(0);
        drawer.GetRasterizer().SetCacheBudget(kVecCacheBudget);
        const uint32_t before = drawer.GetRasterizer().GetClippedCount();
        const std::vector<std::string> cut = Draw(zigzag, -9.75f, -19.5f, 20, 16);
        EXPECT_EQ(before + 1, drawer.GetRasterizer().GetClippedCount());
        EXPECT_EQ(0u, drawer.GetRasterizer().GetCacheEntryCount());
        EXPECT_EQ(replayed, cut);
        for (int y = 0; y < 16; ++y) EXPECT_EQ(whole[30 + y].substr(20, 20), cut[y]) << y;
        bool lit = false;
        for (const std::string& r : cut) lit = lit || r.find_first_not_of('.') != std::string::npos;
        EXPECT_TRUE(lit);
        drawer.SetStrokeWidths(c.hugeStroke, 0);
        EXPECT_EQ(cut, Draw(zigzag, -9.75f, -19.5f, 20, 16));
    }
    drawer.SetStrokeWidths(0, 0);
}

// The work of a draw follows its target: one tall, heavily stroked shape
// after another into an 8 x 8 target scans the target's rows only, and a
// work budget stops further shapes (counted as refused) once spent.
TEST_F(VecDrawTest, WorkFollowsTheTargetAndStopsAtItsBudget) {
    const Shape zigzag = Zigzag(20);
    drawer.SetScale(8, 8);  // 500 pixels tall
    drawer.SetStrokeWidths(-2147483648.0f, 0);
    drawer.SetStyleColor(kVecSlotOutline, TVec4(1, 1, 1, 1), 1.0f);
    drawer.SetWorkBudget(-1);
    const std::vector<std::string> first = Draw(zigzag, 3, -200);
    EXPECT_EQ(std::vector<std::string>(8, std::string(8, 'f')), first);  // the stroke covers it
    const int64_t one = drawer.GetRasterizer().GetWorkDone();
    EXPECT_EQ(0u, drawer.GetRasterizer().TestSeamRefusalCount());
    EXPECT_EQ(1u, drawer.GetRasterizer().GetClippedCount());
    // 21 lines, 7 edges each, over 40 quarter rows (the target's and a
    // margin), the row lists the strokes span and the flushed pixels: the
    // 15,000 rows the strokes cross are not scanned.
    EXPECT_LT(one, 21 * 7 * 40 + 20000);
    drawer.SetWorkBudget(3 * one);
    for (int i = 0; i < 10; ++i) Draw(zigzag, 3, -200);
    EXPECT_LE(drawer.GetRasterizer().GetWorkDone(), 4 * one);
    EXPECT_EQ(7u, drawer.GetRasterizer().TestSeamRefusalCount());
    drawer.SetWorkBudget(-1);
    drawer.SetStrokeWidths(0, 0);
}

TEST_F(VecDrawTest, StyleColourTablesAndRamps) {
    drawer.SetStyleColor(7, TVec4(1, 0.5f, 0, 1), 1.0f);
    EXPECT_EQ(0x10FF7F00u, drawer.GetSlotColour(7, 0));
    EXPECT_EQ(0x27FF7F00u, drawer.GetSlotColour(7, 1));
    EXPECT_EQ(0x48FF7F00u, drawer.GetSlotColour(7, 2));
    EXPECT_EQ(0x7FFF7F00u, drawer.GetSlotColour(7, 3));
    EXPECT_EQ(0x0FFF7F00u, drawer.GetRampColour(2, 0));
    EXPECT_EQ(0xFFFF7F00u, drawer.GetRampColour(2, 15));
    EXPECT_EQ(0xFEFF7F00u, drawer.GetRampColour(2, 16));
    EXPECT_EQ(0xFEFF7F00u, drawer.GetRampColour(2, 31));
    // Half alpha: A = 127.
    drawer.SetStyleColor(255, TVec4(0, 0, 1, 1), 0.5f);
    EXPECT_EQ(((0x80u * 127) >> 8) << 24 | 0xFFu, drawer.GetSlotColour(255, 3));
    EXPECT_EQ(((16u * 127) >> 8) << 24 | 0xFFu, drawer.GetRampColour(0, 0));
    // The last slot written for a buffer owns its ramp.
    drawer.SetStyleColor(9, TVec4(0, 1, 0, 1), 1.0f);
    EXPECT_EQ(0xFF00FF00u, drawer.GetRampColour(2, 15));
    EXPECT_EQ(0x7FFF7F00u, drawer.GetSlotColour(7, 3));
    EXPECT_EQ(3, VecSlotBuffer(1));
    EXPECT_EQ(1, VecSlotBuffer(254));
    EXPECT_EQ(0, VecSlotBuffer(255));
    EXPECT_EQ(2, VecSlotBuffer(0));
}

// A device that lights pixel x of row floor(y) when x + 0.5 lies in
// [x1, x2): the calibration must find offsets that light exactly the pixels
// it asks for.
class DeviceHost : public textfix::TestTextHost {
public:
    bool BeginDrawToTexture(std::shared_ptr<TTexture> t, int rows) override {
        if (!accept) return false;
        target = t;
        std::vector<uint32_t>& p = MemoryTextures::Data(t).pixels;
        std::fill(p.begin(), p.begin() + rows * t->GetWidth(), kOpaqueBlack);
        return true;
    }
    void EndDrawToTexture() override { ++ends; }
    void DrawLineList(const TVertexList& list) override {
        batches.push_back(list.GetCount());
        if (!lights || !target) return;
        const TTransformedVertex* v = static_cast<const TTransformedVertex*>(list.GetVertices());
        std::vector<uint32_t>& p = MemoryTextures::Data(target).pixels;
        const int w = target->GetWidth();
        for (uint32_t i = 0; i + 1 < list.GetCount(); i += 2) {
            const int row = static_cast<int>(std::floor(v[i].y));
            for (int x = 0; x < w; ++x) {
                if (x + 0.5f >= v[i].x && x + 0.5f < v[i + 1].x) p[row * w + x] = 0xFFFFFFFFu;
            }
        }
    }
    bool accept = true;
    bool lights = true;
    int ends = 0;
    std::vector<uint32_t> batches;
    std::shared_ptr<TTexture> target;
};

TEST(VecCalibrationTest, FindsTheOffsetsThatLightExactlyThePixels) {
    MemoryTextures textures;
    DeviceHost device;
    TQvMiniVecDraw drawer;
    drawer.Calibrate();
    const TVecLineOffsets o = drawer.GetLineOffsets();
    // Matches need first x > -0.5, -0.5 < second x <= 0.5; the brightest
    // tie goes to the last: candidate 126.
    EXPECT_EQ(126, drawer.GetCalibrationCandidate());
    EXPECT_FLOAT_EQ(-0.25f, o.firstX);
    EXPECT_FLOAT_EQ(0.5f, o.secondX);
    EXPECT_FLOAT_EQ(0.75f, o.y);
    EXPECT_EQ(kVecBatchVertices, drawer.GetBatchCapacity());
    EXPECT_EQ((std::vector<uint32_t>{256, 256}), device.batches);
    EXPECT_EQ(1, device.ends);
}

TEST(VecCalibrationTest, BlankDeviceFallsBackAndRetriesWithSmallBatches) {
    MemoryTextures textures;
    DeviceHost device;
    device.lights = false;
    TQvMiniVecDraw drawer;
    drawer.Calibrate();
    const TVecLineOffsets o = drawer.GetLineOffsets();
    EXPECT_FLOAT_EQ(-0.75f, o.firstX);
    EXPECT_FLOAT_EQ(-0.75f, o.secondX);
    EXPECT_FLOAT_EQ(0.25f, o.y);
    EXPECT_EQ(kVecSmallBatchVertices, drawer.GetBatchCapacity());
    EXPECT_EQ(-1, drawer.GetCalibrationCandidate());
    EXPECT_EQ(2u + 8u, device.batches.size());  // 256 + 256, then 8 x 64
    EXPECT_EQ(2, device.ends);
}

TEST(VecCalibrationTest, NoDrawIntoTexturesFallsBackOnce) {
    MemoryTextures textures;
    DeviceHost device;
    device.accept = false;
    TQvMiniVecDraw drawer;
    drawer.Calibrate();
    EXPECT_FLOAT_EQ(-0.75f, drawer.GetLineOffsets().firstX);
    EXPECT_EQ(kVecBatchVertices, drawer.GetBatchCapacity());
    EXPECT_TRUE(device.batches.empty());
}

TEST(VecCalibrationTest, ChoiceTable) {
    const int32_t pitch = 4 * kVecCalibrationCandidates + 4;
    struct Lit {
        int x, y;
        uint32_t value;
    };
    struct Case {
        const char* what;
        std::vector<Lit> lit;
        int32_t chosen;
        int32_t blank;
    };
    auto at = [](int i) { return 1 + 4 * i; };
    const std::vector<Case> cases = {
        {"nothing lit", {}, -1, 128},
        {"one match", {{at(5), 1, 0x808080}, {at(5) + 1, 2, 0x808080}}, 5, 127},
        {"a third pixel spoils it", {{at(5), 1, 0x80}, {at(5) + 1, 2, 0x80}, {at(5) + 1, 3, 1}}, -1, 127},
        {"one of the two missing", {{at(9), 1, 0xFF}}, -1, 127},
        {"brighter wins",
         {{at(2), 1, 0x10}, {at(2) + 1, 2, 0x10}, {at(7), 1, 0x20}, {at(7) + 1, 2, 0x20}},
         7, 126},
        {"later wins a tie",
         {{at(7), 1, 0x20}, {at(7) + 1, 2, 0x20}, {at(9), 1, 0x20}, {at(9) + 1, 2, 0x20}},
         9, 126},
        {"alpha alone is dark", {{at(3), 1, 0xFF000000u}, {at(3) + 1, 2, 0xFF000000u}}, -1, 128},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * 4, 0xFF000000u);
        for (const Lit& l : c.lit) pixels[l.y * pitch + l.x] = l.value;
        int32_t blank = -1;
        EXPECT_EQ(c.chosen, ChooseCalibrationCandidate(pixels.data(), pitch, &blank)) << c.what;
        EXPECT_EQ(c.blank, blank) << c.what;
    }
}

}  // namespace
