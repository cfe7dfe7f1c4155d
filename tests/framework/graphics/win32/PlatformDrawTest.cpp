// Frame drawing on the back-end: frames and their failures, sections, device
// states, viewport and clipping, the 2D projection, vertex drawing and fills,
// over the Direct3D test double.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/TVertexList.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

// The vertex layouts go to the device unchanged.
static_assert(sizeof(TUnlitVertex) == sizeof(D3DVERTEX), "D3DVERTEX layout");
static_assert(offsetof(TUnlitVertex, nx) == offsetof(D3DVERTEX, nx), "D3DVERTEX layout");
static_assert(offsetof(TUnlitVertex, u) == offsetof(D3DVERTEX, tu), "D3DVERTEX layout");
static_assert(sizeof(TLitVertex) == sizeof(D3DLVERTEX), "D3DLVERTEX layout");
static_assert(offsetof(TLitVertex, diffuse) == offsetof(D3DLVERTEX, color), "D3DLVERTEX layout");
static_assert(offsetof(TLitVertex, specular) == offsetof(D3DLVERTEX, specular),
              "D3DLVERTEX layout");
static_assert(offsetof(TLitVertex, u) == offsetof(D3DLVERTEX, tu), "D3DLVERTEX layout");
static_assert(sizeof(TTransformedVertex) == sizeof(D3DTLVERTEX), "D3DTLVERTEX layout");
static_assert(offsetof(TTransformedVertex, rhw) == offsetof(D3DTLVERTEX, rhw),
              "D3DTLVERTEX layout");
static_assert(offsetof(TTransformedVertex, diffuse) == offsetof(D3DTLVERTEX, color),
              "D3DTLVERTEX layout");

namespace {

std::string RS(int state, unsigned long value) {
    char text[64];
    snprintf(text, sizeof(text), "device.RS %d=%lu", state, value);
    return text;
}

std::string TSS(int state, unsigned long value) {
    char text[64];
    snprintf(text, sizeof(text), "device.TSS 0 %d=%lu", state, value);
    return text;
}

// A stand-in for a texture: the link below hands out its surface and size.
struct FakeTexture {
    IDirectDrawSurface7* surface;
    int width, height;
    bool simple;
};

const FakeTexture& AsFake(const TTexture& t) { return reinterpret_cast<const FakeTexture&>(t); }

const TTextureLink kLink = {
    [](const TTexture& t) { return AsFake(t).simple; },
    [](const TTexture& t) { return static_cast<void*>(AsFake(t).surface); },
    [](const TTexture& t) { return static_cast<int32_t>(AsFake(t).width); },
    [](const TTexture& t) { return static_cast<int32_t>(AsFake(t).height); },
    []() { return static_cast<TTextureData*>(nullptr); },
    nullptr,
};

// A texture pointer that only carries the stand-in's address (made with the
// aliasing constructor, so nothing of a real texture is touched).
std::shared_ptr<TTexture> Wrap(FakeTexture* fake) {
    static const std::shared_ptr<int> keeper = std::make_shared<int>(0);
    return std::shared_ptr<TTexture>(keeper, reinterpret_cast<TTexture*>(fake));
}

class PlatformDrawTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        // These tests read the states each operation asks for: the device
        // state cache sends every one (its own tests are DeviceStateCacheTest).
        Data()->mStateCache.SetEnabled(false);
        world->calls.clear();
        host.traces.clear();
    }
    void TearDown() override {
        SetTextureLink(nullptr);
        DisplayFixture::TearDown();
    }
    // The entries of the journal that are state changes, in order.
    std::vector<std::string> States() {
        std::vector<std::string> out;
        for (const std::string& c : world->calls)
            if (c.compare(0, 9, "device.RS") == 0 || c.compare(0, 10, "device.TSS") == 0 ||
                c.compare(0, 19, "device.SetTransform") == 0)
                out.push_back(c);
        world->calls.clear();
        return out;
    }
    const TLitVertex* DrawnVertices(size_t draw) {
        return reinterpret_cast<const TLitVertex*>(world->draws.at(draw).bytes.data());
    }
};

