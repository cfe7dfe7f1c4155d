// The demo's crate game (ui/crates.lua with ui/widgets.lua and ui/story.lua,
// as they ship) on the game's crate window, played through its buttons: a
// press and release on a crate button opens that crate and pays it once,
// and Escape and Enter end the dialog that OpenDialog runs.
#include <fstream>
#include <sstream>
#include <string>

#include "framework/core/TEvent.h"
#include "framework/windows/TButton.h"
#include "game/screens/TBonusGame.h"
#include "game/script/KesLibrary.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

class CrateLayoutTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        RegisterKesLibrary();
        script->AddWindowType("BonusGame", &TBonusGame::Create);
        AddFile("glitz/sparkle.lua", "function Update(s) end\n");
        for (const char* name : {"ui/widgets.lua", "ui/story.lua", "ui/crates.lua"}) {
            const std::string text = ShippedScript(name);
            ASSERT_FALSE(text.empty()) << name;
            AddFile(name, text);
        }
        // The dialog opens again each time it closes; gClosed counts the ends.
        StartMain("ReadFile('ui/widgets.lua') gClosed = 0"
                  " while true do OpenDialog('ui/crates.lua') gClosed = gClosed + 1 end");
        Turns(3);
        game = KindCast<TBonusGame>(screen->FindChild("crates", -1));
        ASSERT_NE(nullptr, game);
        ASSERT_EQ("0", Eval("gClosed"));
    }

    // A player's click at the centre of the crate's button, and the turns
    // that run its command.
    void ClickCrate(int n) {
        TWindow* button = screen->FindChild(("select_" + std::to_string(n)).c_str(), -1);
        ASSERT_NE(nullptr, button) << n;
        TRect rect;
        button->GetScreenRect(&rect);
        const int32_t x = (rect.left + rect.right) / 2;
        const int32_t y = (rect.top + rect.bottom) / 2;
        Pump(kEventMouseMove, x, y);
        Pump(kEventLeftDown, x, y);
        Pump(kEventLeftUp, x, y);
        Turns(3);
    }

    std::string Opened() const {
        std::string opened;
        for (int n = 1; n <= TBonusGame::kCrateCount; ++n) {
            if (game->GetCrate(n).state != TBonusGame::kCrateClosed) opened += std::to_string(n) + " ";
        }
        return opened;
    }

    TBonusGame* game = nullptr;
};

TEST_F(CrateLayoutTest, EachButtonOpensItsOwnCrateAndACratePicksOnce) {
    ClickCrate(7);
    EXPECT_EQ("7 ", Opened());
    ClickCrate(3);
    EXPECT_EQ("3 7 ", Opened());
    // The same crate again: no second pick and no second prize.
    ClickCrate(7);
    ClickCrate(3);
    EXPECT_EQ("3 7 ", Opened());
    EXPECT_EQ("2", Eval("gCratePicks"));
    const uint32_t twoPrizes = game->GetCrate(7).amount + game->GetCrate(3).amount;
    EXPECT_EQ(std::to_string(twoPrizes), Eval("gCrateWinnings"));

    // The third pick ends the game: every crate opens, the winnings are the
    // three prizes, paid into the money once each.
    ClickCrate(18);
    EXPECT_EQ("3", Eval("gCratePicks"));
    const uint32_t prizes = twoPrizes + game->GetCrate(18).amount;
    EXPECT_EQ(std::to_string(prizes), Eval("gCrateWinnings"));
    EXPECT_EQ(std::to_string(prizes), Eval("gMoney"));
    for (int n = 1; n <= TBonusGame::kCrateCount; ++n) {
        EXPECT_NE(TBonusGame::kCrateClosed, game->GetCrate(n).state) << n;
    }
    ClickCrate(20);
    EXPECT_EQ("3", Eval("gCratePicks"));
    EXPECT_EQ(std::to_string(prizes), Eval("gMoney"));
}

TEST_F(CrateLayoutTest, EscapeAndEnterEndTheDialog) {
    const struct {
        const char* name;
        int32_t type;
        int32_t param;
    } keys[] = {{"Escape", kEventKeyDown, 27}, {"Enter", kEventChar, 13}};
    int closed = 0;
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        ASSERT_NE(nullptr, screen->FindChild("crategame", -1));
        Pump(key.type, 0, 0, key.param);
        Turns(4);
        EXPECT_EQ(std::to_string(++closed), Eval("gClosed"));
    }
    // Other keys leave the dialog open.
    Pump(kEventKeyDown, 0, 0, 'A');
    Turns(4);
    EXPECT_EQ(std::to_string(closed), Eval("gClosed"));
}

}  // namespace
