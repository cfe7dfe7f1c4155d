// TRenderer: the logged refusals of the frame protocol, the clip stack, the
// current texture, fills relative to the viewport, the frame rate and the
// overlay, over the Direct3D test double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/TVertexList.h"
#include "tests/framework/graphics/TextTestSupport.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

struct FakeTexture {
    bool simple;
};

const TTextureLink kLink = {
    [](const TTexture& t) { return reinterpret_cast<const FakeTexture&>(t).simple; },
    [](const TTexture&) { return static_cast<void*>(nullptr); },
    [](const TTexture&) { return static_cast<int32_t>(16); },
    [](const TTexture&) { return static_cast<int32_t>(16); },
    nullptr,
    nullptr,
};

// A texture pointer that only carries the stand-in's address (made with the
// aliasing constructor, so nothing of a real texture is touched).
std::shared_ptr<TTexture> Wrap(FakeTexture* fake) {
    static const std::shared_ptr<int> keeper = std::make_shared<int>(0);
    return std::shared_ptr<TTexture>(keeper, reinterpret_cast<TTexture*>(fake));
}

class RendererTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        Renderer()->PushClipRect(TRect(0, 0, 480, 360));
        world->calls.clear();
        host.traces.clear();
    }
    void TearDown() override {
        SetTextureLink(nullptr);
        DisplayFixture::TearDown();
    }
};

struct RefusalCase {
    const char* what;
    std::function<void(TRenderer*)> prepare;
    std::function<bool(TRenderer*)> call;  // false: the call was refused
    const char* trace;
};

TEST_F(RendererTest, ProtocolRefusalsAreLoggedAndChangeNothing) {
    TLitVertex v[3] = {};
    const uint16_t indices[3] = {0, 1, 2};
    const RefusalCase cases[] = {
        {"Begin2d twice", [](TRenderer* r) { r->Begin2d(); },
         [](TRenderer* r) { return r->Begin2d(); }, "Begin2d called when already in Begin2d state"},
        {"Begin2d in 3D", [](TRenderer* r) { r->Begin3d(); },
         [](TRenderer* r) { return r->Begin2d(); }, "Begin2d called when already in Begin3d state"},
        {"Begin3d in 2D", [](TRenderer* r) { r->Begin2d(); },
         [](TRenderer* r) { return r->Begin3d(); }, "Begin3d called when already in Begin2d state"},
        {"Begin3d twice", [](TRenderer* r) { r->Begin3d(); },
         [](TRenderer* r) { return r->Begin3d(); }, "Begin3d called when already in Begin3d state"},
        {"End2d outside", [](TRenderer*) {},
         [](TRenderer* r) {
             r->End2d();
             return false;
         },
         "End2d called when not in Begin2d state"},
        {"End3d outside", [](TRenderer*) {},
         [](TRenderer* r) {
             r->End3d();
             return false;
         },
         "End3d called when not in Begin3d state"},
        {"DrawVertices outside", [](TRenderer*) {},
         [&](TRenderer* r) {
             r->DrawVertices(D3DPT_TRIANGLELIST, TVertexList::MakeLit(v, 3));
             return false;
         },
         "DrawVertices called when not in Begin2d or Begin3d state"},
        {"DrawIndexedVertices outside", [](TRenderer*) {},
         [&](TRenderer* r) {
             r->DrawIndexedVertices(D3DPT_TRIANGLELIST, TVertexList::MakeLit(v, 3), indices, 3);
             return false;
         },
         "DrawIndexedVertices called when not in Begin2d or Begin3d state"},
    };
    for (const RefusalCase& c : cases) {
        c.prepare(Renderer());
        const bool in2d = Renderer()->IsIn2d();
        const bool in3d = Renderer()->IsIn3d();
        host.traces.clear();
        world->calls.clear();
        EXPECT_FALSE(c.call(Renderer())) << c.what;
        EXPECT_EQ(std::vector<std::string>{c.trace}, host.traces) << c.what;
        EXPECT_TRUE(world->calls.empty()) << c.what;
        EXPECT_EQ(in2d, Renderer()->IsIn2d()) << c.what;
        EXPECT_EQ(in3d, Renderer()->IsIn3d()) << c.what;
        // The first section is still open and closes normally.
        if (in2d) Renderer()->End2d();
        if (in3d) Renderer()->End3d();
        EXPECT_EQ(1u, host.traces.size()) << c.what;
    }
}

