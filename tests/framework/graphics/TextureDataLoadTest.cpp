// TTextureData::Load over a recording texture data: option words, extension
// fallbacks, masks, surface sizes, offsets and stored names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureData.h"
#include "tests/framework/graphics/ImageFixtures.h"

using imagefix::Bytes;

namespace {

// Stands in for a device-backed texture data: the switches are set before Load, the overrides log
// what Load asks for in call order, and pixels keeps a copy of the image handed over. Lock fails,
// so the tests read pixels through At and not from a surface.
class RecordingData : public TTextureData {
public:
    bool squareOnly = false;
    bool createResult = true;
    bool deferred = false;  // CreateSurface succeeds without a surface
    std::vector<std::string> calls;
    std::vector<uint32_t> pixels;  // the last SetPixels buffer

    void ReleaseSurface() override { calls.push_back("release"); }
    void Restore() override {}
    // Takes the buffer as w * h packed 32-bit words and copies it, so a test can look at the
    // pixels after Load has returned without relying on the caller's memory.
    bool SetPixels(uint32_t w, uint32_t h, const void* p) override {
        calls.push_back("set " + std::to_string(w) + "x" + std::to_string(h));
        const uint32_t* words = static_cast<const uint32_t*>(p);
        pixels.assign(words, words + static_cast<size_t>(w) * h);
        return true;
    }
    // The call is logged before createResult is looked at, so a refused surface still shows in
    // calls. On success mWidth and mHeight get the surface size; the tests then expect the image
    // size there (100, not 128), so Load has to write it after this call.
    bool CreateSurface(uint32_t w, uint32_t h) override {
        calls.push_back("create " + std::to_string(w) + "x" + std::to_string(h));
        if (!createResult) return false;
        mWidth = w;
        mHeight = h;
        mSurfaceWidth = w;
        mSurfaceHeight = h;
        return true;
    }
    void Blit(int, int, const TRect*, std::shared_ptr<TTexture>) override {}
    void Clear() override {}
    bool Lock(void**, int*) override { return false; }
    void Unlock() override {}
    bool HasSurface() const override { return !deferred; }
    bool RequiresSquareTextures() const override { return squareOnly; }
    // Rows are mSurfaceWidth apart, not mWidth: for the 100 x 20 image in a 128 x 32 buffer, (99,
    // 19) is word 19 * 128 + 99 = 2531. Needs an earlier SetPixels, as pixels is empty until then.
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * mSurfaceWidth + x]; }
};

class TextureDataLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFileSystem();
        // 100 x 20, alpha 0x80; 8 x 8 masks.
        files.Add("img/plain.png", imagefix::MakeRgbaPng(100, 20, [](uint32_t x, uint32_t) {
                      // Each pixel carries its own column in the low bits, so a shifted or wrongly
                      // strided copy shows up: column 99 must read 0x80000063.
                      return 0x80000000u | x;
                  }));
        imagefix::PngSpec rgb;
        rgb.width = 4;
        rgb.height = 4;
        rgb.colourType = PNG_COLOR_TYPE_RGB;
        // Four rows of 12 bytes, three for each of the 4 pixels: an image with no alpha channel.
        rgb.rows.assign(4, Bytes(12, 0x40));
        files.Add("img/opaque.png", imagefix::MakePng(rgb));
        files.Add("img/photo.jpg", imagefix::MakeJpeg(8, 8, 3, 95, [](uint32_t, uint32_t, int) {
                      return 128;
                  }));
        files.Add("img/eight.png", imagefix::MakeRgbaPng(8, 8, [](uint32_t, uint32_t) {
                      return 0xFF102030u;
                  }));
        files.Add("img/mask.jpg", imagefix::MakeJpeg(8, 8, 1, 100, [](uint32_t x, uint32_t, int) {
                      return x < 4 ? 0 : 255;
                  }));
        // Red is 0 here, so applying this mask by mistake would turn the alpha of eight.png from
        // 0xFF to 0.
        files.Add("img/mask16.png", imagefix::MakeRgbaPng(16, 16, [](uint32_t, uint32_t) {
                      return 0xFF000000u;
                  }));
    }
    void TearDown() override { ResetFileSystem(); }
    imagefix::MemoryFiles files;
};

