#include "game/screens/TRollover.h"

#include <gtest/gtest.h>

#include "framework/windows/TButton.h"
#include "game/screens/TPopupWindow.h"
#include "game/screens/TRectangle.h"
#include "game/state/RolloverState.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

class TRolloverTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("Rectangle", &TRectangle::Create);
        manager->AddWindowType("Rollover", &TRollover::Create);
        EnableRollovers(true);
    }
    void TearDown() override {
        EnableRollovers(true);
        GameWindowTest::TearDown();
    }

    // Lays out a rollover on the screen from its description's fields.
    TRollover* Make(const std::string& fields) {
        manager->DoLuaString(screen, ("MakeDialog{ Rollover{ name = 'hot', " + fields + " } }").c_str());
        std::vector<TRollover*> rollovers = ChildrenOf<TRollover>(screen);
        EXPECT_EQ(1u, rollovers.size());
        return rollovers.empty() ? nullptr : rollovers[0];
    }

    std::vector<TPopupWindow*> Popups() { return ChildrenOf<TPopupWindow>(screen); }
};

TEST_F(TRolloverTest, ClassIdentityAndAreas) {
    TRollover* rollover = Make(
        "x = 10, y = 10, w = 200, h = 100, "
        "area = { {1.9, 2, 30, 40}, {5, 6}, 'stop', {7, 8, 9, 10} }");
    ASSERT_NE(nullptr, rollover);
    EXPECT_STREQ("TRollover", rollover->GetClassName());
    EXPECT_EQ(MakeClassId(&TRollover::Create), TRollover::ClassId());
    ASSERT_EQ(2u, rollover->GetAreas().size());  // up to the first non-table
    EXPECT_EQ(1, rollover->GetAreas()[0].left);
    EXPECT_EQ(40, rollover->GetAreas()[0].bottom);
    EXPECT_EQ(5, rollover->GetAreas()[1].left);
    EXPECT_EQ(0, rollover->GetAreas()[1].right);  // missing numbers 0
}

// Enabled or disabled, with or without areas.
TEST_F(TRolloverTest, HotByFlagAndAreas) {
    struct Case {
        const char* areas;
        bool enabled;
        int x, y;  // screen point
        bool opens;
    } cases[] = {
        {"", true, 50, 50, true},
        {"", false, 50, 50, false},
        {"area = { {0, 0, 20, 20} },", true, 15, 15, true},    // over the area
        {"area = { {0, 0, 20, 20} },", false, 15, 15, true},   // areas ignore the flag
        {"area = { {0, 0, 20, 20} },", true, 50, 50, false},   // off the area
    };
    for (const Case& c : cases) {
        EnableRollovers(c.enabled);
        Make(std::string(c.areas) + " x = 10, y = 10, w = 200, h = 100, contents = ''");
        Pump(kEventMouseMove, c.x, c.y);
        EXPECT_EQ(c.opens ? 1u : 0u, Popups().size()) << c.areas << " enabled " << c.enabled;
        // A fresh window manager for the next case.
        TearDown();
        SetUp();
    }
}

// The popup follows the mouse by the offsets, or stands at the absolute
// coordinates; it holds the contents' windows.
TEST_F(TRolloverTest, PopupPlacementAndContents) {
    struct Case {
        const char* fields;
        int left, top;
    } cases[] = {
        {"", 70, 60},
        {"xOffset = -5, yOffset = 7,", 45, 67},
        {"xAbsolute = 0,", 0, 60},
        {"xAbsolute = 3, yAbsolute = 4,", 3, 4},
    };
    for (const Case& c : cases) {
        Make(std::string(c.fields) +
             " x = 10, y = 10, w = 200, h = 100,"
             " contents = \"MakeDialog{ Rectangle{ w = 40, h = 10 } }\"");
        Pump(kEventMouseMove, 50, 60);
        std::vector<TPopupWindow*> popups = Popups();
        ASSERT_EQ(1u, popups.size()) << c.fields;
        EXPECT_EQ(c.left, popups[0]->GetLeft()) << c.fields;
        EXPECT_EQ(c.top, popups[0]->GetTop()) << c.fields;
        EXPECT_EQ(1u, ChildrenOf<TRectangle>(popups[0]).size());
        EXPECT_EQ(40, popups[0]->GetWidth());
        // A fresh window manager for the next case.
        TearDown();
        SetUp();
    }
}

// The popup stays while the mouse is on the whole rollover, also off the
// area that opened it, and closes off the rollover; the next move over the
// area opens a new one.
TEST_F(TRolloverTest, PopupTestsTheWholeRollover) {
    Make("x = 10, y = 10, w = 200, h = 100, area = { {0, 0, 20, 20} }, contents = ''");
    Pump(kEventMouseMove, 15, 15);
    ASSERT_EQ(1u, Popups().size());
    TPopupWindow* first = Popups()[0];
    Pump(kEventMouseMove, 150, 90);  // on the rollover, off the area
    EXPECT_TRUE(screen->HasChild(first));
    Pump(kEventMouseMove, 250, 90);  // off the rollover
    EXPECT_FALSE(screen->HasChild(first));
    Pump(kEventMouseMove, 15, 15);
    EXPECT_EQ(1u, Popups().size());
}

// A jump off the rollover onto a button beside it: the popup closes and the
// button is under the pointer on that same move (it shows its hover).
TEST_F(TRolloverTest, AJumpOffTheRolloverReachesTheWindowUnderThePointer) {
    Make("x = 10, y = 10, w = 200, h = 100, contents = ''");
    manager->DoLuaString(screen, "MakeDialog{ Button{ name = 'beside', x = 10, y = 120, w = 80, h = 30 } }");
    TButton* beside = TButton::Cast(screen->FindChild("beside", -1));
    ASSERT_NE(nullptr, beside);
    Pump(kEventMouseMove, 50, 50);
    ASSERT_EQ(1u, Popups().size());
    Pump(kEventMouseMove, 50, 135);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(TButton::kHover, beside->GetVisualState()) << "the button missed the move that reached it";
}

TEST_F(TRolloverTest, ClickOnThePopupRunsTheCommand) {
    StartMain("while true do WaitForMessage() end");
    Make("x = 10, y = 10, w = 200, h = 100, contents = '', command = function() gClicked = 1 end");
    Pump(kEventMouseMove, 50, 50);
    ASSERT_EQ(1u, Popups().size());
    TPopupWindow* popup = Popups()[0];
    TPoint p(1, 1);
    popup->OnMouseUp(&p);
    EXPECT_EQ("1", Eval("gClicked"));
    EXPECT_TRUE(Popups().empty());
}

// The rollover grows to hold the windows laid out inside it.
TEST_F(TRolloverTest, PostInitFitsToChildren) {
    TRollover* rollover = Make("x = 0, y = 0, Rectangle{ x = 5, y = 5, w = 50, h = 40 }");
    ASSERT_NE(nullptr, rollover);
    EXPECT_EQ(55, rollover->GetWidth());
    EXPECT_EQ(45, rollover->GetHeight());
}

}  // namespace
