// Image windows: sizing from the texture (scale rounded half up, rotation
// swapping the sides, "w"/"h" only without a texture), texture flags and
// masks, opacity, flips and the quarter turn in the drawn quad.
#include <algorithm>

#include "framework/windows/TImage.h"
#include "tests/framework/windows/WidgetTestSupport.h"

namespace {

class TImageTest : public WidgetTest {
protected:
    TImage* MakeImage(const std::string& description) {
        return Make(screen, new TImage(true), description);
    }
};

TEST_F(TImageTest, SizeComesFromTheTextureTimesTheScale) {
    host.AddTexture("art/wide", 100, 50);
    host.AddTexture("art/tiny", 3, 3);
    host.AddTexture("art/square", 64, 64);
    struct Case {
        const char* description;
        int width, height;
        bool hasTexture;
    } cases[] = {
        {"{image = 'art/wide'}", 100, 50, true},
        {"{image = 'art/wide', scale = 0.5}", 50, 25, true},
        {"{image = 'art/wide', scale = 0.5, rotate = true}", 25, 50, true},
        {"{image = 'art/tiny', scale = 0.5}", 2, 2, true},  // 1.5 rounds half up
        {"{image = 'art/square', w = 200, h = 100}", 64, 64, true},
        {"{image = 'art/missing', w = 200, h = 100}", 200, 100, false},
        {"{w = 30, h = 20}", 30, 20, false},
        // Absurd scales clamp to the largest size (a NaN to none), and a
        // placed window ends at the largest coordinate.
        {"{image = 'art/wide', scale = 1e12}", INT32_MAX, INT32_MAX, true},
        {"{image = 'art/wide', scale = 1e20, rotate = true}", INT32_MAX, INT32_MAX, true},
        {"{image = 'art/wide', scale = 1e12, x = 10, y = 20}", INT32_MAX - 10, INT32_MAX - 20,
         true},
        {"{image = 'art/wide', scale = 0/0}", 0, 0, true},
    };
    for (const Case& c : cases) {
        TImage* image = MakeImage(c.description);
        EXPECT_EQ(c.width, image->GetWidth()) << c.description;
        EXPECT_EQ(c.height, image->GetHeight()) << c.description;
        EXPECT_EQ(c.hasTexture, image->GetTexture() != nullptr) << c.description;
    }
}

TEST_F(TImageTest, TextureFlagsMasksAndOpacityFollowTheDescription) {
    host.AddTexture("art/a", 4, 4);
    struct Case {
        const char* description;
        const char* request;  // "" when nothing is loaded
        bool opaque;
    } cases[] = {
        {"{image = 'art/a'}", "get art/a 0", true},
        {"{image = 'art/a', alpha = true}", "get art/a 2", false},
        {"{image = 'art/a', mipmap = true}", "get art/a 1", true},
        {"{image = 'art/a', alpha = true, mipmap = true}", "get art/a 3", false},
        {"{image = 'art/a', mask = 'art/a_mask'}", "mask art/a art/a_mask 0", true},
        {"{mask = 'art/a_mask'}", "", true},  // a mask alone loads nothing
        {"{image = 'art/missing', alpha = true}", "get art/missing 2", false},
    };
    for (const Case& c : cases) {
        host.requests.clear();
        TImage* image = MakeImage(c.description);
        EXPECT_EQ(c.request, host.requests.empty() ? std::string() : host.requests[0])
            << c.description;
        EXPECT_LE(host.requests.size(), 1u);
        EXPECT_EQ(c.opaque, image->HasFlags(kWindowOpaque)) << c.description;
    }
    // Made for a layout: a background picture; opaque from construction.
    TWindow* created = TImage::Create();
    EXPECT_TRUE(created->HasFlags(kWindowBackground | kWindowOpaque | kWindowVisible));
    delete created;
    TImage plain(false);
    EXPECT_FALSE(plain.HasFlags(kWindowBackground));
}

TEST_F(TImageTest, OnlyAnAlphaOfExactlyOneIsOpaque) {
    TImage* image = MakeImage("{w = 480, h = 360}");
    EXPECT_TRUE(screen->HasFlags(kWindowOpaque));  // covers the screen
    image->SetAlpha(0.5f);
    EXPECT_FALSE(image->HasFlags(kWindowOpaque));
    image->SetAlpha(1.0f);
    EXPECT_TRUE(image->HasFlags(kWindowOpaque));
    image->SetAlpha(0.999f);
    EXPECT_FALSE(image->HasFlags(kWindowOpaque));
    EXPECT_FLOAT_EQ(0.999f, image->GetAlpha());
}

TEST_F(TImageTest, RotationResizesOnceAndAnEmptyTextureKeepsTheSize) {
    std::shared_ptr<TTexture> wide = host.AddTexture("art/wide", 100, 50);
    TImage* image = MakeImage("{image = 'art/wide', scale = 0.5}");
    DrawFrame();
    ASSERT_FALSE(manager->IsDirty());
    image->SetRotated(false);  // the current value: nothing, not even a redraw
    EXPECT_FALSE(manager->IsDirty());
    image->SetRotated(true);
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(25, image->GetWidth());
    EXPECT_EQ(50, image->GetHeight());
    image->SetTexture(std::shared_ptr<TTexture>(), 2.0f);
    EXPECT_EQ(25, image->GetWidth());
    EXPECT_EQ(50, image->GetHeight());
    gfxtest::RendererLog().quads.clear();
    image->Draw();
    EXPECT_TRUE(gfxtest::RendererLog().quads.empty());
    image->SetTexture(wide, 1.0f);  // rotated: sides swapped
    EXPECT_EQ(50, image->GetWidth());
    EXPECT_EQ(100, image->GetHeight());
}

// The drawn quad's corners, in the order of the image's corners (top-left,
// top-right, bottom-right, bottom-left).
std::vector<TVec2> Corners() {
    std::vector<TVec2> out;
    const gfxtest::TQuad& quad = gfxtest::RendererLog().quads.back();
    for (const TLitVertex& v : quad.v) out.push_back(TVec2(v.x, v.y));
    return out;
}

TEST_F(TImageTest, DrawingPlacesFlipsAndTurnsThePictureInsideTheWindow) {
    host.AddTexture("art/wide", 4, 2);
    struct Case {
        const char* description;
        // Where the image's top-left and bottom-right corners land.
        float topLeftX, topLeftY, bottomRightX, bottomRightY;
    } cases[] = {
        {"{image = 'art/wide', scale = 2}", 0, 0, 8, 4},
        {"{image = 'art/wide', hflip = true}", 4, 0, 0, 2},
        {"{image = 'art/wide', vflip = true}", 0, 2, 4, 0},
        // A quarter turn clockwise: the top edge runs down the right side.
        {"{image = 'art/wide', rotate = true}", 2, 0, 0, 4},
    };
    for (const Case& c : cases) {
        gfxtest::RendererLog().quads.clear();
        host.calls.clear();
        TImage* image = MakeImage(c.description);
        image->Draw();
        ASSERT_EQ(1u, gfxtest::RendererLog().quads.size()) << c.description;
        const std::vector<TVec2> corners = Corners();
        EXPECT_NEAR(c.topLeftX, corners[0].x, 1e-4) << c.description;
        EXPECT_NEAR(c.topLeftY, corners[0].y, 1e-4) << c.description;
        EXPECT_NEAR(c.bottomRightX, corners[2].x, 1e-4) << c.description;
        EXPECT_NEAR(c.bottomRightY, corners[2].y, 1e-4) << c.description;
        EXPECT_EQ((std::vector<std::string>{"Begin2d", "End2d"}), host.calls);
    }
}

TEST_F(TImageTest, FadedPictureDrawsWithItsAlpha) {
    host.AddTexture("art/a", 2, 2);
    TImage* image = MakeImage("{image = 'art/a'}");
    image->SetAlpha(0.5f);
    image->Draw();
    ASSERT_EQ(1u, gfxtest::RendererLog().quads.size());
    const uint32_t opacity = gfxtest::RendererLog().quads[0].v[0].diffuse >> 24;
    EXPECT_NEAR(128, static_cast<int>(opacity), 1);
}

}  // namespace
