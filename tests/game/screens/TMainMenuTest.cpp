#include "game/screens/TMainMenu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/windows/TImage.h"
#include "framework/windows/TText.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

class TMainMenuTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("MainMenu", &TMainMenu::Create);
        Run("gCommandQueue = {} MainMenuFinishIntro = function() end");
    }

    TMainMenu* Make() {
        manager->DoLuaString(screen,
                             "MakeDialog{ MainMenu{ x = 0, y = 0, w = 400, h = 300,"
                             "  Text{ name = 'title', x = 0, y = 0, w = 100, h = 20, label = 'Menu' },"
                             "  Window{ name = 'box', x = 0, y = 40, w = 200, h = 100,"
                             "    Bitmap{ name = 'deep', x = 0, y = 0, w = 10, h = 10 } },"
                             "  Window{ name = 'intro_button', x = 0, y = 200, w = 200, h = 40,"
                             "    Text{ name = 'intro_text', x = 0, y = 0, w = 100, h = 20, label = 'Intro' } } } }");
        std::vector<TMainMenu*> menus = ChildrenOf<TMainMenu>(screen);
        EXPECT_EQ(1u, menus.size());
        return menus.empty() ? nullptr : menus.front();
    }

    // Frames presented so far (the host's record of ended, presented
    // frames).
    int Frames() const {
        return static_cast<int>(std::count(textureHost.calls.begin(), textureHost.calls.end(), "EndDraw present"));
    }

    // Main-loop turns at 1 ms steps until the menu reaches the state (at
    // most 30 s); the frames presented meanwhile.
    int FramesUntilState(TMainMenu* menu, int32_t state) {
        const int before = Frames();
        for (int i = 0; i < 30000 && menu->GetIntroState() != state; ++i) Turn(1);
        EXPECT_EQ(state, menu->GetIntroState());
        return Frames() - before;
    }

    // Ticks until the state changes; the number of ticks.
    int TicksInState(TMainMenu* menu) {
        const int32_t state = menu->GetIntroState();
        int ticks = 0;
        while (menu->GetIntroState() == state && ticks < 10000) {
            menu->OnTaskAnimate();
            ++ticks;
        }
        return ticks;
    }
};

// The intro's states end at the 25th, 25th, 550th and 50th tick; then the
// command is queued once.
TEST_F(TMainMenuTest, IntroTicks) {
    TMainMenu* menu = Make();
    TWindow* button = menu->FindChild("intro_button", -1);
    WindowHide(button);
    TText* title = FindTextWindow(menu, "title");
    TImage* deep = TImage::Cast(menu->FindChild("deep", -1));
    ASSERT_TRUE(title && deep);
    menu->OnTaskAnimate();  // idle: only the clock
    EXPECT_EQ(TMainMenu::kIdle, menu->GetIntroState());
    Run("DoIntro()");
    EXPECT_EQ(TMainMenu::kMenuFadingOut, menu->GetIntroState());
    EXPECT_EQ(25, TicksInState(menu));
    EXPECT_EQ(0, title->GetAlpha());
    EXPECT_EQ(0, deep->GetAlpha());  // reached at any depth
    EXPECT_TRUE(button->HasFlags(kWindowVisible));
    EXPECT_EQ(0, FindTextWindow(button, "intro_text")->GetAlpha());
    Run("DoIntro()");  // changes nothing during the intro
    EXPECT_EQ(TMainMenu::kIntroFadingIn, menu->GetIntroState());
    EXPECT_EQ(25, TicksInState(menu));
    EXPECT_EQ(1, title->GetAlpha());
    EXPECT_EQ(550, TicksInState(menu));
    EXPECT_EQ("0", Eval("table.getn(gCommandQueue)"));
    EXPECT_EQ(50, TicksInState(menu));
    EXPECT_EQ(TMainMenu::kFinished, menu->GetIntroState());
    EXPECT_EQ(0, title->GetAlpha());
    EXPECT_EQ("1", Eval("table.getn(gCommandQueue)"));
    EXPECT_EQ("true", Eval("gCommandQueue[1] == MainMenuFinishIntro"));
    EXPECT_EQ(40u * (1 + 25 + 25 + 550 + 50), menu->GetClock());
    Run("DoIntro()");
    EXPECT_EQ(TMainMenu::kFinished, menu->GetIntroState());
}

// What stands still presents nothing: the idle menu and the intro while it
// is shown ask for no frame though the 40 ms tick runs on; each fade step
// asks for one (a frame at most every 12 ms, so one a tick).
TEST_F(TMainMenuTest, OnlyFadesAskForFrames) {
    TMainMenu* menu = Make();
    Turns(50);
    ASSERT_GT(Frames(), 0);  // the menu's first frame
    const int first = Frames();
    const uint32_t clock = menu->GetClock();
    Turns(2000);
    EXPECT_EQ(first, Frames()) << "the idle menu presented frames";
    EXPECT_GE(menu->GetClock() - clock, 1900u);  // the tick ran meanwhile
    menu->DoIntro();
    EXPECT_EQ(25, FramesUntilState(menu, TMainMenu::kIntroFadingIn));
    EXPECT_EQ(25, FramesUntilState(menu, TMainMenu::kIntroShown));
    EXPECT_EQ(0, FramesUntilState(menu, TMainMenu::kAllFadingOut)) << "the intro standing still presented frames";
    EXPECT_EQ(50, FramesUntilState(menu, TMainMenu::kFinished));
    const int finished = Frames();
    Turns(1000);
    EXPECT_EQ(finished, Frames());
}

TEST_F(TMainMenuTest, WithoutIntroButtonTheStatesStillRun) {
    manager->DoLuaString(screen, "MakeDialog{ MainMenu{ x = 0, y = 0, w = 400, h = 300 } }");
    TMainMenu* menu = ChildrenOf<TMainMenu>(screen)[0];
    menu->DoIntro();
    EXPECT_EQ(25, TicksInState(menu));
    EXPECT_EQ(TMainMenu::kIntroFadingIn, menu->GetIntroState());
}

TEST_F(TMainMenuTest, DoIntroIsNilAfterDestruction) {
    TMainMenu* menu = Make();
    EXPECT_EQ("function", Eval("type(DoIntro)"));
    EXPECT_STREQ("TMainMenu", menu->GetClassName());
    screen->RemoveChild(menu);
    delete menu;
    EXPECT_EQ("nil", Eval("DoIntro"));
}

}  // namespace
