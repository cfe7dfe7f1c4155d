// The channel-mask rules that the texture loader, the display's textures and
// its screen reads share: values into and out of the masks of the formats
// the display meets, and what a narrow mask keeps of a byte.
#include "platform/d3dx/ChannelMasks.h"

#include <gtest/gtest.h>

namespace {

using channelmask::BitCount;
using channelmask::LowestBit;
using channelmask::PackChannel;
using channelmask::PixelBytes;
using channelmask::UnpackChannel;

TEST(ChannelMasksTest, ValuesGoIntoAndComeOutOfEachFormatsMasks) {
    struct Case {
        const char* format;
        uint32_t mask;
        int bits, lowest;
        uint32_t value8, packed, unpacked;
    } cases[] = {
        {"R5G6B5 red", 0xF800, 5, 11, 0xFF, 0xF800, 0xF8},
        {"R5G6B5 green", 0x07E0, 6, 5, 0x84, 0x0420, 0x84},
        {"R5G6B5 blue", 0x001F, 5, 0, 0x0F, 0x0001, 0x08},
        {"X1R5G5B5 green", 0x03E0, 5, 5, 0x80, 0x0200, 0x80},
        {"A4R4G4B4 alpha", 0xF000, 4, 12, 0xAB, 0xA000, 0xA0},
        {"A8R8G8B8 alpha", 0xFF000000u, 8, 24, 0x12, 0x12000000u, 0x12},
        {"A8R8G8B8 red", 0x00FF0000, 8, 16, 0x7F, 0x007F0000, 0x7F},
        // Wider than a byte: the value takes the top bits, back unchanged.
        {"A2R10G10B10 green", 0x000FFC00, 10, 10, 0xC3, 0x000C3000, 0xC3},
        // No such channel: nothing in, nothing out.
        {"X8R8G8B8 alpha", 0, 0, 0, 0xFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.bits, BitCount(c.mask));
        EXPECT_EQ(c.lowest, LowestBit(c.mask));
        EXPECT_EQ(c.packed, PackChannel(c.value8, c.mask));
        EXPECT_EQ(c.unpacked, UnpackChannel(c.packed, c.mask));
        // Other channels' bits of the pixel are not read.
        EXPECT_EQ(c.unpacked, UnpackChannel(c.packed | ~c.mask, c.mask));
    }
}

TEST(ChannelMasksTest, AByteThroughANarrowMaskKeepsItsTopBits) {
    for (uint32_t mask : {0x001Fu, 0x07E0u, 0xF000u, 0x00FF0000u}) {
        const int drop = 8 - BitCount(mask);
        for (uint32_t value = 0; value < 256; ++value) {
            ASSERT_EQ((value >> drop) << drop, UnpackChannel(PackChannel(value, mask), mask))
                << std::hex << "mask " << mask << " value " << value;
        }
    }
}

TEST(ChannelMasksTest, PixelsTakeTheBytesOfTheirDepth) {
    const struct {
        uint32_t bits;
        int bytes;
    } cases[] = {{15, 2}, {16, 2}, {24, 3}, {32, 4}, {8, 0}, {4, 0}, {0, 0}, {48, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.bytes, PixelBytes(c.bits)) << c.bits;
}

}  // namespace
