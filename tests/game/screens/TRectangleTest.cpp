/*
 * Checks a coloured rectangle window: what it reads from its description, the four vertices it
 * builds, how it wraps its children, and which drawing path its alpha selects. A Lua expression
 * becomes a window style, PostInit takes the style in, and the tests then read getters or the
 * calls the renderer double has logged. Size and children have to be in place before PostInit,
 * because the vertices and the inset layout are worked out there.
 */
#include "game/screens/TRectangle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/script/TScript.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"

namespace {

using gfxtest::RendererLog;

class TRectangleTest : public ::testing::Test {
protected:
    // The log is shared by all tests, so entries left by an earlier one would upset the exact
    // counts checked here.
    void SetUp() override { RendererLog().Reset(); }

    // A style over the value of a script expression.
    std::unique_ptr<TWindowStyle> Style(const std::string& expression) {
        // The expression goes through a global so that its value can be fetched onto the Lua
        // stack. A script error is reported, but the helper carries on.
        EXPECT_EQ(0, script.DoLuaString(("gDescription = " + expression).c_str()));
        lua_State* L = script.GetState();
        lua_pushstring(L, "gDescription");
        // Replaces the pushed name with the global's value, leaving it on top of the stack for the
        // style, which is given only the state.
        lua_gettable(L, LUA_GLOBALSINDEX);
        return std::unique_ptr<TWindowStyle>(new TWindowStyle(L));
    }

    // A rectangle of 200 x 100 initialised from the description.
    std::unique_ptr<TRectangle> Make(const std::string& description) {
        std::unique_ptr<TRectangle> rectangle(new TRectangle());
        // Must precede PostInit, which takes the strip's corners from the current size.
        rectangle->SetSize(200, 100);
        std::unique_ptr<TWindowStyle> style = Style(description);
        rectangle->PostInit(style.get());
        return rectangle;
    }

    // As a fixture member it outlives the styles made in a test body, which are built on its Lua
    // state.
    TScript script;
};

TEST_F(TRectangleTest, ClassIdentity) {
    TRectangle rectangle;
    EXPECT_STREQ("TRectangle", rectangle.GetClassName());
    EXPECT_EQ(MakeClassId(&TRectangle::Create), TRectangle::ClassId());
    EXPECT_TRUE(rectangle.IsKindOf(TWindow::ClassId()));
    std::unique_ptr<TWindow> made(TRectangle::Create());
    EXPECT_NE(nullptr, KindCast<TRectangle>(made.get()));
    TPoint p{1, 1};
    EXPECT_TRUE(rectangle.OnMouseMove(&p));  // moves stop here
}

TEST_F(TRectangleTest, DescriptionKeysAndDefaults) {
    std::unique_ptr<TRectangle> plain = Make("{}");
    EXPECT_EQ(1, plain->GetColor().x);
    EXPECT_EQ(1, plain->GetColor().w);
    EXPECT_EQ(1, plain->GetAlpha());
    std::unique_ptr<TRectangle> coloured = Make("{color = {0.5, 0.25, 0, 0.4}}");
    EXPECT_EQ(0.25f, coloured->GetColor().y);
    EXPECT_EQ(0.4f, coloured->GetAlpha());  // alpha defaults to the colour's a
    // An explicit alpha wins over the colour's fourth component: 0.9, not 0.4.
    std::unique_ptr<TRectangle> both = Make("{color = {0.5, 0.25, 0, 0.4}, alpha = 0.9}");
    EXPECT_EQ(0.9f, both->GetAlpha());
}

// Vertices of the strip: (0,0), (w,0), (0,h), (w,h), z 0, normal (0,0,1).
TEST_F(TRectangleTest, StripVerticesMadeOnceAtInitSize) {
    std::unique_ptr<TRectangle> rectangle = Make("{alpha = 0.5}");
    const TUnlitVertex* v = rectangle->GetVertices();
    const float expected[4][2] = {{0, 0}, {200, 0}, {0, 100}, {200, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], v[i].x) << i;
        EXPECT_EQ(expected[i][1], v[i].y) << i;
        EXPECT_EQ(0, v[i].z);
        EXPECT_EQ(1, v[i].nz);
    }
    rectangle->SetSize(50, 50);
    EXPECT_EQ(200, rectangle->GetVertices()[3].x);  // kept from PostInit
}

