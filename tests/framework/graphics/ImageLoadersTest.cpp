// The PNG and JPEG loaders over memory files and disk files made by the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "framework/core/files/FileSystem.h"
#include "framework/graphics/ImageLoaders.h"
#include "tests/framework/core/ScratchFiles.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/fuzz/crafted/CraftedImages.h"
#include "tests/support/PeakMemory.h"

using imagefix::Bytes;

namespace {

struct Decoded {
    bool ok = false;
    void* pixels = nullptr;
    int width = -1, height = -1, side = -1, alpha = -1;
    ~Decoded() { FreeImageBuffer(pixels); }
    const uint8_t* At(int x, int y) const {
        return static_cast<const uint8_t*>(pixels) + (static_cast<size_t>(y) * side + x) * 4;
    }
    uint32_t Word(int x, int y) const {
        const uint8_t* p = At(x, y);
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    // Every byte outside the top-left width x height image is 0.
    bool PaddingIsZero() const {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if ((x >= width || y >= height) && Word(x, y) != 0) return false;
        return true;
    }
};

void Png(const char* name, Decoded& d) {
    d.ok = LoadPngImage(name, &d.pixels, &d.width, &d.height, &d.side, &d.alpha);
}
void Jpeg(const char* name, Decoded& d) {
    d.ok = LoadJpegImage(name, &d.pixels, &d.width, &d.height, &d.side);
}

class ImageLoadersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFileSystem(); }
    void TearDown() override { ResetFileSystem(); }
    imagefix::MemoryFiles files;
};

TEST_F(ImageLoadersTest, SidesAreTheNextPowerOfTwoOfTheLargerDimension) {
    struct Case {
        uint32_t w, h;
        int side;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 3, 4}, {300, 200, 512}, {100, 20, 128},
                 {4096, 1, 4096}, {4097, 1, 0}, {1, 4097, 0}, {0, 5, 0}, {0xFFFFFFFFu, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.side, ImageSideFor(c.w, c.h)) << c.w << "x" << c.h;
    EXPECT_EQ(nullptr, AllocImageBuffer(0));
    EXPECT_EQ(nullptr, AllocImageBuffer(kMaxImageSide * 2));
}

TEST_F(ImageLoadersTest, PngSizesAndPixelLayout) {
    struct Case {
        uint32_t w, h;
        int side;
    } cases[] = {{1, 1, 1}, {300, 200, 512}, {100, 20, 128}, {5, 9, 16}};
    for (const Case& c : cases) {
        std::string name = "img" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        files.Add(name, imagefix::MakeRgbaPng(c.w, c.h, [](uint32_t x, uint32_t y) {
                      return 0x80000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x33;
                  }));
        Decoded d;
        Png(name.c_str(), d);
        ASSERT_TRUE(d.ok) << name;
        EXPECT_EQ(static_cast<int>(c.w), d.width);
        EXPECT_EQ(static_cast<int>(c.h), d.height);
        EXPECT_EQ(c.side, d.side);
        EXPECT_EQ(1, d.alpha);
        // Bytes blue, green, red, alpha.
        const uint8_t* last = d.At(c.w - 1, c.h - 1);
        EXPECT_EQ(0x33, last[0]);
        EXPECT_EQ((c.h - 1) & 0xFF, last[1]);
        EXPECT_EQ((c.w - 1) & 0xFF, last[2]);
        EXPECT_EQ(0x80, last[3]);
        EXPECT_TRUE(d.PaddingIsZero()) << name;
    }
}

