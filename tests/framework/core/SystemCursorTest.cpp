#include "framework/core/SystemCursor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {
uint32_t ReadBig32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The RGBA pixels of the built-in image (filter 0 rows only), or empty.
std::vector<unsigned char> DecodeCursor() {
    const unsigned char* png = kSystemCursorPng;
    const size_t size = static_cast<size_t>(kSystemCursorPngSize);
    std::vector<unsigned char> compressed;
    size_t at = 8;
    while (at + 12 <= size) {
        uint32_t length = ReadBig32(png + at);
        const unsigned char* type = png + at + 4;
        if (at + 12 + length > size) return {};
        uint32_t crc = static_cast<uint32_t>(crc32(0, type, length + 4));
        if (crc != ReadBig32(png + at + 8 + length)) return {};
        if (memcmp(type, "IDAT", 4) == 0) compressed.insert(compressed.end(), type + 4, type + 4 + length);
        at += 12 + length;
    }
    std::vector<unsigned char> raw(32 * (1 + 32 * 4));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        rawSize != raw.size()) {
        return {};
    }
    std::vector<unsigned char> pixels;
    for (int row = 0; row < 32; ++row) {
        const unsigned char* line = raw.data() + row * (1 + 32 * 4);
        if (line[0] != 0) return {};
        pixels.insert(pixels.end(), line + 1, line + 1 + 32 * 4);
    }
    return pixels;
}
}  // namespace

TEST(SystemCursorTest, IsA32By32RgbaPng) {
    ASSERT_GT(kSystemCursorPngSize, 33);
    EXPECT_EQ(0, memcmp(kSystemCursorPng, "\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(0, memcmp(kSystemCursorPng + 12, "IHDR", 4));
    EXPECT_EQ(32u, ReadBig32(kSystemCursorPng + 16));   // width
    EXPECT_EQ(32u, ReadBig32(kSystemCursorPng + 20));   // height
    EXPECT_EQ(8, kSystemCursorPng[24]);                 // bit depth
    EXPECT_EQ(6, kSystemCursorPng[25]);                 // RGBA
    EXPECT_STREQ("__systemcursor__.png", kSystemCursorName);
}

TEST(SystemCursorTest, ArrowTipSitsAtTheDefaultHotSpot) {
    std::vector<unsigned char> pixels = DecodeCursor();
    ASSERT_EQ(32u * 32u * 4u, pixels.size());
    auto pixel = [&](int x, int y) { return pixels.data() + (y * 32 + x) * 4; };
    auto alpha = [&](int x, int y) { return pixel(x, y)[3]; };
    // The tip at (2, 2) is opaque black; nothing above or left of it shows.
    EXPECT_EQ(255, alpha(2, 2));
    EXPECT_EQ(0, pixel(2, 2)[0]);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(0, alpha(i, 0));
        EXPECT_EQ(0, alpha(i, 1));
        EXPECT_EQ(0, alpha(0, i));
        EXPECT_EQ(0, alpha(1, i));
    }
    // A white body below the tip, outlined in black, and the far corner clear.
    EXPECT_EQ(255, alpha(3, 8));
    EXPECT_EQ(255, pixel(3, 8)[0]);
    EXPECT_EQ(255, pixel(3, 8)[1]);
    EXPECT_EQ(255, pixel(3, 8)[2]);
    EXPECT_EQ(0, pixel(2, 8)[0]);
    EXPECT_EQ(0, alpha(31, 31));
}