// Surface sides are the image sides rounded up to powers of two: 100 x 20 gives 128 x 32, while 8
// x 8 stays. The extension that was found goes in before the "?" of the stored name. A failed
// lookup leaves the name empty and makes no device call.
TEST_F(TextureDataLoadTest, ExtensionFallbackAndStoredNames) {
    struct Case {
        const char* name;
        bool ok;
        const char* stored;
        std::vector<std::string> calls;
    } cases[] = {
        {"img/plain", true, "img/plain.png", {"create 128x32", "set 128x32"}},
        {"img/photo", true, "img/photo.jpg", {"create 8x8", "set 8x8"}},
        {"img/plain.png", true, "img/plain.png", {"create 128x32", "set 128x32"}},
        {"img/plain?alpha", true, "img/plain.png?alpha", {"create 128x32", "set 128x32"}},
        // A name holding an extension never tries another one.
        {"img/photo.png", false, "", {}},
        {"img/nothing", false, "", {}},
        {"img/nothing.jpg", false, "", {}},
    };
    for (const Case& c : cases) {
        RecordingData d;
        EXPECT_EQ(c.ok, d.Load(c.name, nullptr)) << c.name;
        EXPECT_EQ(c.stored, std::string(d.mFileName.CStr())) << c.name;
        EXPECT_EQ(c.calls, d.calls) << c.name;
    }
}

TEST_F(TextureDataLoadTest, SizesOffsetsAndSquareDevices) {
    RecordingData d;
    ASSERT_TRUE(d.Load("img/plain", nullptr));
    EXPECT_EQ(100u, d.mWidth);
    EXPECT_EQ(20u, d.mHeight);
    // The offsets are half the padding on each axis: (128 - 100) / 2 = 14 and (32 - 20) / 2 = 6.
    EXPECT_EQ(14, d.mOffsetX);
    EXPECT_EQ(6, d.mOffsetY);
    // The image in the top-left corner of the buffer handed over.
    EXPECT_EQ(0x80000000u | 99, d.At(99, 19));
    // Column 100 is the first one past the image; padding is handed over as transparent black.
    EXPECT_EQ(0u, d.At(100, 0));

    RecordingData square;
    square.squareOnly = true;
    ASSERT_TRUE(square.Load("img/plain", nullptr));
    EXPECT_EQ(std::vector<std::string>({"create 128x128", "set 128x128"}), square.calls);
    // The height is now padded to the larger side, so the offset grows to (128 - 20) / 2 = 54.
    EXPECT_EQ(54, square.mOffsetY);
    // Simple textures are never drawn through the device: no square rule.
    RecordingData simple;
    simple.squareOnly = true;
    ASSERT_TRUE(simple.Load("img/plain?simple", nullptr));
    EXPECT_EQ("create 128x32", simple.calls[0]);
    EXPECT_EQ(kTextureSimple, simple.mFlags & kTextureSimple);
}

// Option words are found as substrings, so "xslowx" counts as slow, and slow brings simple with
// it. The word "alpha" replaces the from-image flag instead of joining it. The whole flag byte is
// compared, so a stray flag fails the case too.
TEST_F(TextureDataLoadTest, OptionWordsAddFlags) {
    struct Case {
        const char* name;
        uint8_t before, after;
    } cases[] = {
        {"img/eight?simple", 0, kTextureSimple},
        {"img/eight?xslowx", 0, kTextureSimple | kTextureSlow},
        {"img/eight?mipmap", 0, kTextureMipmap},
        {"img/eight?alpha", kTextureAlphaFromImage, kTextureAlpha},
        // Only the text after the last "?" counts; "Simple" is not a word.
        {"img/eight?simple?Simple", 0, 0},
        // Alpha from the image: the PNG has alpha, the RGB one does not.
        {"img/eight", kTextureAlphaFromImage, kTextureAlphaFromImage | kTextureAlpha},
        {"img/opaque", kTextureAlphaFromImage | kTextureAlpha, kTextureAlphaFromImage},
        // JPEGs leave the alpha flags alone.
        {"img/photo", kTextureAlphaFromImage, kTextureAlphaFromImage},
    };
    for (const Case& c : cases) {
        RecordingData d;
        d.mFlags = c.before;
        d.Load(c.name, nullptr);
        EXPECT_EQ(c.after, d.mFlags) << c.name;
    }
}