TEST_F(ImageLoadersTest, PngAlphaIsDecidedByColourTypeAndPaletteTransparency) {
    imagefix::PngSpec palette;
    palette.width = 2;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    palette.paletteAlpha = {0};  // entry 0 transparent
    palette.rows = {{0, 1}};
    files.Add("pal_trns.png", imagefix::MakePng(palette));
    imagefix::PngSpec opaquePalette = palette;
    opaquePalette.paletteAlpha.clear();
    files.Add("pal.png", imagefix::MakePng(opaquePalette));
    imagefix::PngSpec rgbKey;
    rgbKey.width = 2;
    rgbKey.colourType = PNG_COLOR_TYPE_RGB;
    rgbKey.rows = {{10, 20, 30, 1, 2, 3}};
    rgbKey.greyOrRgbKey = true;
    rgbKey.key.red = 10;
    rgbKey.key.green = 20;
    rgbKey.key.blue = 30;
    files.Add("rgb_trns.png", imagefix::MakePng(rgbKey));

    struct Case {
        const char* name;
        int alpha;
        uint32_t first, second;
    } cases[] = {
        {"pal_trns.png", 1, 0x00FF0000u, 0xFF0000FFu},
        {"pal.png", 0, 0xFFFF0000u, 0xFF0000FFu},
        // The transparency chunk still makes the keyed colour transparent.
        {"rgb_trns.png", 0, 0x000A141Eu, 0xFF010203u},
    };
    for (const Case& c : cases) {
        Decoded d;
        Png(c.name, d);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(c.alpha, d.alpha) << c.name;
        EXPECT_EQ(c.first, d.Word(0, 0)) << c.name;
        EXPECT_EQ(c.second, d.Word(1, 0)) << c.name;
    }
}

TEST_F(ImageLoadersTest, GreyAndLowDepthPngsBecomeOpaqueBgra) {
    imagefix::PngSpec grey16;
    grey16.width = 2;
    grey16.colourType = PNG_COLOR_TYPE_GRAY;
    grey16.depth = 16;
    grey16.rows = {{0xAB, 0xCD, 0x12, 0x34}};
    files.Add("grey16.png", imagefix::MakePng(grey16));
    imagefix::PngSpec grey1;
    grey1.width = 3;
    grey1.colourType = PNG_COLOR_TYPE_GRAY;
    grey1.depth = 1;
    grey1.rows = {{0xA0}};  // 1, 0, 1
    files.Add("grey1.png", imagefix::MakePng(grey1));
    imagefix::PngSpec greyAlpha;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{0x40, 0x90}};
    files.Add("greyalpha.png", imagefix::MakePng(greyAlpha));

    Decoded a;
    Png("grey16.png", a);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(0, a.alpha);
    EXPECT_EQ(0xFFABABABu, a.Word(0, 0));
    EXPECT_EQ(0xFF121212u, a.Word(1, 0));
    Decoded b;
    Png("grey1.png", b);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(0xFFFFFFFFu, b.Word(0, 0));
    EXPECT_EQ(0xFF000000u, b.Word(1, 0));
    EXPECT_EQ(0xFFFFFFFFu, b.Word(2, 0));
    Decoded c;
    Png("greyalpha.png", c);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(1, c.alpha);
    EXPECT_EQ(0x90404040u, c.Word(0, 0));
}

TEST_F(ImageLoadersTest, PngGammaChunkIsApplied) {
    imagefix::PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    spec.rows = {{128, 128, 128}};
    spec.gamma = 1.0;  // linear file, shown on a 2.2 screen: mid-grey brightens
    files.Add("gamma.png", imagefix::MakePng(spec));
    spec.gamma = 0;
    files.Add("nogamma.png", imagefix::MakePng(spec));
    Decoded g, n;
    Png("gamma.png", g);
    Png("nogamma.png", n);
    ASSERT_TRUE(g.ok && n.ok);
    EXPECT_EQ(128, n.At(0, 0)[0]);
    EXPECT_GT(g.At(0, 0)[0], 170);
}

