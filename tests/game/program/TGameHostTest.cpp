// The game host's window-manager half on a real window manager: the
// script, posted messages, the modal stack (the options' QuitToMainMenu),
// the top modal clock (activation) and window types; without a manager,
// every request dropped and no program around the game.
#include "game/program/TGameHost.h"

#include "framework/core/TEvent.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "game/screens/TRectangle.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

class TGameHostTest : public GameWindowTest {
protected:
    TModalWindow* PushNamed(const char* name) {
        TModalWindow* modal = new TModalWindow();
        modal->SetName(name);
        manager->PushModal(modal);
        return modal;
    }
    TGameHost gameHost;
};

TEST_F(TGameHostTest, ForwardsToTheManager) {
    EXPECT_EQ(manager->GetScript(), gameHost.GetScript());
    const size_t before = manager->GetPostedMessageCount();
    gameHost.PostMessage(1000, "Activate");
    EXPECT_EQ(before + 1, manager->GetPostedMessageCount());
    gameHost.AddWindowType("RectangleForTest", &TRectangle::Create);
    const char code[] = "return type(RectangleForTest)";
    ASSERT_EQ(0, luaL_loadbuffer(L, code, sizeof code - 1, "test"));
    ASSERT_EQ(0, lua_pcall(L, 0, 1, 0));
    EXPECT_STREQ("function", lua_tostring(L, -1));
    lua_pop(L, 1);
}

TEST_F(TGameHostTest, PopsEveryModalButTheScreen) {
    // Only the screen: nothing happens.
    gameHost.PopModalsToScreen();
    EXPECT_EQ(1u, manager->GetModalStack().size());
    PushNamed("first");
    PushNamed("second");
    PushNamed("third");
    ASSERT_EQ(4u, manager->GetModalStack().size());
    gameHost.PopModalsToScreen();
    EXPECT_EQ(1u, manager->GetModalStack().size());
    EXPECT_EQ(manager->GetScreen(), manager->GetTopModal());
}

TEST_F(TGameHostTest, PausesAndResumesTheTopModalClock) {
    TModalWindow* dialog = PushNamed("dialog");
    ASSERT_EQ(dialog, manager->GetTopModal());
    gameHost.PauseTopModalClock(true);
    EXPECT_TRUE(dialog->GetClock().IsPaused());
    gameHost.PauseTopModalClock(false);
    EXPECT_FALSE(dialog->GetClock().IsPaused());
}

TEST(TGameHostWithoutManagerTest, DropsEveryRequest) {
    TGameHost gameHost;
    EXPECT_EQ(nullptr, gameHost.GetScript());
    TEvent event = {};
    gameHost.HandleEvent(event);
    gameHost.PostMessage(1001, "Deactivate");
    gameHost.PopModalsToScreen();
    gameHost.PauseTopModalClock(true);
    gameHost.SetFrameDirty();
    // No browser and no page either.
    EXPECT_FALSE(gameHost.OpenUrl("https://example.com/"));
    gameHost.TriggerAd();
    gameHost.TriggerOffer();
}

}  // namespace
