// The demo's crate game (ui/crates.lua with ui/widgets.lua and ui/story.lua,
// as they ship) on the game's crate window, played through its buttons: a
// press and release on a crate button opens that crate and pays it once,
// the first pick takes the stake from the purse, and Escape and Enter end
// the dialog that OpenDialog runs.
#include <cstdio>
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
        // The ledger's badge and the high-score table as the scripts see
        // them: the last badge update, every logged score.
        Run("gLogged = {} function kesLogScore(score, data) table.insert(gLogged, score .. ' ' .. data) end"
            " function UpdateBadge(t) gBadge = t end");
        // A new game three weeks out; the dialog opens again each time it
        // closes; gClosed counts the ends.
        StartMain("ReadFile('ui/widgets.lua') ReadFile('ui/story.lua') NewGame()"
                  " gWeeksSailed = 3 gVoyages = 1 gClosed = 0"
                  " while true do OpenDialog('ui/crates.lua') gClosed = gClosed + 1 end");
        Turns(3);
        game = KindCast<TBonusGame>(screen->FindChild("crates", -1));
        ASSERT_NE(nullptr, game);
        ASSERT_EQ("0", Eval("gClosed"));
    }

    // The next dialog, with money in the player's purse as it opens.
    void NextDialog(int money) {
        const std::string closed = Eval("gClosed");
        Run("gMoney = " + std::to_string(money));
        Pump(kEventKeyDown, 0, 0, 27);
        Turns(4);
        ASSERT_NE(closed, Eval("gClosed"));
        game = KindCast<TBonusGame>(screen->FindChild("crates", -1));
        ASSERT_NE(nullptr, game);
    }

    // The winnings line (a layout's text mark dropped: this fixture shows
    // labels untranslated).
    std::string Winnings() {
        const std::string text = ChildText(screen, "winnings");
        return text.compare(0, 1, "#") == 0 ? text.substr(1) : text;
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
    // three prizes, paid into the money once each after the stake.
    ClickCrate(18);
    EXPECT_EQ("3", Eval("gCratePicks"));
    const uint32_t prizes = twoPrizes + game->GetCrate(18).amount;
    EXPECT_EQ(std::to_string(prizes), Eval("gCrateWinnings"));
    const std::string money = std::to_string(std::stoi(Eval("kStartMoney")) - 1000 + static_cast<int>(prizes));
    EXPECT_EQ(money, Eval("gMoney"));
    for (int n = 1; n <= TBonusGame::kCrateCount; ++n) {
        EXPECT_NE(TBonusGame::kCrateClosed, game->GetCrate(n).state) << n;
    }
    ClickCrate(20);
    EXPECT_EQ("3", Eval("gCratePicks"));
    EXPECT_EQ(money, Eval("gMoney"));
}

// The first pick takes the stake from the purse, each pick pays its crate
// into it, and the badge's money and score agree after every pick; the
// finished game enters the high-score table with them. Whoever cannot pay
// the stake is told so as the dialog opens and on a pick, which opens
// nothing and takes nothing.
TEST_F(CrateLayoutTest, TheStakeComesFromThePurse) {
    const struct {
        int money;
        bool plays;
    } cases[] = {{1000, true}, {4000, true}, {999, false}, {0, false}};
    int logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        ASSERT_NO_FATAL_FAILURE(NextDialog(c.money));
        if (!c.plays) {
            EXPECT_EQ("You need $1,000 to play.", Winnings());
            ClickCrate(5);
            EXPECT_EQ("", Opened());
            EXPECT_EQ("You need $1,000 to play.", Winnings());
            EXPECT_EQ(std::to_string(c.money), Eval("gMoney"));
            EXPECT_EQ("0", Eval("gCratePicks"));
            continue;
        }
        EXPECT_EQ("Stake $1,000: pick three crates", Winnings());
        int money = c.money - 1000;
        for (int n : {2, 9, 24}) {
            ClickCrate(n);
            money += static_cast<int>(game->GetCrate(n).amount);
            EXPECT_EQ(std::to_string(money), Eval("gMoney")) << "crate " << n;
            EXPECT_EQ(Eval("gMoney"), Eval("gBadge.money"));
            EXPECT_EQ(Eval("PlayerScore()"), Eval("gBadge.score"));
        }
        // The score per week: what was made beyond a new game's money over
        // the three weeks.
        const int start = std::stoi(Eval("kStartMoney"));
        const int score = money > start ? (money - start) / 3 : 0;
        EXPECT_EQ(std::to_string(score), Eval("gBadge.score"));
        ASSERT_EQ(std::to_string(++logged), Eval("table.getn(gLogged)"));
        char entry[64];
        snprintf(entry, sizeof(entry), "%d %s-000000003-%09d", score, Eval("PlayerRank()").c_str(), money);
        EXPECT_EQ(entry, Eval("gLogged[table.getn(gLogged)]"));
    }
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
