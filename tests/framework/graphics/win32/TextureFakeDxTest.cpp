// Texture surfaces on the DirectX doubles: the format D3DX is asked for by
// back-buffer depth, a 32-bit display whose D3DX answers another format
// (low-memory video mode), a device that refuses 16-bit alpha render
// targets (the next one is made in 32 bits), and the copy back after drawing
// into a texture where no surface-to-surface blit is made (through GDI or
// converted per channel mask).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/graphics/TTexture.h"
#include "framework/graphics/win32/TDxTextureData.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

const DDPIXELFORMAT kArgb8888 = Format(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF);
const DDPIXELFORMAT kXrgb8888 = Format(32, 0, 0xFF0000, 0xFF00, 0xFF);
const DDPIXELFORMAT kArgb4444 = Format(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
const DDPIXELFORMAT kRgb565 = Format(16, 0, 0xF800, 0x07E0, 0x001F);

DDPIXELFORMAT SurfaceFormat(TTextureData* data) {
    DDPIXELFORMAT pf;
    ZeroMemory(&pf, sizeof(pf));
    pf.dwSize = sizeof(pf);
    IDirectDrawSurface7* s = static_cast<TDxTextureData*>(data)->GetSurface();
    if (s) s->GetPixelFormat(&pf);
    return pf;
}

class TextureFakeDxTest : public DisplayFixture {
protected:
    void SetUpDepth(DWORD bits) {
        world->screenBits = bits;
        SetUpWindowed();
        ASSERT_TRUE(Platform()->IsDeviceReady());
        host.traces.clear();
    }
};

TEST_F(TextureFakeDxTest, D3DXIsAskedForTheFormatOfTheBackBufferDepth) {
    world->textureFormats = {kArgb8888, kXrgb8888, kArgb4444, kRgb565};
    struct Case {
        DWORD bits;
        uint8_t flags;
        DWORD wantBits, wantAlpha;
    } cases[] = {{16, kTextureAlpha, 16, 0xF000}, {16, 0, 16, 0},
                 {32, kTextureAlpha, 32, 0xFF000000u}, {32, 0, 32, 0}};
    for (const Case& c : cases) {
        SetUpDepth(c.bits);
        std::unique_ptr<TDxTextureData> data(new TDxTextureData());
        data->mFlags = c.flags;
        ASSERT_TRUE(data->CreateSurface(64, 32)) << c.bits;
        EXPECT_TRUE(data->IsMadeByD3DX());
        const DDPIXELFORMAT pf = SurfaceFormat(data.get());
        EXPECT_EQ(c.wantBits, pf.dwRGBBitCount) << c.bits;
        EXPECT_EQ(c.wantAlpha, pf.dwRGBAlphaBitMask) << c.bits;
        EXPECT_EQ(64u, data->mSurfaceWidth);
        EXPECT_FALSE(Data()->mLowMemoryVideo);
        data.reset();
        TRenderer::Destroy();
    }
}

TEST_F(TextureFakeDxTest, AnotherFormatOnA32BitDisplaySwitchesToLowMemoryVideo) {
    world->textureFormats = {kArgb4444, kRgb565};
    SetUpDepth(32);
    std::unique_ptr<TDxTextureData> data(new TDxTextureData());
    data->mFlags = kTextureAlpha;
    ASSERT_TRUE(data->CreateSurface(32, 32));
    EXPECT_EQ(16u, SurfaceFormat(data.get()).dwRGBBitCount);
    EXPECT_TRUE(Data()->mLowMemoryVideo);
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_TRUE(host.HasTrace("OutOfVideoMemory triggered!"));
}

TEST_F(TextureFakeDxTest, RefusedSixteenBitRenderTargetsMakeTheNextOneInThirtyTwoBits) {
    world->textureFormats = {kArgb4444, kArgb8888};
    SetUpDepth(16);
    // The switch to the new target fails to set its viewport twice.
    world->Inject("device.SetViewport", DDERR_CURRENTLYNOTAVAIL, 2);
    TTexturePtr first = TTexture::Create(64, 64, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(16u, SurfaceFormat(first->GetData()).dwRGBBitCount);
    EXPECT_TRUE(host.HasTrace("Bad viewport in switching render target!"));
    EXPECT_TRUE(host.HasTrace("Failed to SetRenderTarget with bit depth 16"));
    EXPECT_TRUE(Context()->IsRenderTargets32());
    EXPECT_TRUE(Data()->mNeedsRestore);
    // The display rectangle is the screen's again.
    EXPECT_EQ(480, Data()->mDisplayRect.right);
    TTexturePtr second = TTexture::Create(64, 64, true);
    ASSERT_TRUE(second);
    const DDPIXELFORMAT pf = SurfaceFormat(second->GetData());
    EXPECT_EQ(32u, pf.dwRGBBitCount);
    EXPECT_EQ(0xFF000000u, pf.dwRGBAlphaBitMask);
    first.reset();
    second.reset();
}

// A blank texture made while the device is being restored succeeds without a
// surface; its restore makes it later.
TEST_F(TextureFakeDxTest, CreationDuringARestoreIsLeftToTheRestoreWalk) {
    world->textureFormats = {kArgb8888, kXrgb8888};
    SetUpDepth(32);
    Platform()->MarkNeedsRestore();
    world->Inject("dd.CreateSurface", DDERR_SURFACELOST, 4);
    std::unique_ptr<TDxTextureData> data(new TDxTextureData());
    data->mFlags = kTextureRenderTarget;
    EXPECT_TRUE(data->CreateSurface(32, 16));
    EXPECT_FALSE(data->HasSurface());
    EXPECT_EQ(32u, data->mWidth);
    Data()->mNeedsRestore = false;
    data->Restore();
    EXPECT_TRUE(data->HasSurface());
    // A restore that fails traces the sizes and asks for another restore.
    world->Inject("dd.CreateSurface", DDERR_OUTOFMEMORY, 4);
    data->ReleaseSurface();
    host.traces.clear();
    data->Restore();
    EXPECT_TRUE(host.HasTrace("TDxTextureData::Restore: Failed to restore 32x16 texture (32,16)"));
    EXPECT_TRUE(Data()->mNeedsRestore);
}

// What a draw into an alpha texture leaves in it when the picture cannot be
// blitted back: a display that is not 32-bit, or a 32-bit one whose blit
// fails. The picture then comes back through GDI or, when a surface refuses
// its device context, converted per channel mask; modes 0 and 1 differ only
// in the alpha the texture keeps.
TEST_F(TextureFakeDxTest, DrawingIntoATextureCopiesThePictureBackWithoutASurfaceBlit) {
    const DWORD kLeft = 0x80F000, kRight = 0x0080F0;  // exact in 5-6-5 and 4-4-4-4
    // Opaque alpha as a 4-bit alpha channel reads back (its bits at the top).
    const DWORD kOpaque4 = 0xF0;
    struct Case {
        const char* what;
        DWORD bits;
        const char* refuse;  // injected failure
        int mode;
        bool throughGdi;
        DWORD alpha;  // left in the texture
    } cases[] = {
        {"16-bit, GDI, mode 0", 16, nullptr, 0, true, kOpaque4},
        {"16-bit, GDI, mode 1", 16, nullptr, 1, true, 0x00},
        {"16-bit, per mask, mode 0", 16, "back.GetDC", 0, false, kOpaque4},
        {"16-bit, per mask, mode 1", 16, "back.GetDC", 1, false, kOpaque4},
        {"16-bit, texture refuses GDI, mode 1", 16, "texture.GetDC", 1, false, kOpaque4},
        {"32-bit, blit fails, GDI, mode 0", 32, "texture.Blt", 0, true, 0xFF},
        {"32-bit, blit fails, GDI, mode 1", 32, "texture.Blt", 1, true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->keepPixels = true;
        world->textureFormats = {kArgb8888, kXrgb8888, kArgb4444, kRgb565};
        SetUpDepth(c.bits);
        TTexturePtr texture = TTexture::Create(64, 32, true);
        ASSERT_TRUE(texture);
        ASSERT_TRUE(Renderer()->BeginDrawToTexture(texture, c.mode));
        // The picture drawn into the texture's corner of the back buffer.
        FakeSurface* back = world->back;
        ASSERT_TRUE(back->HasPixels());
        const RECT left = {0, 0, 32, 32}, right = {32, 0, 64, 32};
        back->FillRaw(&left, back->FromArgb(0xFF000000u | kLeft));
        back->FillRaw(&right, back->FromArgb(0xFF000000u | kRight));
        if (c.refuse) world->Inject(c.refuse, DDERR_GENERIC);
        const size_t before = world->calls.size();
        Renderer()->EndDrawToTexture();
        const bool viaGdi = world->Find("texture.GetDC", static_cast<int>(before)) >= 0 &&
                            world->Find("back.GetDC", static_cast<int>(before)) >= 0 &&
                            world->Find("back.Lock", static_cast<int>(before)) < 0;
        EXPECT_EQ(c.throughGdi, viaGdi);
        void* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(texture->Lock(&pixels, &pitch));
        const uint32_t* p = static_cast<const uint32_t*>(pixels);
        for (int y : {0, 31}) {
            for (int x : {0, 31, 32, 63}) {
                const uint32_t v = p[y * pitch + x];
                EXPECT_EQ(x < 32 ? kLeft : kRight, v & 0xFFFFFFu) << x << "," << y;
                EXPECT_EQ(c.alpha, v >> 24) << x << "," << y;
            }
        }
        texture->Unlock();
        texture.reset();
        TRenderer::Destroy();
    }
}

}  // namespace
