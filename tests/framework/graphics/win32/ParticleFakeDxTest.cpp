// The 2D particle renderer through the real renderer and back-end on the
// DirectX doubles: what reaches the device for one system's draw.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "framework/core/TPackedColor.h"
#include "framework/graphics/T2dParticleRenderer.h"
#include "framework/graphics/TVertexList.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

class ParticleFakeDxTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
    }
};

TEST_F(ParticleFakeDxTest, OneIndexedTriangleListPerSystem) {
    T2dParticleRenderer renderer;
    float blend[4] = {2, 0, 0, 0};
    renderer.SetParameter("blendmode", blend);
    std::vector<float> a = {10, 20, 0, -1, 1, 1, 0, 0, 1, 0};
    std::vector<float> b = {30, 40, 0, -1, 2, 0, 1, 0, 0.5f, 0};
    std::list<float*> live = {a.data(), b.data()};
    ASSERT_TRUE(Renderer()->BeginDraw(false));
    ASSERT_TRUE(Renderer()->Begin2d());
    world->draws.clear();
    world->calls.clear();
    renderer.Draw(TVec3(100, 50, 0), 1.0f, live, 8);
    Renderer()->End2d();
    Renderer()->EndDraw(false);
    ASSERT_EQ(1u, world->draws.size());
    const FakeDraw& d = world->draws[0];
    EXPECT_EQ(DWORD(D3DPT_TRIANGLELIST), d.primitive);
    EXPECT_EQ(8u, d.count);
    EXPECT_EQ((std::vector<WORD>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}), d.indices);
    ASSERT_EQ(8u * 32, d.bytes.size());
    TTransformedVertex v[8];
    std::memcpy(v, d.bytes.data(), sizeof v);
    // No texture: 1 x 1 pixel quads, the second scaled by 2.
    EXPECT_FLOAT_EQ(109.0f, v[0].x);
    EXPECT_FLOAT_EQ(69.0f, v[0].y);
    EXPECT_FLOAT_EQ(110.0f, v[3].x);
    EXPECT_FLOAT_EQ(70.0f, v[3].y);
    EXPECT_FLOAT_EQ(128.5f, v[4].x);
    EXPECT_FLOAT_EQ(130.5f, v[7].x);  // twice as wide
    EXPECT_EQ(0xFFFF0000u, v[0].diffuse);
    EXPECT_EQ(0x7F00FF00u, v[4].diffuse);
    // The system's blend mode holds for its draw and the normal one is put
    // back after it.
    const std::string destBlend = "device.RS " + std::to_string(int(D3DRENDERSTATE_DESTBLEND)) + "=";
    long atDraw = -1, after = -1;
    bool drawn = false;
    for (const std::string& c : world->calls) {
        if (c.rfind("device.DrawIndexedPrimitive", 0) == 0) drawn = true;
        if (c.rfind(destBlend, 0) != 0) continue;
        (drawn ? after : atDraw) = std::stol(c.substr(destBlend.size()));
    }
    EXPECT_TRUE(drawn);
    EXPECT_EQ(long(D3DBLEND_ONE), atDraw);
    EXPECT_EQ(long(D3DBLEND_INVSRCALPHA), after);
}

}  // namespace