TEST_F(PlatformDrawTest, FrameRefusals) {
    Platform()->MarkNeedsRestore();
    EXPECT_FALSE(Platform()->BeginDraw(false));
    Data()->mNeedsRestore = false;
    world->Inject("front.GetFlipStatus", DDERR_WASSTILLDRAWING);
    EXPECT_FALSE(Platform()->BeginDraw(false));
    world->Inject("device.BeginScene", D3DERR_SCENE_IN_SCENE);
    EXPECT_FALSE(Platform()->BeginDraw(false));
    EXPECT_FALSE(Data()->mInScene);
    EXPECT_EQ(1, world->Count("device.BeginScene"));
    EXPECT_EQ(0u, Data()->mWorkingCount);
    // Ending a frame that never began does nothing.
    Platform()->EndDraw(true);
    EXPECT_FALSE(world->Has("device.EndScene"));
}

TEST_F(PlatformDrawTest, BeginDrawClearsTheDepthOfTheWholeDisplay) {
    Platform()->SetViewport(10, 20, 110, 120);
    world->calls.clear();
    ASSERT_TRUE(Platform()->BeginDraw(false));
    const std::vector<std::string> expected = {
        "device.BeginScene", "device.SetViewport 0,0,480,360", "device.Clear 0 2 1",
        "device.SetViewport 10,20,100,100"};
    EXPECT_EQ(expected, world->calls);
    EXPECT_EQ(1u, Data()->mWorkingCount);
    EXPECT_TRUE(Data()->mInScene);
    world->calls.clear();
    Platform()->EndDraw(true);
    ASSERT_EQ(2u, world->calls.size());
    EXPECT_EQ("device.EndScene", world->calls[0]);
    EXPECT_EQ(0u, world->calls[1].find("front.Blt"));
}

TEST_F(PlatformDrawTest, LostSurfaceAtSceneStartRestoresAndRetries) {
    world->Inject("device.BeginScene", DDERR_SURFACELOST);
    ASSERT_TRUE(Platform()->BeginDraw(false));
    EXPECT_TRUE(host.HasTrace("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene"));
    // No frame had been shown: the restore set the display up again.
    EXPECT_EQ(2, world->directDrawCreated);
    EXPECT_EQ(2, world->Count("device.BeginScene"));
    Platform()->EndDraw(false);

    // During a restore the frame is only refused.
    Data()->mInRestore = true;
    world->Inject("device.BeginScene", DDERR_SURFACELOST);
    EXPECT_FALSE(Platform()->BeginDraw(false));
    EXPECT_TRUE(Data()->mNeedsRestore);
    Data()->mInRestore = false;
}

TEST_F(PlatformDrawTest, EndDrawFailures) {
    ASSERT_TRUE(Platform()->BeginDraw(false));
    host.drawingSuspended = true;
    world->calls.clear();
    Platform()->EndDraw(true);
    EXPECT_TRUE(world->Has("device.EndScene"));
    EXPECT_FALSE(world->Has("front.Blt"));
    host.drawingSuspended = false;

    ASSERT_TRUE(Platform()->BeginDraw(false));
    world->Inject("device.EndScene", D3DERR_SCENE_END_FAILED);
    world->calls.clear();
    Platform()->EndDraw(true);
    EXPECT_FALSE(world->Has("front.Blt"));
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_EQ(1, world->directDrawCreated);

    Data()->mNeedsRestore = false;
    ASSERT_TRUE(Platform()->BeginDraw(false));
    world->Inject("front.Blt", DDERR_GENERIC);
    Platform()->EndDraw(true);
    EXPECT_TRUE(host.HasTrace(
        "TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene"));
    // Three frames had been begun: the restore restored the surfaces.
    EXPECT_TRUE(world->Has("dd.RestoreAllSurfaces"));
    EXPECT_EQ(1, world->directDrawCreated);
}

