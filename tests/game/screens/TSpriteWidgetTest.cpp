/*
 * Checks how a sprite widget built from a Lua description places itself, picks its image, and
 * passes tint and rotation on to its sprite. The test bodies create the widget through a script
 * run on the screen, then read back the window's rectangle and the sprite's draw parameters. The
 * last test also draws the widget and inspects what the renderer recorded. The fixture registers
 * the window type and the fake texture sizes first, because both must be in place when the script
 * runs.
 */
#include "game/screens/TSpriteWidget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TModalWindow.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

using gfxtest::RendererLog;

class TSpriteWidgetTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("Sprite", &TSpriteWidget::Create);
        textureHost.sizes["wide"] = TPoint(64, 32);
        textureHost.sizes["odd"] = TPoint(5, 5);
        // The fallback image needs a size of its own, since a widget whose image can't be found is
        // expected to come out 16 wide.
        textureHost.sizes["temp/error"] = TPoint(16, 16);
    }

    // Runs the description as a script, then finds the widget by its type among the screen's
    // children. Exactly one is expected, so a test that builds a second widget has to call Reset
    // first. Returns null when the script produced none.
    TSpriteWidget* Make(const std::string& fields) {
        manager->DoLuaString(screen, ("MakeDialog{ Sprite{ " + fields + " } }").c_str());
        std::vector<TSpriteWidget*> widgets = ChildrenOf<TSpriteWidget>(screen);
        EXPECT_EQ(1u, widgets.size()) << fields;
        return widgets.empty() ? nullptr : widgets.front();
    }

    // A fresh window manager for the next case of a table.
    void Reset() {
        // Ends the current fixture before starting another, which leaves one SetUp for the
        // framework's own final TearDown to match. Pointers from an earlier Make must not be used
        // afterwards.
        TearDown();
        SetUp();
    }
};

// Centred placement: trunc(c + 0.5) and the odd size's half pixel.
TEST_F(TSpriteWidgetTest, CentredPlacement) {
    // Half of each side is rounded as trunc(side / 2 + 0.5), then subtracted from x or y and also
    // used as the sprite's translation. For the 5 x 5 image that is trunc(3.0) = 3, so left is 10
    // - 3 = 7. With w = 7 the half is trunc(4.0) = 4, giving left 96; a given w and h replace the
    // image's size in both results.
    struct Case {
        const char* fields;
        int left, top, w, h;
        float tx, ty;
    } cases[] = {
        {"image = 'wide', x = 100, y = 50", 68, 34, 64, 32, 32, 16},
        {"image = 'odd', x = 10, y = 10", 7, 7, 5, 5, 3, 3},
        {"image = 'wide', x = 100, y = 50, w = 7, h = 4", 96, 48, 7, 4, 4, 2},
        {"x = 20, y = 30, w = 10, h = 11", 15, 24, 10, 11, 5, 6},  // no image
    };
    for (const Case& c : cases) {
        TSpriteWidget* widget = Make(c.fields);
        ASSERT_NE(nullptr, widget);
        EXPECT_EQ(c.left, widget->GetLeft()) << c.fields;
        EXPECT_EQ(c.top, widget->GetTop()) << c.fields;
        EXPECT_EQ(c.w, widget->GetWidth()) << c.fields;
        EXPECT_EQ(c.h, widget->GetHeight()) << c.fields;
        const TMatrix3& m = widget->GetSprite()->GetParams().transform;
        EXPECT_FLOAT_EQ(c.tx, m.m[2][0]) << c.fields;
        EXPECT_FLOAT_EQ(c.ty, m.m[2][1]) << c.fields;
        Reset();
    }
}

