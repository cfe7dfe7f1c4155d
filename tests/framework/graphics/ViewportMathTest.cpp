#include "framework/graphics/ViewportMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ViewportCase {
    const char* what;
    TRect rect;
    bool embedded;
    float scale;
    uint32_t x, y, w, h;
};

// Display 480 x 360; values worked out by hand from the clamp and scaling
// rules.
const ViewportCase kViewports[] = {
    {"whole display", {0, 0, 480, 360}, false, 1.0f, 0, 0, 480, 360},
    {"start left of and above the display", {-10, -10, 100, 100}, false, 1.0f, 0, 0, 100, 100},
    {"start beyond the far edges keeps one pixel",
     {600, 400, 700, 500},
     false,
     1.0f,
     479,
     359,
     1,
     1},
    {"far edges cut", {400, 300, 900, 900}, false, 1.0f, 400, 300, 80, 60},
    {"inverted rectangle is empty", {50, 60, 40, 30}, false, 1.0f, 50, 60, 0, 0},
    {"embedded 1.5, whole display", {0, 0, 480, 360}, true, 1.5f, 0, 0, 720, 540},
    {"embedded 1.5, inner rectangle", {100, 50, 300, 200}, true, 1.5f, 150, 75, 300, 225},
    {"embedded 1.5, rounding kept inside", {1, 1, 480, 360}, true, 1.5f, 2, 2, 718, 538},
    {"scale ignored when not embedded", {100, 50, 300, 200}, false, 1.5f, 100, 50, 200, 150},
};

TEST(ViewportMathTest, DeviceViewportTable) {
    for (const ViewportCase& c : kViewports) {
        const TDeviceViewport vp = ComputeDeviceViewport(c.rect, 480, 360, c.embedded, c.scale);
        EXPECT_EQ(c.x, vp.x) << c.what;
        EXPECT_EQ(c.y, vp.y) << c.what;
        EXPECT_EQ(c.w, vp.width) << c.what;
        EXPECT_EQ(c.h, vp.height) << c.what;
        EXPECT_EQ(0.0f, vp.minZ) << c.what;
        EXPECT_EQ(1.0f, vp.maxZ) << c.what;
    }
}

struct OrthoCase {
    const char* what;
    TRect viewport, clip;
    float offset;
    float left, right, bottom, top;
};

const OrthoCase kOrthos[] = {
    {"whole display", {0, 0, 480, 360}, {0, 0, 480, 360}, -0.5f, 0.5f, 480.5f, 360.5f, 0.5f},
    // Drawing stays relative to (-10, -10): play-area pixel 0 is drawing x 10.
    {"viewport left of the clip",
     {-10, -10, 470, 350},
     {0, 0, 480, 360},
     -0.5f,
     10.5f,
     480.5f,
     360.5f,
     10.5f},
    {"clip inside the viewport",
     {100, 50, 300, 200},
     {150, 80, 480, 360},
     -0.5f,
     50.5f,
     200.5f,
     150.5f,
     30.5f},
    {"clip cuts the far edges", {100, 50, 300, 200}, {0, 0, 200, 100}, 0.0f, 0, 100, 50, 0},
    {"calibrated offset", {0, 0, 480, 360}, {0, 0, 480, 360}, 0.2f, -0.2f, 479.8f, 359.8f, -0.2f},
};

TEST(ViewportMathTest, OrthoBoundsTable) {
    const TRect display(0, 0, 480, 360);
    for (const OrthoCase& c : kOrthos) {
        const TOrthoBounds b = Compute2dOrtho(c.viewport, display, c.clip, c.offset);
        EXPECT_TRUE(b.visible) << c.what;
        EXPECT_FLOAT_EQ(c.left, b.left) << c.what;
        EXPECT_FLOAT_EQ(c.right, b.right) << c.what;
        EXPECT_FLOAT_EQ(c.bottom, b.bottom) << c.what;
        EXPECT_FLOAT_EQ(c.top, b.top) << c.what;
    }
}

TEST(ViewportMathTest, OrthoOfAnInvisibleViewportIsNotSet) {
    const TOrthoBounds b = Compute2dOrtho(TRect(500, 0, 600, 100), TRect(0, 0, 480, 360),
                                          TRect(0, 0, 480, 360), -0.5f);
    EXPECT_FALSE(b.visible);
}

TEST(ViewportMathTest, PatchLeavesZUnchanged) {
    TMatrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = 10.0f * r + c + 1;
    PatchZPassThrough(m);
    EXPECT_EQ(1.0f, m.m[2][2]);
    EXPECT_EQ(0.0f, m.m[2][3]);
    EXPECT_EQ(0.0f, m.m[3][2]);
    EXPECT_EQ(1.0f, m.m[3][3]);
    EXPECT_EQ(1.0f, m.m[0][0]);
    EXPECT_EQ(32.0f, m.m[3][1]);
    EXPECT_EQ(22.0f, m.m[2][1]);
}

TEST(ViewportMathTest, PerspectiveOfTheWholeDisplay) {
    const TRect d(0, 0, 480, 360);
    const TPerspectiveTerms t = ComputePerspective(d, d, d, 0.785398f, 0.0f);
    EXPECT_FLOAT_EQ(0.785398f, t.fov);
    EXPECT_FLOAT_EQ(0.75f, t.aspect);
    EXPECT_EQ(0.0f, t.offset.x);
    EXPECT_EQ(0.0f, t.offset.y);
}

TEST(ViewportMathTest, PerspectiveOfAClippedViewport) {
    const TRect d(0, 0, 480, 360);
    const TPerspectiveTerms t = ComputePerspective(d, d, TRect(0, 0, 480, 180), 0.785398f, 0.0f);
    // Half the height visible: tan(fov'/2) = tan(fov/2) / 2.
    EXPECT_NEAR(2.0 * std::atan(0.41421356 * 0.5), t.fov, 1e-5);
    EXPECT_FLOAT_EQ(0.375f, t.aspect);
    EXPECT_FLOAT_EQ(0.0f, t.offset.x);
    EXPECT_FLOAT_EQ(-0.5f, t.offset.y);
    // A given aspect is kept.
    EXPECT_FLOAT_EQ(1.25f, ComputePerspective(d, d, d, 1.0f, 1.25f).aspect);
}

}  // namespace
