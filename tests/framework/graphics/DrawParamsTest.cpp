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

// Combine: one row per case of a child placed inside a parent.
struct CombineCase {
    const char* what;
    uint32_t childFlags, parentFlags, expectedFlags;
    int32_t childBlend, parentBlend, expectedBlend;
};

TEST(DrawParamsTest, CombineFlagsAndBlendModeAsATable) {
    const CombineCase cases[] = {
        {"no flags", 0, 0, 0, -1, -1, -1},
        {"parent mirrors horizontally", 0, 1, 1, -1, 2, 2},
        {"both mirror horizontally: cancels", 1, 1, 0, 3, 2, 3},
        {"vertical into horizontal", 1, 2, 3, -1, 0, 0},
        {"parent source and origin bits stay out", 4, 8 | 4, 4, 1, 2, 1},
        {"child origin bit kept, both mirrors flip", 8 | 3, 3, 8, -1, 5, 5},
    };
    for (const CombineCase& c : cases) {
        TDrawParams child(TVec2(0, 0), 1.0f, 1.0f, c.childFlags);
        child.blendMode = c.childBlend;
        TDrawParams parent(TVec2(0, 0), 1.0f, 1.0f, c.parentFlags);
        parent.blendMode = c.parentBlend;
        TDrawParams q = child.Combine(parent);
        EXPECT_EQ(c.expectedFlags, q.flags) << c.what;
        EXPECT_EQ(c.expectedBlend, q.blendMode) << c.what;
    }
}

TEST(DrawParamsTest, CombineAppliesTheChildTransformFirstAndMultipliesAlpha) {
    // Child: scale 2 at (10, 0); parent: turned a quarter at (100, 50).
    TDrawParams child(TVec2(10, 0), 0.5f, 2.0f, 0);
    child.origin = TVec2(3, 4);
    child.colour = TVec4(0.25f, 0.5f, 0.75f, 1);
    child.source = TRect(1, 2, 3, 4);
    TDrawParams parent(TVec2(100, 50), 0.5f, 1.0f, 0);
    parent.transform.Rotate(1.5707964f);
    parent.origin = TVec2(9, 9);
    parent.colour = TVec4(0, 0, 0, 0);
    parent.source = TRect(5, 5, 6, 6);
    TDrawParams q = child.Combine(parent);
    // (1, 0): child -> (12, 0); parent's quarter turn -> (0, 12) + (100, 50).
    TVec2 p = TMatrix3::TransformPoint(TVec2(1, 0), q.transform);
    EXPECT_NEAR(100.0f, p.x, 1e-4f);
    EXPECT_NEAR(62.0f, p.y, 1e-4f);
    EXPECT_FLOAT_EQ(0.25f, q.alpha);
    EXPECT_EQ(3.0f, q.origin.x);
    EXPECT_EQ(0.5f, q.colour.y);
    EXPECT_EQ(TRect(1, 2, 3, 4), q.source);
}

}  // namespace
