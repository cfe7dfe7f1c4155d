// The sprite tree: drawing order by layer and depth, combined parameters,
// bounds, attaching and detaching children, the live count, and the pixel
// hit test as far as it runs without a display (the recording renderer).
#include "framework/graphics/TSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/TAssetManager.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"

namespace {

using gfxtest::RendererLog;

// A texture of a fixed size that records each draw with the parameters it got.
class TRecordingTexture : public TTexture {
public:
    struct Draw_ {
        std::string name;
        TDrawParams params;
    };
    TRecordingTexture(std::string name, std::vector<Draw_>* log, int32_t w = 16, int32_t h = 16)
        : mName(std::move(name)), mLog(log), mW(w), mH(h) {}
    void Draw(const TDrawParams& p) override { mLog->push_back({mName, p}); }
    int32_t GetWidth() const override { return mW; }
    int32_t GetHeight() const override { return mH; }

private:
    std::string mName;
    std::vector<Draw_>* mLog;
    int32_t mW, mH;
};

class SpriteTest : public ::testing::Test {
protected:
    std::shared_ptr<TTexture> Image(const std::string& name, int32_t w = 16, int32_t h = 16) {
        return std::make_shared<TRecordingTexture>(name, &draws, w, h);
    }
    std::string Order() {
        std::string out;
        for (const TRecordingTexture::Draw_& d : draws) out += (out.empty() ? "" : " ") + d.name;
        return out;
    }
    TDrawParams At(float x, float y, float scale = 1.0f) {
        return TDrawParams(TVec2(x, y), 1.0f, scale, 0);
    }

