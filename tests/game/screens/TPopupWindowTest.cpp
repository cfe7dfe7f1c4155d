#include "game/screens/TPopupWindow.h"

#include <gtest/gtest.h>

#include "framework/windows/TFrame.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TText.h"
#include "game/screens/TRectangle.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

class TPopupWindowTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("Rectangle", &TRectangle::Create);
    }

    // A popup of the given size on the screen, tracked, with a test.
    TPopupWindow* AddPopup(TPopupTest* test, int w = 50, int h = 30) {
        TPopupWindow* popup = new TPopupWindow(test);
        screen->AddChild(popup, false);
        popup->SetSize(w, h);
        manager->TrackMouse(popup);
        return popup;
    }

    static TPopupWindow*& Watched() {
        static TPopupWindow* popup = nullptr;
        return popup;
    }
    // Script function: whether the watched popup is still on the screen.
    static int PopupOnScreen(lua_State* state) {
        TWindow* screenWindow = TWindowManager::Instance()->GetScreen();
        lua_pushboolean(state, screenWindow->HasChild(Watched()));
        return 1;
    }
};

TEST_F(TPopupWindowTest, TestsContainTheirArea) {
    TPopupTest none;
    EXPECT_FALSE(none.Contains(TPoint(0, 0)));
    TPopupTestRect rect(TRect(10, 20, 30, 40));
    struct Case {
        TPoint p;
        bool in;
    } cases[] = {{{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false}, {{9, 25}, false}};
    for (const Case& c : cases) EXPECT_EQ(c.in, rect.Contains(c.p)) << c.p.x << "," << c.p.y;
}

// The screen is 480 x 360; the popup keeps 4 pixels from the right and
// bottom edges, and a popup pushed left also moves 32 down.
TEST_F(TPopupWindowTest, PlaceAtKeepsThePopupOnScreen) {
    struct Case {
        int x, y, w, h;
        int left, top;
    } cases[] = {
        {400, 10, 100, 20, 376, 42},   // pushed left and down
        {10, 10, 100, 20, 10, 10},     // fits
        {376, 10, 100, 20, 376, 10},   // right edge exactly at 476
        {10, 350, 100, 20, 10, 336},   // pushed up
        {400, 330, 100, 20, 376, 336}, // left, down, then up
        {0, 0, 600, 400, -124, -44},   // larger than the screen
    };
    for (const Case& c : cases) {
        TPopupWindow* popup = AddPopup(nullptr, c.w, c.h);
        popup->PlaceAt(c.x, c.y);
        EXPECT_EQ(c.left, popup->GetLeft()) << c.x << "," << c.y;
        EXPECT_EQ(c.top, popup->GetTop()) << c.x << "," << c.y;
        popup->Close();
    }
}

// Contents: made from layout text, fitted, transparent; then 50 ms steps of
// 0.4, 0.8 and 1 (a rectangle takes 80 % of it), ending at the third.
TEST_F(TPopupWindowTest, ContentsFadeInThreeSteps) {
    TPopupWindow* popup = AddPopup(nullptr, 0, 0);
    popup->SetContents("MakeDialog{ Rectangle{ x = 0, y = 0, w = 100, h = 20, alpha = 1 } }");
    std::vector<TRectangle*> rectangles = ChildrenOf<TRectangle>(popup);
    ASSERT_EQ(1u, rectangles.size());
    EXPECT_EQ(100, popup->GetWidth());
    EXPECT_EQ(20, popup->GetHeight());
    EXPECT_EQ(0, rectangles[0]->GetAlpha());
    const float expected[] = {0.32f, 0.64f, 0.8f};
    const bool goesOn[] = {true, true, false};
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(goesOn[step], popup->OnTaskAnimate()) << step;
        EXPECT_FLOAT_EQ(expected[step], rectangles[0]->GetAlpha()) << step;
        EXPECT_EQ(uint32_t(50 * (step + 1)), popup->GetFadeTime());
    }
}

