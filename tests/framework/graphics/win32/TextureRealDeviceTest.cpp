// Textures and texture surfaces on the real DirectDraw 7 / Direct3D 7 of the
// test machine: pixel conversions per surface format, the 32-bit view, the
// texture getters with keys, options, fallbacks and masks, drawing read back
// from the back buffer (also mirrored), restore after a release walk, every
// draw-into-texture mode and the pixel-offset calibration.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/files/FileSystem.h"
#include "framework/core/TAssetManager.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/win32/TDxTextureData.h"
#include "platform/d3dx/d3dx.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {

// A texture data that takes a surface made by the test.
class SurfaceProbe : public TDxTextureData {
public:
    void Adopt(IDirectDrawSurface7* surface, uint32_t w, uint32_t h, uint8_t flags) {
        mSurface = surface;
        mWidth = mSurfaceWidth = w;
        mHeight = mSurfaceHeight = h;
        mFlags = flags;
    }
};

// The back buffer as 0xAARRGGBB words.
std::vector<uint32_t> ReadBack(IDirectDrawSurface7* surface, DWORD* width) {
    SurfaceShot shot = CaptureWholeSurface(surface);
    *width = DWORD(shot.width);
    return std::move(shot.pixels);
}

class TextureRealDeviceTest : public RealDeviceFixture {
protected:
    void SetUp() override {
        RealDeviceFixture::SetUp();
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        // A normal run records no low-memory video mode.
        EXPECT_FALSE(std::filesystem::exists(common->Path("display.xml")));
        // Textures go before the device.
        RealDeviceFixture::TearDown();
    }
    // A surface of pf in system memory, w x h.
    IDirectDrawSurface7* MakeSurface(const DDPIXELFORMAT& pf, DWORD w, DWORD h) {
        DDSURFACEDESC2 d;
        ZeroMemory(&d, sizeof(d));
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddpfPixelFormat = pf;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface7* s = nullptr;
        if (FAILED(Data()->mDirectDraw->CreateSurface(&d, &s, nullptr))) return nullptr;
        return s;
    }
    imagefix::MemoryFiles files;
};

TEST_F(TextureRealDeviceTest, SetPixelsAndReadPixelsPerSurfaceFormat) {
    struct Case {
        const char* name;
        DDPIXELFORMAT pf;
        uint8_t flags;
        uint32_t in, out;  // 0xAARRGGBB
    } cases[] = {
        {"A8R8G8B8", Format(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF), kTextureAlpha, 0x80123456u,
         0x80123456u},
        {"X8R8G8B8", Format(32, 0, 0xFF0000, 0xFF00, 0xFF), 0, 0x80123456u, 0xFF123456u},
        // Top bits kept, shifted back to the top of each byte.
        {"R5G6B5", Format(16, 0, 0xF800, 0x07E0, 0x001F), 0, 0x80FF8844u, 0xFFF88840u},
        {"A4R4G4B4", Format(16, 0xF000, 0x0F00, 0x00F0, 0x000F), kTextureAlpha, 0x80FF8844u,
         0x80F08040u},
        // Without the alpha flag an alpha format reads back opaque.
        {"A4R4G4B4 no alpha", Format(16, 0xF000, 0x0F00, 0x00F0, 0x000F), 0, 0x10FF8844u,
         0xFFF08040u},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface7* s = MakeSurface(c.pf, 8, 4);
        ASSERT_NE(nullptr, s) << c.name;
        SurfaceProbe probe;
        probe.Adopt(s, 8, 4, c.flags);
        std::vector<uint32_t> pixels(8 * 4, 0);
        pixels[3 * 8 + 7] = c.in;
        pixels[0] = 0xFF00F000u;  // a green every format keeps
        ASSERT_TRUE(probe.SetPixels(8, 4, pixels.data())) << c.name;
        std::vector<uint32_t> back(8 * 4, 0xDEADBEEFu);
        ASSERT_TRUE(probe.ReadPixels(8, 4, back.data())) << c.name;
        EXPECT_EQ(c.out, back[3 * 8 + 7]) << c.name;
        EXPECT_EQ(0x00F000u, back[0] & 0xFFFFFF) << c.name;
        // At most w x h pixels are written: a 4 x 2 read of an 8 x 4
        // surface stays inside its 8 words.
        std::vector<uint32_t> small(8 + 1, 0xDEADBEEFu);
        ASSERT_TRUE(probe.ReadPixels(4, 2, small.data())) << c.name;
        EXPECT_EQ(0xDEADBEEFu, small[8]) << c.name;
        EXPECT_EQ(0x00F000u, small[0] & 0xFFFFFF) << c.name;
    }
}