TEST_F(PlatformDrawTest, SectionStates) {
    ASSERT_TRUE(Platform()->Begin2d());
    const std::vector<std::string> twoD = {
        RS(D3DRENDERSTATE_SPECULARENABLE, 0),
        RS(D3DRENDERSTATE_CLIPPING, 0),
        TSS(D3DTSS_ADDRESSU, 3),
        TSS(D3DTSS_ADDRESSV, 3),
        RS(D3DRENDERSTATE_SRCBLEND, 5),
        RS(D3DRENDERSTATE_DESTBLEND, 6),
        RS(D3DRENDERSTATE_ALPHABLENDENABLE, 1),
        RS(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF),
        TSS(D3DTSS_COLORARG1, 2),
        TSS(D3DTSS_COLOROP, 4),
        TSS(D3DTSS_ALPHAARG1, 2),
        TSS(D3DTSS_ALPHAOP, 4),
        TSS(D3DTSS_MINFILTER, 2),
        TSS(D3DTSS_MAGFILTER, 2),
        TSS(D3DTSS_MIPFILTER, 3),
        RS(D3DRENDERSTATE_ZENABLE, 0),
        RS(D3DRENDERSTATE_ZWRITEENABLE, 0),
        RS(D3DRENDERSTATE_CULLMODE, 1),
        "device.SetTransform 1",
        "device.SetTransform 2",
    };
    EXPECT_EQ(twoD, States());
    ASSERT_TRUE(Platform()->Begin3d());
    const std::vector<std::string> threeD = {
        RS(D3DRENDERSTATE_SPECULARENABLE, 1),
        RS(D3DRENDERSTATE_CLIPPING, 1),
        RS(D3DRENDERSTATE_ZENABLE, 1),
        RS(D3DRENDERSTATE_ZWRITEENABLE, 1),
        RS(D3DRENDERSTATE_SRCBLEND, 5),
        RS(D3DRENDERSTATE_DESTBLEND, 6),
        RS(D3DRENDERSTATE_ALPHABLENDENABLE, 1),
        RS(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF),
        TSS(D3DTSS_COLORARG1, 2),
        TSS(D3DTSS_COLOROP, 4),
        TSS(D3DTSS_ALPHAARG1, 2),
        TSS(D3DTSS_ALPHAOP, 4),
        TSS(D3DTSS_MINFILTER, 2),
        TSS(D3DTSS_MAGFILTER, 2),
        TSS(D3DTSS_MIPFILTER, 3),
        TSS(D3DTSS_ADDRESSU, 1),
        TSS(D3DTSS_ADDRESSV, 1),
        RS(D3DRENDERSTATE_CULLMODE, 3),
    };
    EXPECT_EQ(threeD, States());
}

TEST_F(PlatformDrawTest, BlendModesAndTextureStages) {
    Platform()->SetBlendMode(7);
    EXPECT_EQ((std::vector<std::string>{RS(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF),
                                        TSS(D3DTSS_COLORARG1, 2), TSS(D3DTSS_COLOROP, 4),
                                        TSS(D3DTSS_ALPHAARG1, 2), TSS(D3DTSS_ALPHAOP, 4)}),
              States());
    EXPECT_EQ(7, Data()->mBlendMode);
    Platform()->SetBlendMode(1);
    EXPECT_EQ((std::vector<std::string>{RS(D3DRENDERSTATE_ALPHABLENDENABLE, 0),
                                        RS(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF),
                                        TSS(D3DTSS_COLORARG1, 2), TSS(D3DTSS_COLOROP, 4),
                                        TSS(D3DTSS_ALPHAARG1, 3), TSS(D3DTSS_ALPHAOP, 2)}),
              States());
    Platform()->SetBlendMode(4);
    EXPECT_EQ(1u, world->renderStates[D3DRENDERSTATE_SRCBLEND]);
    EXPECT_EQ(3u, world->renderStates[D3DRENDERSTATE_DESTBLEND]);
    Platform()->SetBlendMode(3);
    EXPECT_EQ(1u, world->renderStates[D3DRENDERSTATE_SRCBLEND]);
    EXPECT_EQ(4u, world->renderStates[D3DRENDERSTATE_DESTBLEND]);
    Platform()->SetBlendMode(2);
    EXPECT_EQ(5u, world->renderStates[D3DRENDERSTATE_SRCBLEND]);
    EXPECT_EQ(2u, world->renderStates[D3DRENDERSTATE_DESTBLEND]);
    EXPECT_EQ(1u, world->renderStates[D3DRENDERSTATE_ALPHABLENDENABLE]);
}

