// Cursor rectangles within bounds: scaled and unscaled, each side cut, and
// the source cut by the excess times k.
#include <gtest/gtest.h>

#include "framework/graphics/MouseRects.h"

namespace {

struct Case {
    const char* what;
    TPoint pos;
    TRect bounds;
    bool srcScaled, posScaled;
    float scale;
    bool visible;
    TRect src, dst;
};

TEST(MouseRects, Table) {
    const TRect b(0, 0, 480, 360);
    const Case cases[] = {
        {"inside, unscaled", {100, 50}, b, true, true, 1.0f, true, {0, 0, 32, 32}, {98, 48, 130, 80}},
        {"bounds offset", {100, 50}, TRect(10, 20, 490, 380), false, true, 1.0f, true,
         {0, 0, 32, 32}, {108, 68, 140, 100}},
        {"scaled save", {100, 50}, b, true, true, 2.0f, true, {0, 0, 64, 64}, {198, 98, 262, 162}},
        {"scaled draw", {100, 50}, b, false, true, 2.0f, true, {0, 0, 32, 32}, {198, 98, 262, 162}},
        {"unscaled position", {100, 50}, b, false, false, 2.0f, true, {0, 0, 32, 32},
         {98, 48, 130, 80}},
        {"left cut", {-10, 50}, b, false, false, 1.0f, true, {12, 0, 32, 32}, {0, 48, 20, 80}},
        {"top cut", {10, -20}, b, false, false, 1.0f, true, {0, 22, 32, 32}, {8, 0, 40, 10}},
        {"right cut", {470, 50}, b, false, true, 1.0f, true, {0, 0, 12, 32}, {468, 48, 480, 80}},
        {"bottom cut", {10, 350}, b, false, true, 1.0f, true, {0, 0, 32, 12}, {8, 348, 40, 360}},
        // Drawing scaled by 2: the image's part cut is half the screen excess.
        {"k = 1/s", {235, 50}, b, false, true, 2.0f, true, {0, 0, 6, 32}, {468, 98, 480, 162}},
        // Saving at display scale cuts source and destination alike.
        {"k = 1 scaled", {235, 50}, b, true, true, 2.0f, true, {0, 0, 12, 64}, {468, 98, 480, 162}},
        // scaled() truncates toward zero: -10 x 1 + 0.5 gives -9.
        {"negative scaled", {-10, 50}, b, false, true, 1.0f, true, {11, 0, 32, 32}, {0, 48, 21, 80}},
        {"left of bounds", {-40, 50}, b, false, false, 1.0f, false, {}, {}},
        {"just touching left", {-30, 50}, b, false, false, 1.0f, false, {}, {}},
        {"beyond right", {483, 50}, b, false, true, 1.0f, false, {}, {}},
        {"beyond bottom", {50, 363}, b, false, true, 1.0f, false, {}, {}},
    };
    for (const Case& c : cases) {
        TMouseRectInput in = {TPoint(-2, -2), 32, 32, c.scale};
        TRect src(-1, -1, -1, -1), dst(-1, -1, -1, -1);
        ASSERT_EQ(c.visible, ComputeMouseRects(in, c.pos, c.bounds, c.srcScaled, c.posScaled, &src,
                                               &dst))
            << c.what;
        if (!c.visible) continue;
        EXPECT_EQ(c.src.left, src.left) << c.what;
        EXPECT_EQ(c.src.top, src.top) << c.what;
        EXPECT_EQ(c.src.right, src.right) << c.what;
        EXPECT_EQ(c.src.bottom, src.bottom) << c.what;
        EXPECT_EQ(c.dst.left, dst.left) << c.what;
        EXPECT_EQ(c.dst.top, dst.top) << c.what;
        EXPECT_EQ(c.dst.right, dst.right) << c.what;
        EXPECT_EQ(c.dst.bottom, dst.bottom) << c.what;
    }
}

}  // namespace