TEST_F(TextureRealDeviceTest, LockGivesA32BitViewAndUnlockWritesItBack) {
    IDirectDrawSurface7* s = MakeSurface(Format(16, 0, 0xF800, 0x07E0, 0x001F), 4, 4);
    ASSERT_NE(nullptr, s);
    SurfaceProbe probe;
    probe.Adopt(s, 4, 4, 0);
    std::vector<uint32_t> pixels(16, 0xFF0000FFu);
    ASSERT_TRUE(probe.SetPixels(4, 4, pixels.data()));
    void* view = nullptr;
    int pitch = 0;
    ASSERT_TRUE(probe.Lock(&view, &pitch));
    EXPECT_EQ(4, pitch);
    uint32_t* p = static_cast<uint32_t*>(view);
    EXPECT_EQ(0xFF0000F8u, p[5]);  // alpha 255, blue's top 5 bits
    p[5] = 0xFFFF0000u;
    probe.Unlock();
    std::vector<uint32_t> back(16, 0);
    ASSERT_TRUE(probe.ReadPixels(4, 4, back.data()));
    EXPECT_EQ(0xFFF80000u, back[5]);
    EXPECT_EQ(0xFF0000F8u, back[6]);

    // An exact A8R8G8B8 surface is handed out directly.
    IDirectDrawSurface7* argb = MakeSurface(Format(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF), 4, 4);
    ASSERT_NE(nullptr, argb);
    SurfaceProbe direct;
    direct.Adopt(argb, 4, 4, kTextureAlpha);
    ASSERT_TRUE(direct.Lock(&view, &pitch));
    static_cast<uint32_t*>(view)[1] = 0x11223344u;
    direct.Unlock();
    ASSERT_TRUE(direct.ReadPixels(4, 4, back.data()));
    EXPECT_EQ(0x11223344u, back[1]);
}

TEST_F(TextureRealDeviceTest, GettersLoadCacheAndSizeTextures) {
    files.Add("img/wide.png", imagefix::MakeRgbaPng(100, 20, [](uint32_t x, uint32_t y) {
                  return 0xFF000000u | x << 8 | y;
              }));
    files.Add("img/photo.jpg", imagefix::MakeJpeg(16, 16, 3, 95, [](uint32_t, uint32_t, int) {
                  return 200;
              }));
    files.Add("img/mask.png", imagefix::MakeRgbaPng(100, 20, [](uint32_t x, uint32_t) {
                  return x < 50 ? 0xFF000000u : 0xFFFF0000u;
              }));
    TTexturePtr wide = TTexture::Get("img/wide", 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(100, wide->GetWidth());
    EXPECT_EQ(20, wide->GetHeight());
    TTextureData* data = wide->GetData();
    EXPECT_EQ(128u, data->mSurfaceWidth);
    EXPECT_EQ(32u, data->mSurfaceHeight);
    EXPECT_EQ(14, data->mOffsetX);
    EXPECT_EQ(6, data->mOffsetY);
    EXPECT_STREQ("img/wide.png", data->mFileName.CStr());
    int sw = 0, sh = 0;
    wide->GetSurfaceSize(&sw, &sh);
    EXPECT_EQ(128, sw);
    EXPECT_EQ(32, sh);
    EXPECT_TRUE(wide->HasAlpha());  // an RGBA PNG decides alpha
    EXPECT_FALSE(wide->IsSimple());
    EXPECT_TRUE(assets->HasEntry("img/wide:tex"));

    // The same key gives the living texture whatever the flags; other keys
    // give other textures.
    EXPECT_EQ(wide, TTexture::Get("img/wide", 0));
    TTexturePtr alpha = TTexture::Get("img/wide", TTexture::kGetAlpha);
    ASSERT_TRUE(alpha);
    EXPECT_NE(wide, alpha);
    EXPECT_TRUE(assets->HasEntry("img/wide:a:tex"));
    TTexturePtr simple = TTexture::GetSimple("img/wide");
    ASSERT_TRUE(simple);
    EXPECT_TRUE(simple->IsSimple());
    EXPECT_TRUE(assets->HasEntry("img/wide:s:tex"));

    TTexturePtr photo = TTexture::Get("img/photo", TTexture::kGetNoAlpha);
    ASSERT_TRUE(photo);
    EXPECT_STREQ("img/photo.jpg", photo->GetData()->mFileName.CStr());
    EXPECT_FALSE(photo->HasAlpha());
    EXPECT_FALSE(TTexture::Get("img/photo.png", 0));
    EXPECT_FALSE(TTexture::Get("img/none", 0));

    TTexturePtr masked = TTexture::GetWithMask("img/wide", "img/mask", 0);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(assets->HasEntry("img/wide:img/mask:tex"));
    void* view = nullptr;
    int pitch = 0;
    ASSERT_TRUE(masked->Lock(&view, &pitch));
    const uint32_t* p = static_cast<const uint32_t*>(view);
    EXPECT_EQ(0x00u, p[10] >> 24);
    EXPECT_EQ(0xFFu, p[60] >> 24);
    EXPECT_EQ(0x003C05u, p[5 * pitch + 60] & 0xFFFFFF);
    masked->Unlock();

    // A blank render target.
    TTexturePtr target = TTexture::Create(64, 32, true);
    ASSERT_TRUE(target);
    EXPECT_EQ(kTextureRenderTarget | kTextureAlpha, target->GetData()->mFlags);
    char key[32];
    snprintf(key, sizeof(key), "%x:tex:r",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(target.get())));
    EXPECT_TRUE(assets->HasEntry(key));
    target.reset();
    EXPECT_FALSE(assets->HasEntry(key));  // its entry goes with it
}