TEST_F(PlatformDrawTest, FilterAndAddressModes) {
    Platform()->SetFilterMode(0);
    EXPECT_EQ((std::vector<std::string>{TSS(D3DTSS_MINFILTER, 1), TSS(D3DTSS_MAGFILTER, 1),
                                        TSS(D3DTSS_MIPFILTER, 2)}),
              States());
    Platform()->SetFilterMode(5);
    EXPECT_TRUE(States().empty());
    Platform()->SetTextureAddress(1, 2);
    Platform()->SetTextureAddress(0, 9);
    EXPECT_EQ((std::vector<std::string>{TSS(D3DTSS_ADDRESSU, 1), TSS(D3DTSS_ADDRESSV, 2),
                                        TSS(D3DTSS_ADDRESSU, 3), TSS(D3DTSS_ADDRESSV, 3)}),
              States());
}

TEST_F(PlatformDrawTest, SetTextureBindsTheSurface) {
    Platform()->SetTexture(nullptr);
    EXPECT_EQ("device.SetTexture 0 none", world->calls.at(0));
    EXPECT_EQ(5u, States().size());  // texture factor and four stage states
    SetTextureLink(&kLink);
    FakeTexture fake = {world->back, 64, 32, false};
    Platform()->SetTexture(Wrap(&fake));
    EXPECT_EQ("device.SetTexture 0 surface", world->calls.at(0));
    EXPECT_EQ(static_cast<IDirectDrawSurface7*>(world->back), world->boundTexture);
    // Not while the display is marked for restore.
    world->calls.clear();
    Platform()->MarkNeedsRestore();
    Platform()->SetTexture(nullptr);
    EXPECT_TRUE(world->calls.empty());
}

struct ViewportCase {
    const char* what;
    TRect viewport;
    TRect clip;
    const char* device;
};

TEST_F(PlatformDrawTest, DeviceViewportTable) {
    const ViewportCase cases[] = {
        {"whole display", {0, 0, 480, 360}, {0, 0, 480, 360}, "device.SetViewport 0,0,480,360"},
        {"left of and above the clip",
         {-10, -10, 470, 350},
         {0, 0, 480, 360},
         "device.SetViewport 0,0,470,350"},
        {"beyond the display",
         {600, 400, 700, 500},
         {0, 0, 480, 360},
         "device.SetViewport 479,359,1,1"},
        {"cut by the clip",
         {100, 50, 300, 200},
         {150, 80, 480, 360},
         "device.SetViewport 150,80,150,120"},
    };
    for (const ViewportCase& c : cases) {
        Platform()->SetClipRect(c.clip);
        world->calls.clear();
        Platform()->SetViewport(c.viewport.left, c.viewport.top, c.viewport.right,
                                c.viewport.bottom);
        ASSERT_EQ(1u, world->calls.size()) << c.what;
        EXPECT_EQ(c.device, world->calls[0]) << c.what;
        int l, t, r, b;
        Platform()->GetViewport(&l, &t, &r, &b);
        EXPECT_EQ(c.viewport, TRect(l, t, r, b)) << c.what;
    }
}

TEST_F(PlatformDrawTest, TwoDimensionalProjectionFollowsTheViewport) {
    Platform()->SetViewport(-10, -10, 470, 350);
    ASSERT_TRUE(Platform()->BeginDraw(false));
    ASSERT_TRUE(Renderer()->Begin2d());
    TLitVertex quad[4] = {};
    Renderer()->DrawVertices(D3DPT_TRIANGLEFAN, TVertexList::MakeLit(quad, 4));
    // Orthographic projection of l 10.5, r 480.5, b 360.5, t 10.5 (drawing
    // stays relative to (-10, -10)), z passed through.
    const D3DMATRIX& m = world->transforms[D3DTRANSFORMSTATE_PROJECTION];
    EXPECT_FLOAT_EQ(2.0f / 470.0f, m._11);
    EXPECT_FLOAT_EQ(-2.0f / 350.0f, m._22);
    EXPECT_FLOAT_EQ(1.0f, m._33);
    EXPECT_FLOAT_EQ(0.0f, m._34);
    EXPECT_FLOAT_EQ(491.0f / -470.0f, m._41);
    EXPECT_FLOAT_EQ(371.0f / 350.0f, m._42);
    EXPECT_FLOAT_EQ(0.0f, m._43);
    EXPECT_FLOAT_EQ(1.0f, m._44);
    // The same matrix in the back-end's projection field.
    EXPECT_FLOAT_EQ(m._41, Data()->mProjection.m[3][0]);
    // Drawing (10, 10), the play area's corner, lands half a pixel before
    // the first pixel of the device viewport (pixel centres are whole).
    const float x = 10.0f * m._11 + m._41;
    const float y = 10.0f * m._22 + m._42;
    EXPECT_NEAR(-0.5f, (x + 1.0f) / 2.0f * 470.0f, 1e-3);
    EXPECT_NEAR(-0.5f, (1.0f - y) / 2.0f * 350.0f, 1e-3);
    Renderer()->End2d();
    Platform()->EndDraw(false);
}