TEST_F(TextureDataLoadTest, OversizeNeedsSlow) {
    files.Add("img/big.png",
              imagefix::MakeRgbaPng(2048, 1024, [](uint32_t, uint32_t) { return 0xFF000000u; }));
    RecordingData plain;
    EXPECT_FALSE(plain.Load("img/big", nullptr));
    // The size is refused before a surface is asked for, so a failed load has nothing to give
    // back.
    EXPECT_TRUE(plain.calls.empty());
    RecordingData slow;
    ASSERT_TRUE(slow.Load("img/big?slow", nullptr));
    EXPECT_EQ("create 2048x1024", slow.calls[0]);
    EXPECT_EQ(kTextureSlow | kTextureSimple, slow.mFlags);
    EXPECT_STREQ("img/big.png?slow", slow.mFileName.CStr());
}

TEST_F(TextureDataLoadTest, MasksTakeTheRedChannelWhenSidesMatch) {
    RecordingData d;
    ASSERT_TRUE(d.Load("img/eight", "img/mask"));  // bare mask name: ".jpg" first
    EXPECT_STREQ("img/mask.jpg", d.mMaskName.CStr());
    EXPECT_STREQ("img/eight.png", d.mFileName.CStr());
    // The mask is black for x below 4 and white from there on, so its red becomes alpha 0 at
    // column 0 and 0xFF at column 7, while the colour bits stay those of the image.
    EXPECT_EQ(0x00u, d.At(0, 0) >> 24);
    EXPECT_EQ(0xFFu, d.At(7, 0) >> 24);
    EXPECT_EQ(0x102030u, d.At(7, 0) & 0xFFFFFF);

    RecordingData other;
    ASSERT_TRUE(other.Load("img/eight", "img/mask16.png"));
    EXPECT_EQ(0xFF102030u, other.At(0, 0));  // sides differ: own alpha kept

    RecordingData missing;
    // A mask that can't be found fails the whole load, although the image itself exists, and does
    // so before a surface is created. This holds for a full name and for a bare one that goes
    // through the extension fallback.
    EXPECT_FALSE(missing.Load("img/eight", "img/nomask.png"));
    EXPECT_FALSE(missing.Load("img/eight", "img/nomask"));
    EXPECT_TRUE(missing.calls.empty());
}

TEST_F(TextureDataLoadTest, FailedOrDeferredSurfaces) {
    RecordingData refused;
    refused.createResult = false;
    EXPECT_FALSE(refused.Load("img/eight", nullptr));
    EXPECT_TRUE(refused.mFileName.IsEmpty());
    // A surface that a coming restore will make: the names are kept and the
    // pixels are left for the restore walk's load.
    RecordingData deferred;
    deferred.deferred = true;
    EXPECT_TRUE(deferred.Load("img/plain?alpha", "img/mask"));
    // The missing "set" entry shows that no pixels were handed over while HasSurface is false.
    EXPECT_EQ(std::vector<std::string>({"create 128x32"}), deferred.calls);
    // The bare mask name was retried as "img/mask.jpg" with the image name
    // as found (its option words already applied to the flags).
    EXPECT_STREQ("img/plain.png", deferred.mFileName.CStr());
    EXPECT_STREQ("img/mask.jpg", deferred.mMaskName.CStr());
    EXPECT_TRUE(deferred.mFlags & kTextureAlpha);
    EXPECT_EQ(100u, deferred.mWidth);
    // Without a mask name there is no retry, so the option word stays in the stored name, unlike
    // in the case above.
    RecordingData plainDeferred;
    plainDeferred.deferred = true;
    EXPECT_TRUE(plainDeferred.Load("img/plain?alpha", nullptr));
    EXPECT_STREQ("img/plain.png?alpha", plainDeferred.mFileName.CStr());
}

// The keys join the name, a letter for each flag that is set and "tex" with colons. The file key
// turns backslashes into slashes; the mask key keeps both names as given.
TEST(TextureKeys, FileAndMaskKeys) {
    EXPECT_STREQ("image/cursor:s:tex", TextureFileKey("image/cursor", false, false, true).CStr());
    EXPECT_STREQ("a/b/c:a:m:tex", TextureFileKey("a\\b\\c", true, true, false).CStr());
    EXPECT_STREQ("x\\y:m\\k:m:tex", TextureMaskKey("x\\y", "m\\k", true).CStr());
    // The "m" here is the mask's name; with the flag false no second ":m" follows, as it does in
    // the key above.
    EXPECT_STREQ("x:m:tex", TextureMaskKey("x", "m", false).CStr());
}

}  // namespace
