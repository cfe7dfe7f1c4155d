#include "framework/graphics/FillWord.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Format {
    uint32_t r, g, b, a;
};
const Format kX8R8G8B8 = {0xFF0000, 0xFF00, 0xFF, 0};
const Format kA8R8G8B8 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const Format kR5G6B5 = {0xF800, 0x07E0, 0x001F, 0};
const Format kA4R4G4B4 = {0x0F00, 0x00F0, 0x000F, 0xF000};

struct FillCase {
    const char* what;
    Format format;
    TVec4 colour;
    uint32_t word;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// (value x mask, truncated) AND mask, summed; worked out by hand.
const FillCase kFills[] = {
    {"x8r8g8b8 orange", kX8R8G8B8, TVec4(1, 0.5f, 0, 1), 0x00FF7F00},
    {"a8r8g8b8 opaque white (alpha over the int range)", kA8R8G8B8, TVec4(1, 1, 1, 1), 0xFFFFFFFF},
    {"a8r8g8b8 halves", kA8R8G8B8, TVec4(0.5f, 0.5f, 0.5f, 0.5f), 0x7F7F7F7F},
    {"r5g6b5 white", kR5G6B5, TVec4(1, 1, 1, 1), 0xFFFF},
    {"r5g6b5 halves", kR5G6B5, TVec4(0.5f, 0.5f, 0.5f, 0), 0x7BEF},
    {"a4r4g4b4 red, half alpha", kA4R4G4B4, TVec4(1, 0, 0, 0.5f), 0x7F00},
    {"negative and NaN give 0, above 1 is cut by the mask", kX8R8G8B8, TVec4(-1, kNaN, 2, 0), 0xFE},
    {"huge alpha gives the mask", kA8R8G8B8, TVec4(0, 0, 0, 1e30f), 0xFF000000},
    {"transparent black", kA8R8G8B8, TVec4(0, 0, 0, 0), 0},
};

TEST(FillWordTest, Table) {
    for (const FillCase& c : kFills)
        EXPECT_EQ(c.word, ComputeFillWord(c.colour, c.format.r, c.format.g, c.format.b, c.format.a))
            << c.what;
}

TEST(FillWordTest, ScaledRectTruncatesTowardZero) {
    EXPECT_EQ(TRect(15, 30, 45, 60), ScaleFillRect(TRect(10, 20, 30, 40), 1.5f));
    EXPECT_EQ(TRect(12, 25, 37, 50), ScaleFillRect(TRect(10, 20, 30, 40), 1.25f));
    EXPECT_EQ(TRect(-4, 0, 1, 1), ScaleFillRect(TRect(-3, 0, 1, 1), 1.5f));
}

}  // namespace