TEST_F(PlatformDrawTest, BadViewportKeepsTheOldOne) {
    Platform()->SetViewport(5, 6, 7, 8);
    world->Inject("device.SetViewport", DDERR_INVALIDPARAMS);
    Platform()->SetViewport(1, 2, 3, 4);
    EXPECT_TRUE(host.HasTrace("Bad viewport: 1, 2, 3, 4"));
    int l, t, r, b;
    Platform()->GetViewport(&l, &t, &r, &b);
    EXPECT_EQ(TRect(5, 6, 7, 8), TRect(l, t, r, b));
}

TEST_F(PlatformDrawTest, ViewportStack) {
    Platform()->SetClipRect(TRect(0, 0, 200, 200));
    Platform()->PushViewport(10, 10, 300, 300);
    Platform()->PushViewport(20, 20, 40, 40);
    world->calls.clear();
    EXPECT_EQ(DD_OK, Platform()->PopViewport());
    // Restored without the clip rectangle.
    EXPECT_EQ((std::vector<std::string>{"device.SetViewport 10,10,290,290"}), world->calls);
    Platform()->PopViewport();
    int l, t, r, b;
    Platform()->GetViewport(&l, &t, &r, &b);
    EXPECT_EQ(TRect(0, 0, 480, 360), TRect(l, t, r, b));
    // An empty stack is ignored with a trace line.
    world->calls.clear();
    EXPECT_EQ(0, Platform()->PopViewport());
    EXPECT_TRUE(host.HasTrace("PopViewport called with no saved viewport"));
    EXPECT_TRUE(world->calls.empty());
}

TEST_F(PlatformDrawTest, VertexFormatsAndDrawFailures) {
    ASSERT_TRUE(Platform()->BeginDraw(false));
    ASSERT_TRUE(Renderer()->Begin2d());
    TTransformedVertex screen[3] = {};
    TUnlitVertex unlit[3] = {};
    world->calls.clear();
    Renderer()->DrawVertices(D3DPT_LINELIST, TVertexList::MakeTransformed(screen, 2));
    EXPECT_EQ(
        (std::vector<std::string>{RS(D3DRENDERSTATE_LIGHTING, 0), "device.DrawPrimitive 2 1c4 2"}),
        world->calls);
    world->calls.clear();
    Renderer()->DrawVertices(D3DPT_TRIANGLELIST, TVertexList::MakeUnlit(unlit, 3));
    EXPECT_EQ((std::vector<std::string>{RS(D3DRENDERSTATE_LIGHTING, 1), "device.SetTransform 3",
                                        "device.DrawPrimitive 4 112 3"}),
              world->calls);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
    world->calls.clear();
    Renderer()->DrawIndexedVertices(D3DPT_TRIANGLELIST, TVertexList::MakeUnlit(unlit, 3), indices,
                                    6);
    EXPECT_EQ("device.DrawIndexedPrimitive 4 112 3 6", world->calls.back());
    EXPECT_EQ((std::vector<WORD>{0, 1, 2, 2, 1, 0}), world->draws.back().indices);

    // A failed draw marks the display for restore.
    world->Inject("device.DrawPrimitive", D3DERR_INVALIDVERTEXTYPE);
    Renderer()->DrawVertices(D3DPT_TRIANGLELIST, TVertexList::MakeUnlit(unlit, 3));
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_FALSE(Data()->mLowMemoryVideo);
    Renderer()->End2d();
}