TEST_F(RendererTest, FrameFlags) {
    EXPECT_FALSE(Renderer()->IsDrawing());
    ASSERT_TRUE(Renderer()->BeginDraw());
    EXPECT_TRUE(Renderer()->IsDrawing());
    // No drawing into a texture while a frame is open.
    FakeTexture plain = {false};
    SetTextureLink(&kLink);
    EXPECT_FALSE(Renderer()->BeginDrawToTexture(Wrap(&plain), 0));
    Renderer()->EndDraw(true);
    EXPECT_FALSE(Renderer()->IsDrawing());
    // Nor into a simple texture.
    FakeTexture simple = {true};
    EXPECT_FALSE(Renderer()->BeginDrawToTexture(Wrap(&simple), 0));
    // A refused frame leaves the flag clear.
    Platform()->MarkNeedsRestore();
    EXPECT_FALSE(Renderer()->BeginDraw());
    EXPECT_FALSE(Renderer()->IsDrawing());
}

TEST_F(RendererTest, ClipStackKeepsItsBottomEntry) {
    EXPECT_EQ(TRect(0, 0, 480, 360), Renderer()->GetClipRect());
    world->calls.clear();
    Renderer()->PopClipRect();
    EXPECT_TRUE(world->calls.empty());
    EXPECT_EQ(TRect(0, 0, 480, 360), Renderer()->GetClipRect());

    Renderer()->PushClipRect(TRect(10, 10, 50, 50));
    EXPECT_EQ(TRect(10, 10, 50, 50), Data()->mClipRect);
    Renderer()->SetClipRect(TRect(20, 20, 40, 40));
    EXPECT_EQ(TRect(20, 20, 40, 40), Renderer()->GetClipRect());
    EXPECT_EQ(TRect(20, 20, 40, 40), Data()->mClipRect);
    world->calls.clear();
    Renderer()->PopClipRect();
    EXPECT_EQ(TRect(0, 0, 480, 360), Data()->mClipRect);
    EXPECT_EQ((std::vector<std::string>{"device.SetViewport 0,0,480,360"}), world->calls);
}

TEST_F(RendererTest, SimpleTexturesAreNeverCurrent) {
    SetTextureLink(&kLink);
    FakeTexture simple = {true};
    FakeTexture plain = {false};
    Renderer()->SetTexture(Wrap(&plain));
    EXPECT_TRUE(Renderer()->GetCurrentTexture());
    Renderer()->SetTexture(Wrap(&simple));
    EXPECT_FALSE(Renderer()->GetCurrentTexture());
    EXPECT_EQ(nullptr, world->boundTexture);
    // Ending a 2D section drops the current texture.
    Renderer()->SetTexture(Wrap(&plain));
    ASSERT_TRUE(Renderer()->Begin2d());
    Renderer()->End2d();
    EXPECT_FALSE(Renderer()->GetCurrentTexture());
}

TEST_F(RendererTest, FillWithoutTextureIsRelativeToTheViewport) {
    Renderer()->PushViewport(TRect(100, 50, 200, 150));
    world->fills.clear();
    Renderer()->FillRect(TRect(-10, 10, 50, 500), TVec4(1, 1, 1, 1), nullptr);
    ASSERT_EQ(1u, world->fills.size());
    // Moved by (100, 50) and cut to the viewport.
    EXPECT_EQ(100, world->fills[0].rect.left);
    EXPECT_EQ(60, world->fills[0].rect.top);
    EXPECT_EQ(150, world->fills[0].rect.right);
    EXPECT_EQ(150, world->fills[0].rect.bottom);
    Renderer()->PopViewport();
    EXPECT_EQ(TRect(0, 0, 480, 360), Renderer()->GetViewport());
}

