#include "game/screens/TCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/script/TLuaTable.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"

namespace {

// A script state for building curves from tables.
class TCurveTest : public ::testing::Test {
protected:
    TCurveTest() : L(lua_open()) {}
    ~TCurveTest() override { lua_close(L); }

    std::unique_ptr<TLuaTable> Table(const std::string& expression) {
        std::string chunk = "return " + expression;
        EXPECT_EQ(0, luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "test"));
        EXPECT_EQ(0, lua_pcall(L, 0, 1, 0));
        return std::unique_ptr<TLuaTable>(new TLuaTable(L));
    }

    lua_State* L;
};

// n points on a straight line along x, 30 units apart.
std::vector<TVec2> Line(int n) {
    std::vector<TVec2> points;
    for (int i = 0; i < n; ++i) points.push_back(TVec2(float(i) * 30, 0));
    return points;
}

TEST_F(TCurveTest, BuildTakesTablePointsAndSkipsOthers) {
    TCurve curve;
    std::unique_ptr<TLuaTable> table = Table("{{1, 2}, {3}, 'x', {'a', 5}, weeks = 3, {7, 8, 9}}");
    curve.Build(*table);
    ASSERT_EQ(4u, curve.GetPoints().size());
    EXPECT_EQ(1, curve.GetPoints()[0].x);
    EXPECT_EQ(2, curve.GetPoints()[0].y);
    EXPECT_EQ(3, curve.GetPoints()[1].x);
    EXPECT_EQ(0, curve.GetPoints()[1].y);  // missing
    EXPECT_EQ(0, curve.GetPoints()[2].x);  // not a number
    EXPECT_EQ(5, curve.GetPoints()[2].y);
    EXPECT_EQ(7, curve.GetPoints()[3].x);
    EXPECT_EQ(8, curve.GetPoints()[3].y);
    EXPECT_EQ(lua_gettop(L), 0);
}

// 4 points make one segment; 5 and 6 still one (the rest is ignored); 7 two.
TEST_F(TCurveTest, SegmentCountFollowsFullGroupsOfThree) {
    struct Case {
        int points;
        float length;
    } cases[] = {{3, 0}, {4, 90}, {5, 90}, {6, 90}, {7, 180}};
    for (const Case& c : cases) {
        TCurve curve;
        curve.SetPoints(Line(c.points));
        EXPECT_FLOAT_EQ(c.length, curve.GetLength()) << c.points << " points";
    }
}

TEST_F(TCurveTest, StraightSegmentIsOnePieceOfChordLength) {
    TCurve curve;
    curve.SetPoints({TVec2(0, 0), TVec2(10, 0), TVec2(20, 0), TVec2(50, 40)});
    // Inner points not on the chord: split.
    EXPECT_GT(curve.GetPieces().size(), 1u);
    curve.SetPoints({TVec2(0, 0), TVec2(6, 8), TVec2(12, 16), TVec2(30, 40)});
    ASSERT_EQ(1u, curve.GetPieces().size());
    EXPECT_FLOAT_EQ(50, curve.GetLength());
}

// A quarter circle approximation: pieces in path order, each flat enough,
// total close to the arc.
TEST_F(TCurveTest, CurvedSegmentSplitsIntoFlatPiecesInOrder) {
    const float r = 100, k = 0.5522847f * r;
    TCurve curve;
    curve.SetPoints({TVec2(r, 0), TVec2(r, k), TVec2(k, r), TVec2(0, r)});
    const std::vector<TCurve::TPiece>& pieces = curve.GetPieces();
    ASSERT_GT(pieces.size(), 2u);
    EXPECT_FLOAT_EQ(r, pieces.front().start.x);
    EXPECT_FLOAT_EQ(r, pieces.back().end.y);
    float sum = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            EXPECT_FLOAT_EQ(pieces[i - 1].end.x, pieces[i].start.x);
            EXPECT_FLOAT_EQ(pieces[i - 1].end.y, pieces[i].start.y);
        }
        sum += pieces[i].length;
    }
    EXPECT_FLOAT_EQ(sum, curve.GetLength());
    EXPECT_NEAR(3.14159265f * r / 2, curve.GetLength(), 0.5);
}