TEST_F(TextureRealDeviceTest, ReleaseAndRestoreWalksRebuildSurfaces) {
    files.Add("img/cursor.png", imagefix::MakeRgbaPng(20, 20, [](uint32_t x, uint32_t) {
                  return x < 10 ? 0xFFFF0000u : 0x00000000u;
              }));
    TTexturePtr simple = TTexture::Get("img/cursor?simple", 0);
    ASSERT_TRUE(simple);
    TTexturePtr blank = TTexture::Create(30, 10, false);
    ASSERT_TRUE(blank);
    assets->ReleaseAll();
    EXPECT_EQ(nullptr, static_cast<TDxTextureData*>(simple->GetData())->GetSurface());
    EXPECT_EQ(nullptr, static_cast<TDxTextureData*>(blank->GetData())->GetSurface());
    assets->RestoreAll();
    ASSERT_NE(nullptr, static_cast<TDxTextureData*>(simple->GetData())->GetSurface());
    EXPECT_TRUE(simple->IsSimple());
    EXPECT_STREQ("img/cursor.png?simple", simple->GetData()->mFileName.CStr());
    ASSERT_NE(nullptr, static_cast<TDxTextureData*>(blank->GetData())->GetSurface());
    EXPECT_EQ(30, blank->GetWidth());

    // A file gone by the restore: the trace line, no surface, no new restore.
    RegisterMemoryFile("img/cursor.png", nullptr, 0);
    assets->ReleaseAll();
    assets->RestoreAll();
    EXPECT_TRUE(host.HasTrace(
        "TDxTextureData::Restore: Failed to restore from file img/cursor.png?simple."));
    EXPECT_EQ(nullptr, static_cast<TDxTextureData*>(simple->GetData())->GetSurface());
    EXPECT_FALSE(Data()->mNeedsRestore);
}

// The texture drawn at (x, y) with point sampling, read from the back buffer
// after the frame.
TEST_F(TextureRealDeviceTest, DrawnTexturesReadBackPixelExactAlsoMirrored) {
    Platform()->TestRenderToTexture();
    files.Add("img/quarters.png", imagefix::MakeRgbaPng(8, 8, [](uint32_t x, uint32_t y) {
                  return 0xFF000000u | (x < 4 ? 0xFF0000u : 0) | (y < 4 ? 0x00FF00u : 0) |
                         (x * 16 + y);
              }));
    TTexturePtr t = TTexture::Get("img/quarters", 0);
    ASSERT_TRUE(t);
    struct Case {
        uint32_t flags;
        bool flipX, flipY;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Renderer()->BeginDraw());
        Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0, 1), nullptr);
        ASSERT_TRUE(Renderer()->Begin2d());
        Renderer()->SetFilterMode(0);
        TDrawParams p(TVec2(100, 50), 1.0f, 1.0f, TDrawParams::kUseOrigin | c.flags);
        p.blendMode = 1;
        t->Draw(p);
        Renderer()->End2d();
        Renderer()->EndDraw(false);
        DWORD width = 0;
        std::vector<uint32_t> back = ReadBack(Context()->GetBackBuffer(), &width);
        ASSERT_FALSE(back.empty());
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                const uint32_t sx = c.flipX ? 7 - x : x, sy = c.flipY ? 7 - y : y;
                const uint32_t want =
                    (sx < 4 ? 0xFF0000u : 0) | (sy < 4 ? 0x00FF00u : 0) | (sx * 16 + sy);
                ASSERT_EQ(want, back[(50 + y) * width + 100 + x] & 0xFFFFFF)
                    << "flags " << c.flags << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(0u, back[49 * width + 100] & 0xFFFFFF);
        EXPECT_EQ(0u, back[50 * width + 108] & 0xFFFFFF);
    }
}