TEST_F(PlatformDrawTest, FillInAFrameIsAnOpaqueQuad) {
    Renderer()->PushViewport(TRect(100, 50, 300, 250));
    ASSERT_TRUE(Renderer()->BeginDraw(false));
    world->draws.clear();
    Renderer()->FillRect(TRect(10, 20, 40, 60), TVec4(1.0f, 0.5f, 0.25f, 0.5f), nullptr);
    ASSERT_EQ(1u, world->draws.size());
    const FakeDraw& d = world->draws[0];
    EXPECT_EQ(static_cast<DWORD>(D3DPT_TRIANGLEFAN), d.primitive);
    EXPECT_EQ(0x1E2u, d.fvf);
    EXPECT_EQ(4u, d.count);
    const TLitVertex* v = DrawnVertices(0);
    // Corners relative to the viewport; opaque whatever the colour's alpha.
    const float x[4] = {10, 40, 40, 10};
    const float y[4] = {20, 20, 60, 60};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(x[k], v[k].x) << k;
        EXPECT_EQ(y[k], v[k].y) << k;
        EXPECT_EQ(0xFFFF7F3Fu, v[k].diffuse) << k;
    }
    // Drawn in alpha blending mode without a texture, in a 2D section that
    // the fill opened and closed.
    EXPECT_EQ(0, Data()->mBlendMode);
    EXPECT_EQ(nullptr, world->boundTexture);
    EXPECT_FALSE(Renderer()->IsIn2d());

    // Inside a 3D section: the section is closed for the fill and reopened.
    ASSERT_TRUE(Renderer()->Begin3d());
    Renderer()->FillRect(TRect(0, 0, 5, 5), TVec4(0, 0, 0, 1), nullptr);
    EXPECT_EQ(2u, world->draws.size());
    EXPECT_TRUE(Renderer()->IsIn3d());
    Renderer()->End3d();
    Renderer()->EndDraw(false);
    Renderer()->PopViewport();
}

TEST_F(PlatformDrawTest, FillOutsideAFrameIsAColourFill) {
    Renderer()->PushClipRect(TRect(0, 0, 480, 360));
    world->fills.clear();
    Renderer()->FillRect(TRect(-20, 300, 100, 400), TVec4(1.0f, 0.5f, 0.0f, 1.0f), nullptr);
    ASSERT_EQ(1u, world->fills.size());
    EXPECT_EQ("back", world->fills[0].target);
    EXPECT_EQ(0, world->fills[0].rect.left);
    EXPECT_EQ(300, world->fills[0].rect.top);
    EXPECT_EQ(100, world->fills[0].rect.right);
    EXPECT_EQ(360, world->fills[0].rect.bottom);
    EXPECT_EQ(0xFF7F00u, world->fills[0].colour);
    // Outside the clip rectangle: nothing.
    Renderer()->SetClipRect(TRect(0, 0, 50, 50));
    Renderer()->FillRect(TRect(60, 60, 100, 100), TVec4(1, 1, 1, 1), nullptr);
    EXPECT_EQ(1u, world->fills.size());

    // A texture fills its own surface, cut to its size.
    SetTextureLink(&kLink);
    FakeTexture fake = {world->back, 64, 32, false};
    Renderer()->FillRect(TRect(10, 10, 100, 100), TVec4(0, 0, 1, 0.5f), Wrap(&fake));
    ASSERT_EQ(2u, world->fills.size());
    EXPECT_EQ(10, world->fills[1].rect.left);
    EXPECT_EQ(64, world->fills[1].rect.right);
    EXPECT_EQ(32, world->fills[1].rect.bottom);
    EXPECT_EQ(0xFFu, world->fills[1].colour);
}

TEST_F(PlatformDrawTest, EmbeddedFillIsScaled) {
    host.embedded = true;
    host.scale = 1.5f;
    Renderer()->PushClipRect(TRect(0, 0, 480, 360));
    world->fills.clear();
    Renderer()->FillRect(TRect(10, 20, 30, 41), TVec4(0, 0, 0, 0), nullptr);
    ASSERT_EQ(1u, world->fills.size());
    EXPECT_EQ(15, world->fills[0].rect.left);
    EXPECT_EQ(30, world->fills[0].rect.top);
    EXPECT_EQ(45, world->fills[0].rect.right);
    EXPECT_EQ(61, world->fills[0].rect.bottom);
    EXPECT_EQ(0u, world->fills[0].colour);
}

}  // namespace
