#include "framework/core/TEvent.h"

#include <gtest/gtest.h>

TEST(TEventTest, MakeEventWidensPositionsFromSixteenBits) {
    struct Case {
        int32_t x, y;
        int32_t expectX, expectY;
    } cases[] = {
        {10, 20, 10, 20},
        {-1, -5, -1, -5},
        {0xFFFF, 0x8000, -1, -32768},    // low 16 bits, sign-extended
        {0x12345, 0x7FFF, 0x2345, 32767},
        {70000, -70000, 4464, -4464},         // 0x11170 and 0x...EE90
    };
    for (const Case& c : cases) {
        TEvent event;
        MakeEvent(event, kEventMouseMove, c.x, c.y, 7, 3);
        EXPECT_EQ(kEventMouseMove, event.type);
        EXPECT_EQ(c.expectX, event.x) << c.x;
        EXPECT_EQ(c.expectY, event.y) << c.y;
        EXPECT_EQ(7, event.param);  // param and extra are not cut
        EXPECT_EQ(3, event.extra);
    }
}

TEST(TEventTest, ModifierBitsTakeOnlyShiftAndControl) {
    // MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4, MK_CONTROL 8, MK_MBUTTON 0x10.
    EXPECT_EQ(0, GetModifierBits(0));
    EXPECT_EQ(0, GetModifierBits(0x1 | 0x2 | 0x10 | 0x20 | 0x40));
    EXPECT_EQ(kModShift, GetModifierBits(0x4));
    EXPECT_EQ(kModControl, GetModifierBits(0x8));
    EXPECT_EQ(kModShift | kModControl, GetModifierBits(0xFFFF));
}