// Without centring the layout's placement stands and the sprite still sits
// at half the image's size.
TEST_F(TSpriteWidgetTest, UncentredKeepsPlacement) {
    TSpriteWidget* widget = Make("image = 'wide', center = false, x = 5, y = 6");
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(5, widget->GetLeft());
    EXPECT_EQ(6, widget->GetTop());
    // No w or h is given, and without centring the image's 64 x 32 does not become the window's
    // size.
    EXPECT_EQ(0, widget->GetWidth());
    EXPECT_EQ(0, widget->GetHeight());
    EXPECT_FLOAT_EQ(32, widget->GetSprite()->GetParams().transform.m[2][0]);
    EXPECT_FLOAT_EQ(16, widget->GetSprite()->GetParams().transform.m[2][1]);
}

TEST_F(TSpriteWidgetTest, ImageFallbackAndClock) {
    TSpriteWidget* widget = Make("image = 'missing', x = 0, y = 0");
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(textureHost.loaded["temp/error"], widget->GetSprite()->GetImage());
    EXPECT_EQ(16, widget->GetWidth());
    // The animation runs on the screen's clock.
    EXPECT_EQ(&screen->GetClock(), widget->GetSprite()->GetClock());
    EXPECT_STREQ("TSpriteWidget", widget->GetClassName());
    EXPECT_EQ(MakeClassId(&TSpriteWidget::Create), TSpriteWidget::ClassId());
}

// Tint entries missing from the table count as 0; rotation turns about the
// sprite's centre; the widget keeps the unrotated size.
TEST_F(TSpriteWidgetTest, TintAndRotation) {
    TSpriteWidget* widget = Make("image = 'wide', x = 100, y = 50, tint = {1, 0, 0}, rotation = 90");
    ASSERT_NE(nullptr, widget);
    const TDrawParams& params = widget->GetSprite()->GetParams();
    EXPECT_EQ(1, params.colour.x);
    EXPECT_EQ(0, params.colour.y);
    EXPECT_EQ(0, params.colour.w);
    EXPECT_EQ(0, params.alpha);  // invisible
    // A quarter turn has cosine 0 and sine 1, so the x axis maps to (0, 1) and the y axis to (-1,
    // 0). The tolerance absorbs floating-point error in the cosine.
    EXPECT_NEAR(0, params.transform.m[0][0], 1e-6);
    EXPECT_NEAR(1, params.transform.m[0][1], 1e-6);
    EXPECT_NEAR(-1, params.transform.m[1][0], 1e-6);
    EXPECT_EQ(64, widget->GetWidth());
    // This also ends the use of params, which refers into the first widget's sprite.
    Reset();
    widget = Make("image = 'wide', x = 100, y = 50");
    EXPECT_EQ(1, widget->GetSprite()->GetParams().colour.w);
    EXPECT_EQ(1, widget->GetSprite()->GetParams().alpha);
    EXPECT_EQ(1, widget->GetSprite()->GetParams().transform.m[0][0]);
}

// Drawn in a 2D section: one quad of the image, centred on the translation.
TEST_F(TSpriteWidgetTest, DrawsTheSpriteIn2d) {
    TSpriteWidget* widget = Make("image = 'wide', x = 100, y = 50");
    ASSERT_NE(nullptr, widget);
    // Clears the log after the widget is built, so the first and last calls checked below come
    // from Draw alone.
    RendererLog().Reset();
    widget->Draw();
    ASSERT_EQ(1u, RendererLog().quads.size());
    EXPECT_EQ(textureHost.loaded["wide"], RendererLog().quads[0].texture);
    EXPECT_EQ("Begin2d", RendererLog().calls.front());
    EXPECT_EQ("End2d", RendererLog().calls.back());
    // Corner vertices span the image around (32, 16).
    float minX = 1e9f, maxX = -1e9f;
    for (const TLitVertex& v : RendererLog().quads[0].v) {
        minX = std::fmin(minX, v.x);
        maxX = std::fmax(maxX, v.x);
    }
    // The translation 32 minus and plus half the width gives 0 and 64; the tolerance of 0.51
    // allows a half-pixel shift of the quad.
    EXPECT_NEAR(0, minX, 0.51);
    EXPECT_NEAR(64, maxX, 0.51);
}

}  // namespace