TEST_F(ImageLoadersTest, BadPngsFailWithOutputsUntouched) {
    Bytes good = imagefix::MakeRgbaPng(40, 30, [](uint32_t x, uint32_t) { return x * 0x10101; });
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes corruptData = good;
    for (size_t i = 60; i < corruptData.size() - 20; i += 7) corruptData[i] ^= 0x5A;
    // Headers claiming sides beyond the limit, or beyond any allocation.
    auto withSize = [&](uint32_t w, uint32_t h) {
        imagefix::PngSpec spec;
        spec.width = 1;
        spec.height = 1;
        spec.rows = {{1, 2, 3, 4}};
        Bytes b = imagefix::MakePng(spec);
        // IHDR data starts at byte 16; patch width and height and the CRC.
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
            b[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
        uint32_t crc = static_cast<uint32_t>(crc32(0, b.data() + 12, 17));
        for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        return b;
    };
    files.Add("trunc.png", truncated);
    files.Add("sig.png", badSignature);
    files.Add("corrupt.png", corruptData);
    files.Add("wide.png", withSize(4097, 2));
    files.Add("huge.png", withSize(0x7FFFFFFF, 0x7FFFFFFF));
    files.Add("empty.png", Bytes());
    const char* names[] = {"trunc.png", "sig.png", "corrupt.png", "wide.png",
                           "huge.png",  "empty.png", "missing.png"};
    for (const char* name : names) {
        Decoded d;
        Png(name, d);
        EXPECT_FALSE(d.ok) << name;
        EXPECT_EQ(nullptr, d.pixels) << name;
        EXPECT_EQ(-1, d.width) << name;
        EXPECT_EQ(-1, d.side) << name;
    }
    Decoded d;
    EXPECT_FALSE(LoadPngImage(nullptr, &d.pixels, &d.width, &d.height, &d.side, &d.alpha));
    // The decoder is usable again after each failure.
    files.Add("good.png", good);
    Png("good.png", d);
    EXPECT_TRUE(d.ok);
}

// A failed decode closes its file: on Windows an open file cannot be removed.
TEST_F(ImageLoadersTest, FailedDecodesCloseTheirDiskFiles) {
    Bytes good = imagefix::MakeRgbaPng(64, 64, [](uint32_t x, uint32_t y) { return x ^ y; });
    Bytes jpeg = imagefix::MakeJpeg(64, 64, 3, 90, [](uint32_t x, uint32_t, int) { return x; });
    struct Case {
        std::string file;
        Bytes data;
        bool png;
    } cases[] = {
        {scratch::UniqueName("trunc") + ".png", Bytes(good.begin(), good.begin() + 100), true},
        {scratch::UniqueName("bad") + ".jpg", Bytes(jpeg.begin(), jpeg.begin() + 20), false},
    };
    for (const Case& c : cases) {
        FILE* f = std::fopen(c.file.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(c.data.data(), 1, c.data.size(), f);
        std::fclose(f);
        Decoded d;
        std::string name = "::" + c.file;
        if (c.png)
            Png(name.c_str(), d);
        else
            Jpeg(name.c_str(), d);
        EXPECT_FALSE(d.ok) << c.file;
        EXPECT_EQ(0, std::remove(c.file.c_str())) << c.file << " still open";
    }
}

TEST_F(ImageLoadersTest, JpegSizesAndChannels) {
    files.Add("rgb.jpg", imagefix::MakeJpeg(300, 200, 3, 100, [](uint32_t, uint32_t, int k) {
                  return k == 0 ? 200 : k == 1 ? 100 : 50;
              }));
    files.Add("grey.jpg", imagefix::MakeJpeg(16, 16, 1, 100, [](uint32_t, uint32_t, int) {
                  return 77;
              }));
    Decoded d;
    Jpeg("rgb.jpg", d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(300, d.width);
    EXPECT_EQ(200, d.height);
    EXPECT_EQ(512, d.side);
    const uint8_t* p = d.At(150, 100);
    EXPECT_NEAR(50, p[0], 3);
    EXPECT_NEAR(100, p[1], 3);
    EXPECT_NEAR(200, p[2], 3);
    EXPECT_EQ(255, p[3]);
    EXPECT_EQ(255, d.At(299, 199)[3]);
    EXPECT_TRUE(d.PaddingIsZero());
    Decoded g;
    Jpeg("grey.jpg", g);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(16, g.side);
    const uint8_t* q = g.At(7, 7);
    EXPECT_EQ(q[0], q[1]);
    EXPECT_EQ(q[1], q[2]);
    EXPECT_NEAR(77, q[0], 2);
    EXPECT_EQ(255, q[3]);
}

TEST_F(ImageLoadersTest, TruncatedJpegStillLoadsButEmptyAndCorruptOnesFail) {
    Bytes full = imagefix::MakeJpeg(64, 64, 3, 90, [](uint32_t x, uint32_t y, int k) {
        return (x * 3 + y * 5 + k * 40) & 0xFF;
    });
    files.Add("short.jpg", Bytes(full.begin(), full.begin() + full.size() * 2 / 3));
    files.Add("empty.jpg", Bytes());
    Bytes corrupt = full;
    corrupt[0] = 0x12;  // no start-of-image marker
    files.Add("corrupt.jpg", corrupt);
    Bytes wide = full;
    // The start-of-frame header holds height then width after 0xFFC0 and
    // its length and precision: claim 5000 x 64.
    for (size_t i = 0; i + 9 < wide.size(); ++i) {
        if (wide[i] == 0xFF && wide[i + 1] == 0xC0) {
            wide[i + 7] = 5000 >> 8;
            wide[i + 8] = 5000 & 0xFF;
            break;
        }
    }
    files.Add("wide.jpg", wide);

    Decoded s;
    Jpeg("short.jpg", s);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(64, s.width);
    EXPECT_EQ(64, s.side);
    const char* bad[] = {"empty.jpg", "corrupt.jpg", "wide.jpg", "missing.jpg"};
    for (const char* name : bad) {
        Decoded d;
        Jpeg(name, d);
        EXPECT_FALSE(d.ok) << name;
        EXPECT_EQ(nullptr, d.pixels) << name;
        EXPECT_EQ(-1, d.side) << name;
    }
}

// Progressive pictures, grey and colour, decode to the very pixels of the
// baseline picture of the same coefficients.
TEST_F(ImageLoadersTest, ProgressiveJpegsMatchTheirBaselineTwins) {
    auto sample = [](uint32_t x, uint32_t y, int k) { return (x * 7 + y * 3 + k * 60) & 0xFF; };
    for (const int components : {1, 3}) {
        SCOPED_TRACE(components);
        files.Add("base.jpg", imagefix::MakeJpeg(40, 24, components, 85, sample, false));
        files.Add("prog.jpg", imagefix::MakeJpeg(40, 24, components, 85, sample, true));
        Decoded base, prog;
        Jpeg("base.jpg", base);
        Jpeg("prog.jpg", prog);
        ASSERT_TRUE(base.ok);
        ASSERT_TRUE(prog.ok);
        EXPECT_EQ(40, prog.width);
        EXPECT_EQ(24, prog.height);
        EXPECT_EQ(0, std::memcmp(base.pixels, prog.pixels, size_t(base.side) * base.side * 4));
    }
}

// Every scan makes the decoder walk the whole picture: a picture of more
// scans than any encoder writes is refused; within the bound, one of
// empty scans loads (all zero coefficients: mid grey).
TEST_F(ImageLoadersTest, ProgressiveJpegOfTooManyScansIsRefused) {
    struct Case {
        uint32_t side, scans;
        bool loads;
    } cases[] = {{64, 2, true}, {64, 500, true}, {64, 501, false}, {2048, 100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.scans));
        const std::string bytes = crafted::ProgressiveJpegOfEmptyScans(c.side, c.scans);
        files.Add("scans.jpg", Bytes(bytes.begin(), bytes.end()));
        Decoded d;
        Jpeg("scans.jpg", d);
        EXPECT_EQ(c.loads, d.ok);
        if (!d.ok) continue;
        EXPECT_EQ(int(c.side), d.width);
        EXPECT_EQ(0xFF808080u, d.Word(c.side - 1, c.side - 1));
    }
}

// Compressed text chunks that inflate to far more than the file are
// skipped unread: the picture loads, and memory stays near the file.
TEST_F(ImageLoadersTest, PngTextChunksAreSkippedUnread) {
    const crafted::TextChunk kinds[] = {crafted::kCompressedText, crafted::kInternationalText};
    for (const crafted::TextChunk kind : kinds) {
        SCOPED_TRACE(kind == crafted::kCompressedText ? "zTXt" : "iTXt");
        const std::string bytes = crafted::PngWithTextBombs(kind, 133, 7900000);
        files.Add("text.png", Bytes(bytes.begin(), bytes.end()));
        const uint64_t before = PeakMemoryBytes();
        Decoded d;
        Png("text.png", d);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(1, d.width);
        EXPECT_EQ(0x80402010u, d.Word(0, 0));
        EXPECT_LT(PeakMemoryBytes() - before, 256ull << 20);
    }
}

}  // namespace