TEST_F(RendererTest, FrameRateEveryFifteenthFrame) {
    for (int i = 0; i < 14; ++i) {
        Renderer()->EndDraw(false);
        host.now += 10;
        EXPECT_EQ(0.0f, Renderer()->GetFramesPerSecond()) << i;
    }
    Renderer()->EndDraw(false);  // 15th: 140 ms after the first
    EXPECT_FLOAT_EQ(15000.0f / 140.0f, Renderer()->GetFramesPerSecond());
}

TEST_F(RendererTest, OverlayDrawsItsBandAndText) {
    // A text host with a drawer that records the overlay's line lists.
    textfix::TestTextHost text;
    TQvMiniVecDraw drawer;
    text.drawer = &drawer;
    EXPECT_EQ(nullptr, Renderer()->GetOverlayBlock());
    EXPECT_FALSE(Renderer()->ToggleFpsDisplay());
    std::vector<std::string> texts;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(Renderer()->BeginDraw());
        world->fills.clear();
        Renderer()->EndDraw(true);
        texts.push_back(Renderer()->GetOverlayText());
        host.now += 10;
    }
    // The last frame's text, with the rate of 15 frames in 140 ms.
    char expected[128];
    snprintf(expected, sizeof(expected), "Tessary Version 4.0.11.6<br>FPS<tab pos='200'>%f<br>",
             static_cast<double>(15000.0f / 140.0f));
    EXPECT_EQ(expected, texts.back());
    EXPECT_EQ(std::string("Tessary Version 4.0.11.6<br>FPS<tab pos='200'>0.000000<br>"),
              texts.front());
    // The block: 512 x 512, built-in font at size 16, two lines.
    TTextBlock* block = Renderer()->GetOverlayBlock();
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(2, block->GetLineCount());
    EXPECT_EQ(16, block->GetLines()[0]->height);
    // Its glyphs: red, inside the band, the rate starting at 200 pixels.
    ASSERT_FALSE(text.segments.empty());
    float right = 0;
    for (const textfix::Segment& s : text.segments) {
        EXPECT_EQ(0xFF0000u, s.colour & 0xFFFFFFu);
        EXPECT_LT(s.x2, 300.0f);
        EXPECT_LT(s.y1, 40.0f);
        EXPECT_GE(s.y1, 0.0f);
        right = std::max(right, s.x2);
    }
    EXPECT_GT(right, 200.0f);
    // The black band 300 x 40 in the top-left corner: the frame flag is
    // already clear, so it is a colour fill of the back buffer.
    ASSERT_EQ(1u, world->fills.size());
    EXPECT_EQ("back", world->fills[0].target);
    EXPECT_EQ(0, world->fills[0].rect.left);
    EXPECT_EQ(0, world->fills[0].rect.top);
    EXPECT_EQ(300, world->fills[0].rect.right);
    EXPECT_EQ(40, world->fills[0].rect.bottom);
    EXPECT_EQ(0u, world->fills[0].colour);
    EXPECT_FALSE(Renderer()->IsIn2d());

    // Switched off: no more overlay frames, the block stays.
    EXPECT_TRUE(Renderer()->ToggleFpsDisplay());
    text.segments.clear();
    ASSERT_TRUE(Renderer()->BeginDraw());
    Renderer()->EndDraw(true);
    EXPECT_TRUE(text.segments.empty());
    EXPECT_EQ(block, Renderer()->GetOverlayBlock());
}

TEST_F(RendererTest, DestroyRemovesBothSingletons) {
    TRenderer::Destroy();
    EXPECT_EQ(nullptr, TRenderer::Existing());
    EXPECT_EQ(nullptr, TPlatform::Instance());
    EXPECT_EQ(0, world->alive);
}

}  // namespace