TEST_F(TCurveTest, EvaluateEndsAndMiddleScaledWithDirection) {
    TCurve curve;
    curve.SetPoints(Line(7));  // 0 .. 180 along x, two segments
    TVec2 d(5, 5);
    TVec2 p = curve.Evaluate(0, &d);
    EXPECT_FLOAT_EQ(0, p.x);
    EXPECT_FLOAT_EQ(1, d.x);
    EXPECT_FLOAT_EQ(0, d.y);
    p = curve.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(90 * 0.6f, p.x);
    p = curve.Evaluate(1);
    EXPECT_FLOAT_EQ(180 * 0.6f, p.x);
    EXPECT_FLOAT_EQ(0, p.y);
    // Beyond the end: the last piece's end, the direction untouched.
    d = TVec2(9, 9);
    p = curve.Evaluate(2, &d);
    EXPECT_FLOAT_EQ(180 * 0.6f, p.x);
    EXPECT_EQ(9, d.x);
}

TEST_F(TCurveTest, ShortRouteHasNoLengthAndEvaluatesToOrigin) {
    TCurve curve;
    curve.SetPoints(Line(3));
    TVec2 d(0.5f, 0.25f);
    TVec2 p = curve.Evaluate(0.5f, &d);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0, p.y);
    EXPECT_EQ(0.5f, d.x);
    EXPECT_EQ(0.25f, d.y);
}

TEST_F(TCurveTest, OffsetMovesPointsAndRemeasures) {
    TCurve curve;
    curve.SetPoints(Line(4));
    EXPECT_FLOAT_EQ(90, curve.GetLength());
    curve.Offset(10, 20);
    EXPECT_EQ(10, curve.GetPoints()[0].x);
    EXPECT_EQ(20, curve.GetPoints()[3].y);
    TVec2 p = curve.Evaluate(0);
    EXPECT_FLOAT_EQ(6, p.x);
    EXPECT_FLOAT_EQ(12, p.y);
}

// A curve of zero extent: every piece has length 0; the point is the start
// (fraction 0), not the result of 0 / 0.
TEST_F(TCurveTest, ZeroLengthPieceGivesItsStart) {
    TCurve curve;
    curve.SetPoints({TVec2(5, 5), TVec2(5, 5), TVec2(5, 5), TVec2(5, 5)});
    TVec2 d(1, 0);
    TVec2 p = curve.Evaluate(0.5f, &d);
    EXPECT_FLOAT_EQ(3, p.x);
    EXPECT_FLOAT_EQ(3, p.y);
    EXPECT_EQ(1, d.x);  // no extent: unchanged
}

// Coordinates that are not finite never become flat by halving: measuring
// stops with one piece instead of recursing without end.
TEST_F(TCurveTest, NonFiniteSegmentTerminates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf}) {
        TCurve curve;
        curve.SetPoints({TVec2(0, 0), TVec2(bad, 0), TVec2(20, 0), TVec2(30, 0), TVec2(60, 0),
                         TVec2(90, 0), TVec2(120, 0)});
        curve.GetLength();
        EXPECT_GE(curve.GetPieces().size(), 2u);
        EXPECT_FALSE(std::isfinite(curve.GetLength()));
        curve.Evaluate(0.5f);  // terminates
    }
}

// A huge segment is measured in a bounded number of pieces however float
// rounding treats its flatness.
TEST_F(TCurveTest, SplittingStopsAtTheDepthLimit) {
    TCurve curve;
    curve.SetPoints({TVec2(0, 0), TVec2(1e12f, -1e12f), TVec2(-1e12f, 1e12f), TVec2(1, 0)});
    const std::vector<TCurve::TPiece>& pieces = curve.GetPieces();
    EXPECT_LE(pieces.size(), size_t(1) << TCurve::kMaxSplitDepth);
    EXPECT_TRUE(std::isfinite(curve.GetLength()));
}

}  // namespace