// A text fades to the popup's alpha, a rectangle to 80 % of it.
TEST_F(TPopupWindowTest, TextsReachFullAlphaRectanglesEightyPercent) {
    TPopupWindow* popup = AddPopup(nullptr, 0, 0);
    popup->SetContents(
        "MakeDialog{ Rectangle{ x = 0, y = 0, w = 100, h = 30, alpha = 1,"
        " Text{ x = 0, y = 0, w = 90, h = 20, label = '#Hello' }, Bitmap{ x = 0, y = 0, w = 4, h = 4 } } }");
    TRectangle* rectangle = ChildrenOf<TRectangle>(popup).at(0);
    TText* text = ChildrenOf<TText>(rectangle).at(0);
    TImage* image = ChildrenOf<TImage>(rectangle).at(0);
    EXPECT_EQ(0, text->GetAlpha());
    EXPECT_EQ(0, image->GetAlpha());
    while (popup->OnTaskAnimate()) {
    }
    EXPECT_FLOAT_EQ(1, text->GetAlpha());
    EXPECT_FLOAT_EQ(1, image->GetAlpha());
    EXPECT_FLOAT_EQ(0.8f, rectangle->GetAlpha());
}

// Nested windows are reached at any depth.
TEST_F(TPopupWindowTest, FaderReachesNestedRectangles) {
    TPopupWindow* popup = AddPopup(nullptr, 0, 0);
    popup->SetContents("MakeDialog{ Rectangle{ w = 60, h = 20, Rectangle{ w = 10, h = 10 } } }");
    std::vector<TRectangle*> outer = ChildrenOf<TRectangle>(popup);
    ASSERT_EQ(1u, outer.size());
    std::vector<TRectangle*> inner = ChildrenOf<TRectangle>(outer[0]);
    ASSERT_EQ(1u, inner.size());
    TFrame* frame = new TFrame();
    inner[0]->AddChild(frame, false);
    TPopupWindow::TFader fader(0.5);
    popup->ForEachChild(&fader, false);
    EXPECT_FLOAT_EQ(0.4f, outer[0]->GetAlpha());
    EXPECT_FLOAT_EQ(0.4f, inner[0]->GetAlpha());
    EXPECT_FLOAT_EQ(0.5f, frame->GetAlpha());  // a frame takes the whole alpha
}

// Moves inside the test keep the popup; one move outside closes it.
TEST_F(TPopupWindowTest, LeavingTheTestAreaCloses) {
    TPopupWindow* popup = AddPopup(new TPopupTestRect(TRect(100, 100, 200, 150)));
    popup->SetPosition(120, 110);
    Pump(kEventMouseMove, 150, 120);
    Pump(kEventMouseMove, 199, 149);  // outside the popup, inside the test
    EXPECT_TRUE(screen->HasChild(popup));
    Pump(kEventMouseMove, 200, 120);
    EXPECT_FALSE(screen->HasChild(popup));
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
    EXPECT_TRUE(manager->IsDeletionPending(popup));
    EXPECT_FALSE(popup->HasFlags(kWindowVisible));
}

TEST_F(TPopupWindowTest, WithoutATestOnlyAClickCloses) {
    TPopupWindow* popup = AddPopup(nullptr);
    Pump(kEventMouseMove, 400, 300);
    EXPECT_TRUE(screen->HasChild(popup));
    TPoint p(1, 1);
    EXPECT_TRUE(popup->OnMouseDown(&p));
    EXPECT_TRUE(screen->HasChild(popup));
    EXPECT_TRUE(popup->OnMouseUp(&p));
    EXPECT_FALSE(screen->HasChild(popup));
}

// A click closes the popup first, then the command runs in the coroutine.
TEST_F(TPopupWindowTest, ClickClosesBeforeTheCommandRuns) {
    lua_register(L, "PopupOnScreen", &PopupOnScreen);
    StartMain("while true do WaitForMessage() end");
    TPopupWindow* popup = AddPopup(nullptr);
    Watched() = popup;
    popup->SetCommand(Function("function() gRan = true gOnScreen = PopupOnScreen() end"));
    Pump(kEventLeftDown, 10, 10);
    EXPECT_EQ("nil", Eval("gRan"));
    Pump(kEventLeftUp, 10, 10);
    EXPECT_EQ("true", Eval("gRan"));
    EXPECT_EQ("false", Eval("gOnScreen"));
    EXPECT_TRUE(manager->IsDeletionPending(popup));
}

}  // namespace
