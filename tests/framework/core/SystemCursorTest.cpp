#include "framework/core/SystemCursor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {
uint32_t ReadBig32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The RGB pixels of the built-in image (filter 0 rows only), or empty.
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
    std::vector<unsigned char> raw(32 * (1 + 32 * 3));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        rawSize != raw.size()) {
        return {};
    }
    std::vector<unsigned char> pixels;
    for (int row = 0; row < 32; ++row) {
        const unsigned char* line = raw.data() + row * (1 + 32 * 3);
        if (line[0] != 0) return {};
        pixels.insert(pixels.end(), line + 1, line + 1 + 32 * 3);
    }
    return pixels;
}
}  // namespace

// RGB without alpha: the cursor's texture then takes the back buffer's own
// format, in which the display's colour key (opaque magenta) is matched.
TEST(SystemCursorTest, IsA32By32RgbPng) {
    ASSERT_GT(kSystemCursorPngSize, 33);
    EXPECT_EQ(0, memcmp(kSystemCursorPng, "\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(0, memcmp(kSystemCursorPng + 12, "IHDR", 4));
    EXPECT_EQ(32u, ReadBig32(kSystemCursorPng + 16));   // width
    EXPECT_EQ(32u, ReadBig32(kSystemCursorPng + 20));   // height
    EXPECT_EQ(8, kSystemCursorPng[24]);                 // bit depth
    EXPECT_EQ(2, kSystemCursorPng[25]);                 // RGB
    EXPECT_STREQ("__systemcursor__.png", kSystemCursorName);
}

TEST(SystemCursorTest, ArrowTipSitsAtTheDefaultHotSpot) {
    std::vector<unsigned char> pixels = DecodeCursor();
    ASSERT_EQ(32u * 32u * 3u, pixels.size());
    auto rgb = [&](int x, int y) {
        const unsigned char* p = pixels.data() + (y * 32 + x) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const uint32_t key = 0xFF00FF;  // the software cursor's colour key
    // The tip at (2, 2) is black; nothing above or left of it shows.
    EXPECT_EQ(0u, rgb(2, 2));
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(key, rgb(i, 0));
        EXPECT_EQ(key, rgb(i, 1));
        EXPECT_EQ(key, rgb(0, i));
        EXPECT_EQ(key, rgb(1, i));
    }
    // A white body below the tip, outlined in black, and the far corner the key.
    EXPECT_EQ(0xFFFFFFu, rgb(3, 8));
    EXPECT_EQ(0u, rgb(2, 8));
    EXPECT_EQ(key, rgb(31, 31));
    // Every pixel is outline, body or key: nothing in between would be keyed.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = rgb(x, y);
            EXPECT_TRUE(c == 0 || c == 0xFFFFFF || c == key) << x << "," << y;
        }
}
