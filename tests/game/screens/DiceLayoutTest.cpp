// The demo's dice game (ui/dice.lua with ui/widgets.lua and ui/story.lua,
// as they ship) on the game's dice window, played through its buttons: Roll
// takes the stake from the money, the player's first two dice roll and
// settle (Stop settles the next at once), Raise or Roll bets, the other six
// follow, and a won game pays twice the stake. A dialog plays one game; the
// next game is a new dialog, whose dice roll from the start again.
#include <set>
#include <string>

#include "framework/core/TEvent.h"
#include "framework/windows/TImage.h"
#include "game/screens/TDiceGame.h"
#include "game/script/KesLibrary.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

class DiceLayoutTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        RegisterKesLibrary();
        // The game's waits end on their timeouts: the window script runs with
        // the main loop's tasks, as in the program.
        if (!appTasks.Contains(script)) appTasks.Add(script);
        script->AddWindowType("DiceGame", &TDiceGame::Create);
        for (int face = 1; face <= 6; ++face) AddTexture("image/die" + std::to_string(face), 40, 40);
        for (const char* name : {"ui/widgets.lua", "ui/story.lua", "ui/dice.lua"}) {
            const std::string text = ShippedScript(name);
            ASSERT_FALSE(text.empty()) << name;
            AddFile(name, text);
        }
        // The ledger's badge and the high-score table as the scripts see
        // them: the last badge update, every logged score.
        Run("gLogged = {} function kesLogScore(score, data) table.insert(gLogged, score .. ' ' .. data) end"
            " function UpdateBadge(t) gBadge = t end");
        // A game three weeks out; the dialog opens again each time it
        // closes; gClosed counts the ends.
        StartMain("ReadFile('ui/widgets.lua') ReadFile('ui/story.lua') NewGame()"
                  " gWeeksSailed = 3 gVoyages = 1 gClosed = 0"
                  " while true do OpenDialog('ui/dice.lua') gClosed = gClosed + 1 end");
        Turns(3);
        ASSERT_NO_FATAL_FAILURE(FindGame());
    }

    void FindGame() {
        game = KindCast<TDiceGame>(screen->FindChild("dice", -1));
        ASSERT_NE(nullptr, game);
    }

    // The next dialog, with money in the player's purse as it opens.
    void NextDialog(int money) {
        const std::string closed = Eval("gClosed");
        Run("gMoney = " + std::to_string(money));
        Pump(kEventKeyDown, 0, 0, 27);  // Escape: the Back button's key
        Turns(4);
        ASSERT_NE(closed, Eval("gClosed"));
        ASSERT_NO_FATAL_FAILURE(FindGame());
    }

    bool Shown(const char* name) { return ChildVisible(screen, name); }
    // The result line (a layout's text mark dropped: this fixture shows
    // labels untranslated).
    std::string Result() {
        const std::string text = ChildText(screen, "result");
        return text.compare(0, 1, "#") == 0 ? text.substr(1) : text;
    }

    // A player's click at the centre of the named button, and the turns
    // that run its command.
    void Click(const char* name) {
        TWindow* button = screen->FindChild(name, -1);
        ASSERT_NE(nullptr, button) << name;
        ASSERT_TRUE(button->HasFlags(kWindowVisible)) << name << " is hidden";
        TRect rect;
        button->GetScreenRect(&rect);
        const int32_t x = (rect.left + rect.right) / 2;
        const int32_t y = (rect.top + rect.bottom) / 2;
        Pump(kEventMouseMove, x, y);
        Pump(kEventLeftDown, x, y);
        Pump(kEventLeftUp, x, y);
        Turns(3);
    }

    // The face die d shows.
    std::string Face(int d) {
        TImage* image = TImage::Cast(screen->FindChild(("die_" + std::to_string(d)).c_str(), -1));
        return image ? TextureName(image->GetTexture()) : "(no die)";
    }

    // Turns of 100 ms until count dice have settled (at most limit), then
    // the turns in which the game's wait for them ends; the turns of 100 ms
    // taken, -1 when they did not settle.
    int TurnsUntilSettled(int count, int limit = 100) {
        for (int turn = 1; turn <= limit; ++turn) {
            Turn(100);
            if (Eval("gDiceRollCount") == std::to_string(count)) {
                Turn(60);
                Turns(2);
                return turn;
            }
        }
        return -1;
    }

    // The badge shows the purse and the score the story computes from it.
    void ExpectBadgeAgrees() {
        EXPECT_EQ(Eval("gMoney"), Eval("gBadge.money"));
        EXPECT_EQ(Eval("PlayerScore()"), Eval("gBadge.score"));
    }

    TDiceGame* game = nullptr;
};