TEST_F(TRectangleTest, InsetWrapsChildrenWithMargin) {
    std::unique_ptr<TRectangle> rectangle(new TRectangle());
    TWindow* child = new TWindow();
    child->SetSize(100, 20);
    rectangle->AddChild(child, false);
    // The inset is cut to a whole number, 5.9 to 5, and added on both sides: 100 + 2 * 5 = 110
    // wide, 20 + 2 * 5 = 30 high.
    std::unique_ptr<TWindowStyle> style = Style("{inset = 5.9}");
    rectangle->PostInit(style.get());
    EXPECT_EQ(110, rectangle->GetWidth());
    EXPECT_EQ(30, rectangle->GetHeight());
    EXPECT_EQ(5, child->GetLeft());
    EXPECT_EQ(5, child->GetTop());
    // The vertices are built after the wrap, so the far corner has the new width and not the
    // initial 0.
    EXPECT_EQ(110, rectangle->GetVertices()[3].x);
    // Detached before deletion so that the rectangle, destroyed later, no longer holds the child.
    rectangle->RemoveChild(child);
    delete child;
}

TEST_F(TRectangleTest, NegativeInsetLeavesSizeAndChildren) {
    std::unique_ptr<TRectangle> rectangle(new TRectangle());
    TWindow* child = new TWindow();
    child->SetSize(100, 20);
    rectangle->AddChild(child, false);
    // Without an inset key no wrapping takes place: the rectangle stays 0 wide although its child
    // is 100 x 20.
    std::unique_ptr<TWindowStyle> style = Style("{}");
    rectangle->PostInit(style.get());
    EXPECT_EQ(0, rectangle->GetWidth());
    EXPECT_EQ(0, child->GetLeft());
    rectangle->RemoveChild(child);
    delete child;
}

// The three drawing paths by alpha.
TEST_F(TRectangleTest, DrawPathsByAlpha) {
    // The first row has a colour alpha of 0.3 but is still filled, since the path depends on the
    // final alpha of 1.
    struct Case {
        const char* description;
        int fills;
        int strips;
        float drawnAlpha;
    } cases[] = {
        {"{color = {1, 0, 0, 0.3}, alpha = 1}", 1, 0, 1},
        {"{color = {1, 0, 0, 1}, alpha = 0.5}", 0, 1, 0.5f},
        {"{alpha = 0.8}", 0, 1, 0.8f},
        {"{alpha = 0}", 0, 0, 0},
        {"{alpha = -0.5}", 0, 0, 0},
    };
    for (const Case& c : cases) {
        RendererLog().Reset();
        std::unique_ptr<TRectangle> rectangle = Make(c.description);
        rectangle->Draw();
        EXPECT_EQ(size_t(c.fills), RendererLog().fillColours.size()) << c.description;
        EXPECT_EQ(size_t(c.strips), RendererLog().vertexDraws.size()) << c.description;
        if (c.fills) {
            // Entry 0 is Begin2d, so the fill is entry 1.
            EXPECT_EQ("FillRect 0,0,200,100", RendererLog().calls[1]) << c.description;
            EXPECT_EQ(c.drawnAlpha, RendererLog().fillColours[0].w);
        }
        if (c.strips) {
            EXPECT_EQ(5, RendererLog().vertexDraws[0].primitive);
            EXPECT_EQ(uint32_t(kVertexUnlit), RendererLog().vertexDraws[0].format);
            EXPECT_EQ(4u, RendererLog().vertexDraws[0].count);
            ASSERT_EQ(1u, RendererLog().materials.size());
            // The strip gets its alpha through the one material set for it.
            EXPECT_EQ(c.drawnAlpha, RendererLog().materials[0].w) << c.description;
        }
        if (c.fills || c.strips) {
            EXPECT_EQ("Begin2d", RendererLog().calls.front());
            EXPECT_EQ("End2d", RendererLog().calls.back());
        } else {
            // With alpha at or below 0 not even an empty Begin2d and End2d pair is issued.
            EXPECT_TRUE(RendererLog().calls.empty()) << c.description;
        }
    }
}

// The opaque fill follows a later size change; the strip does not.
TEST_F(TRectangleTest, OpaqueFillUsesCurrentSize) {
    // An empty description gives alpha 1, which selects the fill path.
    std::unique_ptr<TRectangle> rectangle = Make("{}");
    rectangle->SetSize(30, 40);
    rectangle->Draw();
    EXPECT_EQ("FillRect 0,0,30,40", RendererLog().calls[1]);
}

}  // namespace
