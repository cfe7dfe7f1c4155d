// Sprites on the real DirectDraw 7 / Direct3D 7 device of the test machine:
// the pixel hit test over opaque and transparent pixels (also mirrored and
// on an animation frame), and animated sprites drawn and read back from the
// back buffer, mirrored around their registration point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/TAssetManager.h"
#include "framework/core/TMersenneTwister.h"
#include "framework/core/TTaskList.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TSprite.h"
#include "framework/graphics/TSpriteHost.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/SpriteTestHost.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {

// The back buffer as 0xAARRGGBB words.
std::vector<uint32_t> ReadBack(IDirectDrawSurface7* surface, DWORD* width) {
    SurfaceShot shot = CaptureWholeSurface(surface);
    *width = DWORD(shot.width);
    return std::move(shot.pixels);
}

// A 64 x 16 sheet: columns 0-39 of rows 0-7 opaque with blue = column and
// green = row; everything else transparent.
imagefix::Bytes Sheet() {
    return imagefix::MakeRgbaPng(64, 16, [](uint32_t x, uint32_t y) {
        return (x < 40 && y < 8 ? 0xFF000000u : 0x00FF0000u) | (y << 8) | x;
    });
}

const char kAnimation[] =
    "<sequence><img name=\"sheet.png\"/><framelist>"
    "<frame x=\"0\" y=\"0\" w=\"40\" h=\"8\" regx=\"15\" regy=\"3\"/>"
    "<frame x=\"40\" y=\"0\" w=\"16\" h=\"8\" regx=\"0\" regy=\"0\"/>"
    "</framelist><script>function DoAnim() frames{2}; frames{1} end</script></sequence>";

class SpriteRealDeviceTest : public RealDeviceFixture {
protected:
    void SetUp() override {
        previousHost = SetSpriteHost(&spriteHost);
        RealDeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        Platform()->TestRenderToTexture();
        files.Add("anims/sheet.png", Sheet());
        files.Add("anims/walk.xml", imagefix::Bytes(kAnimation, kAnimation + sizeof kAnimation - 1));
    }
    void TearDown() override {
        spriteHost.tasks.Clear();
        SetSpriteHost(previousHost);
        RealDeviceFixture::TearDown();
        // The renderer took the shared hit-test texture with it.
        EXPECT_FALSE(TSprite::HasHitTestTexture());
    }

    // Draws root (depth -1) on black and reads the back buffer.
    std::vector<uint32_t> DrawAndRead(const TSpritePtr& root, DWORD* width) {
        if (!Renderer()->BeginDraw()) return std::vector<uint32_t>();
        Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0, 1), nullptr);
        if (Renderer()->Begin2d()) {
            Renderer()->SetFilterMode(0);
            TDrawParams screen(TVec2(0, 0), 1.0f, 1.0f, 0);
            screen.blendMode = 1;
            root->Draw(screen, -1);
            Renderer()->End2d();
        }
        Renderer()->EndDraw(false);
        return ReadBack(Context()->GetBackBuffer(), width);
    }

    imagefix::MemoryFiles files;
    TTestSpriteHost spriteHost;
    TSpriteHost* previousHost = nullptr;
};