// Two games in two dialogs: each rolls for real (the faces change while
// the dice roll, the dice settle one every 800 ms, Stop settles one at
// once). A dialog whose game is over offers no second game: Roll is gone
// and its key does nothing.
TEST_F(DiceLayoutTest, EachGameRollsInADialogOfItsOwn) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("game " + std::to_string(round));
        if (round == 2) ASSERT_NO_FATAL_FAILURE(NextDialog(1000));
        EXPECT_FALSE(Shown("raise"));
        Click("roll");
        EXPECT_FALSE(Shown("roll")) << "Roll while the dice roll";
        // The player's first die changes its face while it rolls.
        std::set<std::string> faces = {Face(0)};
        for (int turn = 0; turn < 6; ++turn) {
            Turn(100);
            faces.insert(Face(0));
        }
        EXPECT_GT(faces.size(), 1u) << "the first die never changed its face";
        EXPECT_EQ("0", Eval("gDiceRollCount")) << "a die settled before 800 ms";
        Click("stop");
        EXPECT_EQ("1", Eval("gDiceRollCount")) << "Stop";
        // The second die settles 800 ms after the first.
        EXPECT_EQ(8, TurnsUntilSettled(2));
        EXPECT_TRUE(Shown("raise"));
        EXPECT_TRUE(Shown("roll"));
        Click("roll");
        EXPECT_FALSE(Shown("raise"));
        // The other six settle one every 800 ms from where the first two ended.
        EXPECT_EQ(6 * 8, TurnsUntilSettled(8));
        EXPECT_EQ(0u, Result().find("You ")) << Result();
        EXPECT_FALSE(Shown("roll")) << "a second game in the same dialog";
        EXPECT_FALSE(Shown("raise"));
        const std::string money = Eval("gMoney");
        Pump(kEventChar, 0, 0, 13);  // Enter: the default button
        Turns(3);
        EXPECT_EQ(money, Eval("gMoney"));
        EXPECT_EQ("8", Eval("gDiceRollCount"));
    }
    EXPECT_EQ("2", Eval("table.getn(gLogged)"));
}

// The stake comes out of the purse as the dice start; Raise stakes as much
// again; a win pays twice the stake. The badge's money and score agree
// after each game, and the finished game enters the high-score table with
// them. Whoever cannot pay the stake cannot roll, and is told so; whoever
// cannot pay a raise is not offered one.
TEST_F(DiceLayoutTest, TheStakeComesFromThePurse) {
    const struct {
        int money;
        const char* bet;  // "roll" or "raise"; null: cannot play
        bool raiseOffered;
        int stake;
    } cases[] = {
        {1000, "roll", true, 100},
        {1000, "raise", true, 200},
        {150, "roll", false, 100},
        {100, "roll", false, 100},
        {99, nullptr, false, 0},
        {0, nullptr, false, 0},
    };
    int logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.money) + " " + (c.bet ? c.bet : "cannot play"));
        ASSERT_NO_FATAL_FAILURE(NextDialog(c.money));
        if (!c.bet) {
            EXPECT_EQ("You need $100 to play.", Result());
            EXPECT_FALSE(Shown("roll"));
            Pump(kEventChar, 0, 0, 13);  // Enter: Roll is hidden, its key too
            Turns(3);
            EXPECT_EQ(std::to_string(c.money), Eval("gMoney"));
            EXPECT_EQ(0, game->GetDie(0)) << "the dice rolled";
            continue;
        }
        EXPECT_EQ("Stake $100: press Roll to play.", Result());
        Click("roll");
        EXPECT_EQ(std::to_string(c.money - 100), Eval("gMoney")) << "the stake";
        ExpectBadgeAgrees();
        ASSERT_GT(TurnsUntilSettled(2), 0);
        EXPECT_EQ(c.raiseOffered, Shown("raise"));
        ASSERT_NO_FATAL_FAILURE(Click(c.bet));
        ASSERT_GT(TurnsUntilSettled(8), 0);
        const bool won = game->PlayerTotal() > game->CharacterTotal();
        const int money = c.money - c.stake + (won ? 2 * c.stake : 0);
        EXPECT_EQ(std::to_string(money), Eval("gMoney")) << Result();
        const std::string paid = won ? "you win $" + std::to_string(2 * c.stake) + "!"
                                     : "you lose $" + std::to_string(c.stake) + ".";
        EXPECT_NE(std::string::npos, Result().find(paid)) << Result();
        ExpectBadgeAgrees();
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

// Escape while the dice roll ends the game and closes its dialog: no
// result, no prize, no entry; the stake stays taken.
TEST_F(DiceLayoutTest, AnAbandonedGameKeepsTheStake) {
    const int money = std::stoi(Eval("gMoney"));
    Click("roll");
    Turn(300);
    const std::string staked = std::to_string(money - 100);
    ASSERT_EQ(staked, Eval("gMoney"));
    Pump(kEventKeyDown, 0, 0, 27);
    Turns(4);
    EXPECT_EQ("1", Eval("gClosed"));
    for (int turn = 0; turn < 80; ++turn) Turn(100);
    EXPECT_EQ(staked, Eval("gMoney"));
    EXPECT_EQ("0", Eval("table.getn(gLogged)"));
    // The next dialog starts its own game.
    EXPECT_EQ("Stake $100: press Roll to play.", Result());
}

}  // namespace
