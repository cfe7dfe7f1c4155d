#include "framework/graphics/TDrawParams.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawParamsTest, UnitScaleIsAPureTranslation) {
    TDrawParams p(TVec2(12.5f, -3), 0.75f, 1.0f, TDrawParams::kUseOrigin);
    const float expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {12.5f, -3, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(expected[r][c], p.transform.m[r][c]) << r << c;
    EXPECT_EQ(0.75f, p.alpha);
    EXPECT_EQ(TDrawParams::kUseOrigin, p.flags);
    EXPECT_EQ(-1, p.blendMode);
    EXPECT_EQ(0.0f, p.origin.x);
    EXPECT_EQ(0.0f, p.origin.y);
    EXPECT_EQ(TRect(0, 0, 0, 0), p.source);
    EXPECT_EQ(1.0f, p.colour.x);
    EXPECT_EQ(1.0f, p.colour.w);
}

TEST(DrawParamsTest, ScaleMakesADiagonalLinearPart) {
    TDrawParams p(TVec2(4, 5), 1.0f, 2.0f, 0);
    const float expected[3][3] = {{2, 0, 0}, {0, 2, 0}, {4, 5, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(expected[r][c], p.transform.m[r][c]) << r << c;
}

TEST(DrawParamsTest, AssignmentCopiesEveryField) {
    TDrawParams a(TVec2(1, 2), 0.5f, 3.0f, 5);
    a.origin = TVec2(7, 8);
    a.colour = TVec4(0.1f, 0.2f, 0.3f, 0.4f);
    a.source = TRect(1, 2, 3, 4);
    a.blendMode = 2;
    TDrawParams b(TVec2(0, 0), 1.0f, 1.0f, 0);
    b = a;
    EXPECT_EQ(3.0f, b.transform.m[0][0]);
    EXPECT_EQ(2.0f, b.transform.m[2][1]);
    EXPECT_EQ(7.0f, b.origin.x);
    EXPECT_EQ(0.3f, b.colour.z);
    EXPECT_EQ(0.5f, b.alpha);
    EXPECT_EQ(TRect(1, 2, 3, 4), b.source);
    EXPECT_EQ(5u, b.flags);
    EXPECT_EQ(2, b.blendMode);
}

}  // namespace