TEST_F(SpriteRealDeviceTest, HitTestPixelSeesOpaqueAndTransparentPixels) {
    TTexturePtr image = TTexture::Get("anims/sheet.png", TTexture::kGetAlpha);
    ASSERT_TRUE(image);
    TSpritePtr s = TSprite::Create(0, image);
    // Top-left of the sheet at (100, 50): opaque over x 100-139, y 50-57.
    s->GetParams() = TDrawParams(TVec2(100, 50), 1.0f, 1.0f, TDrawParams::kUseOrigin);
    const TDrawParams screen(TVec2(0, 0), 1.0f, 1.0f, 0);
    struct Case {
        int32_t x, y, threshold;
        bool hit;
    };
    const Case cases[] = {
        {101, 52, 128, true},   {139, 57, 255, true},  {150, 52, 128, false},
        {101, 60, 1, false},    {150, 52, -1, true},   {101, 60, -1, true},
        {99, 52, -1, false},    {164, 52, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, s->HitTestPixel(TPoint(c.x, c.y), screen, c.threshold, -1))
            << c.x << "," << c.y << " threshold " << c.threshold;
    EXPECT_TRUE(TSprite::HasHitTestTexture());
    // Mirrored: the opaque columns move to the right end of the bounds.
    s->GetParams().flags |= TDrawParams::kMirrorHorizontal;
    EXPECT_FALSE(s->HitTestPixel(TPoint(101, 52), screen, 128, -1));
    EXPECT_TRUE(s->HitTestPixel(TPoint(160, 52), screen, 128, -1));
    // A child is seen down to the depth only.
    TSpritePtr parent = TSprite::Create(0, image);
    parent->GetParams() = TDrawParams(TVec2(100, 150), 1.0f, 1.0f, TDrawParams::kUseOrigin);
    TSpritePtr child = TSprite::Create(1, image);
    child->GetParams() = TDrawParams(TVec2(30, 0), 1.0f, 1.0f, TDrawParams::kUseOrigin);
    parent->AddChild(child);
    EXPECT_TRUE(parent->HitTestPixel(TPoint(165, 152), screen, 128, -1));
    EXPECT_FALSE(parent->HitTestPixel(TPoint(165, 152), screen, 128, 0));
    // The shared texture goes with the renderer, before the device, while
    // the sprites live on.
    TRenderer::Destroy();
    EXPECT_FALSE(TSprite::HasHitTestTexture());
}

TEST_F(SpriteRealDeviceTest, AnimatedSpritesDrawTheirFrameAroundTheRegistrationPoint) {
    TAnimatedSpritePtr s = TAnimatedSprite::Create(0);
    s->SetImage(TAnimatedTexture::Get("anims/walk"));
    ASSERT_TRUE(s->GetAnimation());
    s->GetParams() = TDrawParams(TVec2(100, 50), 1.0f, 1.0f, 0);
    struct Case {
        uint32_t flags;
        int32_t left;  // screen x of the drawn image's left edge
        bool flipX;
    };
    // 40 pixels, registration 15: mirrored, the drawn image's pixel 25 is at
    // the position.
    for (const Case& c : {Case{0, 85, false}, Case{TDrawParams::kMirrorHorizontal, 75, true}}) {
        s->GetParams().flags = c.flags;
        DWORD width = 0;
        std::vector<uint32_t> back = DrawAndRead(s, &width);
        ASSERT_FALSE(back.empty());
        for (int32_t i = 0; i < 40; ++i) {
            const uint32_t column = c.flipX ? 39 - i : i;
            ASSERT_EQ((3u << 8) | column, back[50 * width + c.left + i] & 0xFFFFFF)
                << "flags " << c.flags << " pixel " << i;
        }
        EXPECT_EQ(0u, back[50 * width + c.left - 1] & 0xFFFFFF);
        EXPECT_EQ(0u, back[50 * width + c.left + 40] & 0xFFFFFF);
        EXPECT_EQ(0u, back[46 * width + c.left] & 0xFFFFFF);  // row 0 is at y 47
    }
    // Frame -1 draws nothing; the transparent frame 1 hides nothing.
    s->SetCurrentFrame(-1);
    DWORD width = 0;
    std::vector<uint32_t> back = DrawAndRead(s, &width);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(0u, back[50 * width + 100] & 0xFFFFFF);
}

TEST_F(SpriteRealDeviceTest, ThePixelTestOfAnAnimatedSpriteLooksAtItsOwnFrame) {
    TAnimatedSpritePtr s = TAnimatedSprite::Create(0);
    s->SetImage(TAnimatedTexture::Get("anims/walk"));
    s->GetParams() = TDrawParams(TVec2(100, 50), 1.0f, 1.0f, 0);
    const TDrawParams screen(TVec2(0, 0), 1.0f, 1.0f, 0);
    s->Play("DoAnim");  // frames{2}: the transparent frame
    EXPECT_EQ(1, s->GetFrame());
    EXPECT_TRUE(s->HitTestPixel(TPoint(105, 55), screen, -1, -1));
    EXPECT_FALSE(s->HitTestPixel(TPoint(105, 55), screen, 1, -1));
    s->SetCurrentFrame(0);
    EXPECT_TRUE(s->HitTestPixel(TPoint(100, 50), screen, 255, -1));
    EXPECT_FALSE(s->HitTestPixel(TPoint(100, 58), screen, -1, -1));  // below the frame
}

}  // namespace
