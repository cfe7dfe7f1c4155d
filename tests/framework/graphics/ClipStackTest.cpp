#include "framework/graphics/TClipStack.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipStackTest, BottomEntryIsNeverPopped) {
    TClipStack s;
    TRect apply(9, 9, 9, 9);
    EXPECT_EQ(TRect(0, 0, 0, 0), s.GetTop());
    EXPECT_FALSE(s.Pop(&apply));
    EXPECT_EQ(TRect(0, 0, 480, 360), s.Push(TRect(0, 0, 480, 360)));
    EXPECT_FALSE(s.Pop(&apply));
    EXPECT_EQ(TRect(9, 9, 9, 9), apply);
    EXPECT_EQ(1u, s.GetSize());
    s.Push(TRect(10, 10, 20, 20));
    s.Push(TRect(12, 12, 18, 18));
    EXPECT_TRUE(s.Pop(&apply));
    EXPECT_EQ(TRect(10, 10, 20, 20), apply);
    EXPECT_TRUE(s.Pop(&apply));
    EXPECT_EQ(TRect(0, 0, 480, 360), apply);
    EXPECT_FALSE(s.Pop(&apply));
    EXPECT_EQ(TRect(0, 0, 480, 360), s.GetTop());
}

TEST(ClipStackTest, SetReplacesTheTopOrStartsTheStack) {
    TClipStack s;
    EXPECT_EQ(TRect(1, 2, 3, 4), s.Set(TRect(1, 2, 3, 4)));
    EXPECT_EQ(1u, s.GetSize());
    s.Push(TRect(5, 5, 6, 6));
    EXPECT_EQ(TRect(7, 7, 8, 8), s.Set(TRect(7, 7, 8, 8)));
    EXPECT_EQ(2u, s.GetSize());
    TRect apply;
    EXPECT_TRUE(s.Pop(&apply));
    EXPECT_EQ(TRect(1, 2, 3, 4), apply);
}

}  // namespace