    std::vector<TRecordingTexture::Draw_> draws;
};

TEST_F(SpriteTest, ChildrenDrawByLayerWithTheImageBetweenNegativeAndOtherLayers) {
    TSpritePtr parent = TSprite::Create(0, Image("parent"));
    for (int32_t layer : {3, -1, 0, -2})
        parent->AddChild(TSprite::Create(layer, Image("L" + std::to_string(layer))));
    parent->Draw(At(0, 0), -1);
    EXPECT_EQ("L-2 L-1 parent L0 L3", Order());
}

TEST_F(SpriteTest, EqualLayersKeepTheirOrderAndSetLayerResorts) {
    TSpritePtr parent = TSprite::Create(0, nullptr);
    TSpritePtr a = TSprite::Create(1, Image("a"));
    TSpritePtr b = TSprite::Create(1, Image("b"));
    TSpritePtr c = TSprite::Create(1, Image("c"));
    parent->AddChild(a);
    parent->AddChild(b);
    parent->AddChild(c);
    parent->SortChildren();
    parent->Draw(At(0, 0), 1);
    EXPECT_EQ("a b c", Order());
    // The same layer changes nothing (no re-sort, no move to the end).
    draws.clear();
    a->SetLayer(1);
    parent->Draw(At(0, 0), 1);
    EXPECT_EQ("a b c", Order());
    draws.clear();
    a->SetLayer(2);
    c->SetLayer(0);
    parent->Draw(At(0, 0), 1);
    EXPECT_EQ("c b a", Order());
}

TEST_F(SpriteTest, DepthAndVisibilityDecideWhatIsDrawn) {
    TSpritePtr root = TSprite::Create(0, Image("root"));
    TSpritePtr child = TSprite::Create(0, Image("child"));
    TSpritePtr grandchild = TSprite::Create(-1, Image("grandchild"));
    root->AddChild(child);
    child->AddChild(grandchild);
    struct Case {
        int32_t depth;
        const char* order;
    };
    for (const Case& c : {Case{0, "root"}, Case{1, "root child"},
                          Case{-1, "root grandchild child"}, Case{5, "root grandchild child"}}) {
        draws.clear();
        root->Draw(At(0, 0), c.depth);
        EXPECT_EQ(c.order, Order()) << c.depth;
    }
    draws.clear();
    child->SetVisible(false);
    root->Draw(At(0, 0), -1);
    EXPECT_EQ("root", Order());  // an invisible sprite hides its children too
}

TEST_F(SpriteTest, ChildrenDrawWithTheirParametersCombinedWithTheParents) {
    TSpritePtr root = TSprite::Create(0, nullptr);
    TSpritePtr child = TSprite::Create(0, Image("child"));
    root->AddChild(child);
    root->GetParams() = TDrawParams(TVec2(100, 10), 0.5f, 2.0f, TDrawParams::kMirrorHorizontal);
    child->GetParams() = TDrawParams(TVec2(5, 0), 0.5f, 1.0f, TDrawParams::kMirrorHorizontal);
    child->GetParams().blendMode = -1;
    TDrawParams screen = At(1, 1);
    screen.blendMode = 3;
    root->Draw(screen, -1);
    ASSERT_EQ(1u, draws.size());
    const TDrawParams& p = draws[0].params;
    // (5, 0) scaled by the root (2) and moved by it and the screen.
    TVec2 origin = TMatrix3::TransformPoint(TVec2(0, 0), p.transform);
    EXPECT_FLOAT_EQ(111.0f, origin.x);
    EXPECT_FLOAT_EQ(11.0f, origin.y);
    EXPECT_FLOAT_EQ(0.25f, p.alpha);
    EXPECT_EQ(0u, p.flags);  // mirrored twice
    EXPECT_EQ(3, p.blendMode);
}

TEST_F(SpriteTest, BoundsAsATable) {
    struct Case {
        const char* what;
        float scale;
        uint32_t flags;
        TVec2 origin;
        TRect source;
        bool image;
        TRect expected;
    };
    const int32_t n = TSprite::kNoBounds;
    const Case cases[] = {
        {"16 x 16 centred", 1, 0, TVec2(0, 0), TRect(), true, TRect(-8, -8, 8, 8)},
        {"scaled by 2", 2, 0, TVec2(0, 0), TRect(), true, TRect(-16, -16, 16, 16)},
        {"own origin", 1, 8, TVec2(2, 3), TRect(), true, TRect(-2, -3, 14, 13)},
        {"source and origin", 1, 12, TVec2(2, 3), TRect(0, 0, 4, 6), true, TRect(-2, -3, 2, 3)},
        {"odd source centred", 1, 4, TVec2(0, 0), TRect(0, 0, 5, 5), true, TRect(-2, -2, 2, 2)},
        {"no image", 2, 0, TVec2(0, 0), TRect(), false, TRect(n, n, -n, -n)},
    };
    for (const Case& c : cases) {
        TSpritePtr s = TSprite::Create(0, c.image ? Image("s") : nullptr);
        s->GetParams() = TDrawParams(TVec2(0, 0), 1.0f, c.scale, c.flags);
        s->GetParams().origin = c.origin;
        s->GetParams().source = c.source;
        TRect out;
        EXPECT_EQ(c.expected, s->GetBounds(out, At(0, 0), -1)) << c.what;
        EXPECT_EQ(c.expected, out) << c.what;
    }
}

TEST_F(SpriteTest, BoundsUniteTheChildrenDownToTheDepthVisibleOrNot) {
    TSpritePtr root = TSprite::Create(0, nullptr);
    TSpritePtr child = TSprite::Create(0, Image("child"));
    TSpritePtr grandchild = TSprite::Create(0, Image("grandchild", 4, 4));
    child->GetParams() = TDrawParams(TVec2(20, 0), 1.0f, 1.0f, 0);
    grandchild->GetParams() = TDrawParams(TVec2(0, 30), 1.0f, 1.0f, 0);
    root->AddChild(child);
    child->AddChild(grandchild);
    child->SetVisible(false);
    TRect out;
    const int32_t n = TSprite::kNoBounds;
    EXPECT_EQ(TRect(n, n, -n, -n), root->GetBounds(out, At(0, 0), 0));
    EXPECT_EQ(TRect(12, -8, 28, 8), root->GetBounds(out, At(0, 0), 1));
    EXPECT_EQ(TRect(12, -8, 28, 32), root->GetBounds(out, At(0, 0), -1));
    EXPECT_EQ(TRect(112, 42, 128, 82), root->GetBounds(out, At(100, 50), -1));
}

TEST_F(SpriteTest, AttachingDetachingAndTheLiveCount) {
    const int32_t before = TSprite::GetLiveCount();
    TSpritePtr a = TSprite::Create(0, nullptr);
    TSpritePtr b = TSprite::Create(0, nullptr);
    TSpritePtr c = TSprite::Create(0, nullptr);
    EXPECT_EQ(before + 3, TSprite::GetLiveCount());
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    // Cycles are refused: the sprite itself and its ancestors.
    EXPECT_FALSE(c->AddChild(c));
    EXPECT_FALSE(c->AddChild(a));
    EXPECT_FALSE(c->AddChild(b));
    EXPECT_FALSE(a->AddChild(nullptr));
    // A child moves from its old parent.
    ASSERT_TRUE(a->AddChild(c));
    EXPECT_EQ(a.get(), c->GetParent());
    EXPECT_TRUE(b->GetChildren().empty());
    EXPECT_EQ(2u, a->GetChildren().size());
    EXPECT_FALSE(b->RemoveChild(c));
    EXPECT_TRUE(a->RemoveChild(c));
    EXPECT_EQ(nullptr, c->GetParent());
    a->AddChild(c);
    // A parent that goes leaves its children without a parent.
    TSprite* raw = a.get();
    a.reset();
    EXPECT_EQ(before + 2, TSprite::GetLiveCount());
    EXPECT_EQ(nullptr, b->GetParent());
    EXPECT_EQ(nullptr, c->GetParent());
    (void)raw;
    // A child held only by its parent goes with it.
    TSpritePtr holder = TSprite::Create(0, nullptr);
    holder->AddChild(TSprite::Create(0, nullptr));
    EXPECT_EQ(before + 4, TSprite::GetLiveCount());
    holder.reset();
    EXPECT_EQ(before + 2, TSprite::GetLiveCount());
}

class SpriteHitTest : public SpriteTest {
protected:
    void SetUp() override { RendererLog().Reset(); }
    void TearDown() override { RendererLog().Reset(); }
    gfxtest::TFakeTextureScope link;
    TAssetManager assets;
};

TEST_F(SpriteHitTest, NegativeThresholdIsABoundsTest) {
    TSpritePtr s = TSprite::Create(0, Image("s"));
    s->GetParams() = TDrawParams(TVec2(50, 50), 1.0f, 1.0f, 0);
    struct Case {
        TPoint p;
        bool hit;
    };
    for (const Case& c : {Case{TPoint(42, 42), true}, Case{TPoint(57, 57), true},
                          Case{TPoint(58, 50), false}, Case{TPoint(41, 50), false}}) {
        EXPECT_EQ(c.hit, s->HitTestPixel(c.p, At(0, 0), -1, -1)) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(RendererLog().calls.empty());
    s->SetVisible(false);
    EXPECT_FALSE(s->HitTestPixel(TPoint(50, 50), At(0, 0), -1, -1));
    TSpritePtr bare = TSprite::Create(0, nullptr);
    EXPECT_FALSE(bare->HitTestPixel(TPoint(0, 0), At(0, 0), -1, -1));
}

TEST_F(SpriteHitTest, PixelTestDrawsThePointOntoPixelOneOneAndReadsItsAlpha) {
    TSpritePtr s = TSprite::Create(0, Image("s"));
    s->GetParams() = TDrawParams(TVec2(50, 50), 1.0f, 1.0f, 0);
    // The renderer refuses the draw into the texture: a miss.
    EXPECT_FALSE(s->HitTestPixel(TPoint(45, 47), At(0, 0), 0, -1));
    ASSERT_EQ(1u, RendererLog().calls.size());
    EXPECT_EQ("BeginDrawToTexture 4", RendererLog().calls[0]);
    EXPECT_TRUE(TSprite::HasHitTestTexture());
    EXPECT_TRUE(draws.empty());

    RendererLog().calls.clear();
    RendererLog().drawToTextureResult = true;
    // The fake texture holds alpha 0 everywhere: threshold 0 passes, 1 fails.
    EXPECT_TRUE(s->HitTestPixel(TPoint(45, 47), At(0, 0), 0, -1));
    const std::vector<std::string> expected = {"BeginDrawToTexture 4", "FillRect 1,1,2,2",
                                               "Begin2d", "End2d", "EndDrawToTexture"};
    EXPECT_EQ(expected, RendererLog().calls);
    ASSERT_EQ(1u, draws.size());
    // Moved so that (45, 47) falls on (1, 1).
    TVec2 at = TMatrix3::TransformPoint(TVec2(0, 0), draws[0].params.transform);
    EXPECT_FLOAT_EQ(6.0f, at.x);
    EXPECT_FLOAT_EQ(4.0f, at.y);
    EXPECT_FALSE(s->HitTestPixel(TPoint(45, 47), At(0, 0), 1, -1));
}

TEST_F(SpriteHitTest, TheSharedTextureGoesWithTheLastSpriteOrTheRenderer) {
    ASSERT_EQ(0, TSprite::GetLiveCount());
    RendererLog().drawToTextureResult = true;
    TSpritePtr s = TSprite::Create(0, Image("s"));
    s->HitTestPixel(TPoint(0, 0), At(0, 0), 0, 0);
    EXPECT_TRUE(TSprite::HasHitTestTexture());
    s.reset();
    EXPECT_FALSE(TSprite::HasHitTestTexture());

    s = TSprite::Create(0, Image("s"));
    s->HitTestPixel(TPoint(0, 0), At(0, 0), 0, 0);
    EXPECT_TRUE(TSprite::HasHitTestTexture());
    TRenderer::Destroy();
    EXPECT_FALSE(TSprite::HasHitTestTexture());
    // A later test makes a new one.
    EXPECT_TRUE(s->HitTestPixel(TPoint(0, 0), At(0, 0), 0, 0));
    EXPECT_TRUE(TSprite::HasHitTestTexture());
}

}  // namespace