TEST_F(TextureRealDeviceTest, CalibrationLandsTheMarkedCorners) {
    Platform()->TestRenderToTexture();
    const float found = Data()->mPixelOffset;
    // Drawing the marked texture again at the found offset puts both black
    // corners on their pixels, whatever the offset is.
    TTexturePtr small = TTexture::Create(16, 16, false);
    ASSERT_TRUE(small);
    Renderer()->FillRect(TRect(0, 0, 16, 16), TVec4(1, 1, 1, 1), small);
    void* view = nullptr;
    int pitch = 0;
    ASSERT_TRUE(small->Lock(&view, &pitch));
    static_cast<uint32_t*>(view)[0] &= 0xFF000000u;
    static_cast<uint32_t*>(view)[15 * pitch + 15] &= 0xFF000000u;
    small->Unlock();
    ASSERT_TRUE(Renderer()->BeginDraw());
    Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(1, 0, 0, 1), nullptr);
    ASSERT_TRUE(Renderer()->Begin2d());
    Renderer()->SetFilterMode(0);
    small->Draw(TDrawParams(TVec2(40, 30), 1.0f, 1.0f, TDrawParams::kUseOrigin));
    Renderer()->End2d();
    Renderer()->EndDraw(false);
    DWORD width = 0;
    std::vector<uint32_t> back = ReadBack(Context()->GetBackBuffer(), &width);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(0u, back[30 * width + 40] & 0xFFFFFF) << "offset " << found;
    EXPECT_EQ(0u, back[45 * width + 55] & 0xFFFFFF) << "offset " << found;
    EXPECT_EQ(0xFFFFFFu, back[30 * width + 41] & 0xFFFFFF) << "offset " << found;
    EXPECT_EQ(0xFF0000u, back[29 * width + 40] & 0xFFFFFF) << "offset " << found;
    // Once per run.
    Data()->mPixelOffset = 0.25f;
    Platform()->TestRenderToTexture();
    EXPECT_EQ(0.25f, Data()->mPixelOffset);
}

// Pixel (x, y) of a texture's 32-bit view.
uint32_t TexturePixel(const TTexturePtr& t, int x, int y) {
    void* view = nullptr;
    int pitch = 0;
    if (!t->Lock(&view, &pitch)) return 0xDEADBEEFu;
    const uint32_t v = static_cast<const uint32_t*>(view)[y * pitch + x];
    t->Unlock();
    return v;
}

TEST_F(TextureRealDeviceTest, DrawIntoTextureModesReadBack) {
    struct Case {
        int mode;
        uint32_t atDrawn, atUntouched, beyondDisplay;
    } cases[] = {
        // Modes 0 and 2 copy the displayed part only (the picture beyond
        // 480 x 360 stays) and make the whole image opaque; the back buffer
        // held black.
        {0, 0xFF00FF00u, 0xFF000000u, 0xFF402010u},
        {2, 0xFF00FF00u, 0xFF112233u, 0xFF402010u},
        // Mode 4 writes only alpha, from the blue channel, into which the
        // drawing put its alpha; the cleared area gives alpha 0.
        {4, 0xFF112233u, 0x00112233u, 0x80402010u},
    };
    for (const Case& c : cases) {
        TTexturePtr t = TTexture::Create(512, 512, true);
        ASSERT_TRUE(t);
        void* view = nullptr;
        int pitch = 0;
        ASSERT_TRUE(t->Lock(&view, &pitch));
        uint32_t* p = static_cast<uint32_t*>(view);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                p[y * pitch + x] = y >= 360 || x >= 480 ? 0x80402010u : 0x40112233u;
        t->Unlock();
        // The back buffer is black where the drawing does not reach.
        ASSERT_TRUE(Renderer()->BeginDraw());
        Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0, 1), nullptr);
        Renderer()->EndDraw(false);
        ASSERT_TRUE(Renderer()->BeginDrawToTexture(t, c.mode)) << c.mode;
        Renderer()->FillRect(TRect(10, 10, 20, 20), TVec4(0, 1, 0, 1), nullptr);
        Renderer()->EndDrawToTexture();
        EXPECT_EQ(c.atDrawn, TexturePixel(t, 15, 15)) << "mode " << c.mode;
        EXPECT_EQ(c.atUntouched, TexturePixel(t, 100, 100)) << "mode " << c.mode;
        EXPECT_EQ(c.beyondDisplay, TexturePixel(t, 500, 400)) << "mode " << c.mode;
        EXPECT_EQ(c.beyondDisplay, TexturePixel(t, 490, 10)) << "mode " << c.mode;
    }
    // Ending a draw that never began does nothing.
    Platform()->EndDrawToTexture();
}

}  // namespace
