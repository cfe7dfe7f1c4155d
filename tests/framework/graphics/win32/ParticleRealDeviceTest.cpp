// Particle effects drawn on the real Direct3D 7 device of the test machine:
// one draw per system, quads where the particles are, and a screenshot of a
// frame with an effect (artifacts/particles-frame.bmp).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/core/TAssetManager.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/T2dParticleRenderer.h"
#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TParticleCollection.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {

class ParticleRealDeviceTest : public RealDeviceFixture {
protected:
    void SetUp() override {
        RealDeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        // A white disc on transparent black.
        files.Add("fx/dot.png", imagefix::MakeRgbaPng(16, 16, [](uint32_t x, uint32_t y) {
                      int dx = int(x) - 8, dy = int(y) - 8;
                      return dx * dx + dy * dy < 49 ? 0xFFFFFFFFu : 0u;
                  }));
    }
    void TearDown() override {
        RealDeviceFixture::TearDown();
    }
    // Clears to black and draws the system at origin.
    SurfaceShot DrawFrame(TLuaParticleSystem& system, const TVec3& origin) {
        EXPECT_TRUE(Renderer()->BeginDraw());
        Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0, 1), nullptr);
        EXPECT_TRUE(Renderer()->Begin2d());
        system.Draw(origin);
        Renderer()->End2d();
        Renderer()->EndDraw(false);
        return CaptureWholeSurface(Context()->GetBackBuffer());
    }
    imagefix::MemoryFiles files;
};

TEST_F(ParticleRealDeviceTest, ParticlesLandWhereTheyAre) {
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("SetTexture('fx/dot') SetNumParticles(2) "
                            "pColor:Init(Color(1, 0.5, 0, 1))"));
    EXPECT_EQ(16.0f, static_cast<T2dParticleRenderer*>(system.GetRenderer())->GetTextureSize().x);
    system.CreateParticles(1);
    float* p = system.GetCollection()->LiveList().front();
    p[0] = 40;
    p[1] = 30;
    SurfaceShot f = DrawFrame(system, TVec3(100, 100, 0));
    ASSERT_FALSE(f.pixels.empty());
    // The disc's centre at (140, 130), orange; outside the quad black.
    uint32_t centre = f.At(140, 130);
    EXPECT_GT((centre >> 16) & 0xFF, 0xF0u);
    EXPECT_NEAR(0x80, int((centre >> 8) & 0xFF), 2);
    EXPECT_LT(centre & 0xFF, 0x10u);
    EXPECT_EQ(0u, f.At(140, 110));
    EXPECT_EQ(0u, f.At(120, 130));
}

TEST_F(ParticleRealDeviceTest, EffectFrameScreenshot) {
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load(
        "local v = Allocate(2) pAge = Allocate(1)\n"
        "SetTexture('fx/dot') SetBlendMode(kBlendAdditiveAlpha) SetNumParticles(300)\n"
        "pPosition:Init(fRange(Vec2(-4, -4), Vec2(4, 4)))\n"
        "v:Init(f2dRadius(120))\n"
        "pAge:Init(0)\n"
        "pScale:Init(fRange(0.5, 1.2))\n"
        "pPosition:Anim(pPosition + fTimeScale(v))\n"
        "v:Anim(v + fTimeScale(Vec2(0, 90)))\n"
        "pColor:Anim(fFade(pAge, Color(1, 1, 0.4, 1), 1500, Color(1, 0.2, 0, 0)))\n"
        "pAge:Anim(pAge + fAge())\n"
        "Anim(fExpire(fGreater(pAge, 1500)))\n"
        "local rate = NewParticleGenerator()\n"
        "function Update(s) CreateParticles(rate(150, s * 1000)) end\n"));
    for (int i = 0; i < 60; ++i) system.Update(20);
    ASSERT_GT(system.GetCollection()->Count(), 100u);
    SurfaceShot f = DrawFrame(system, TVec3(240, 160, 0));
    ASSERT_FALSE(f.pixels.empty());
    size_t lit = 0;
    for (uint32_t px : f.pixels) lit += (px & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 2000u);
    std::filesystem::create_directories("../../artifacts");
    EXPECT_TRUE(SaveShotBmp(f, "../../artifacts/particles-frame.bmp"));
    EXPECT_TRUE(std::filesystem::exists("../../artifacts/particles-frame.bmp"));
}

}  // namespace
