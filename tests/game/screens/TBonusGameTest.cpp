/*
 * Checks the crate bonus game from two sides: the static amount and scale functions directly, and
 * the window through PrepareGame and SelectPrize, the functions it offers to scripts. The fixture
 * builds a dialog of crate buttons; PrepareGame then fills the crates with shuffled amounts, so a
 * test that needs money or an empty crate prepares first and selects after. The shared generator
 * is seeded right before PrepareGame, which fixes where each amount lands. Results are read from
 * the crate records, from the globals of the sparkle's own Lua state and from the recorded draws.
 */
#include "game/screens/TBonusGame.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/script/TScript.h"
#include "game/screens/ParticleColor.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

using Amounts = std::vector<uint32_t>;

Amounts Table(uint32_t stake, uint32_t* sum) {
    uint32_t amounts[TBonusGame::kCrateCount];
    *sum = TBonusGame::FillCrateAmounts(stake, amounts);
    return Amounts(amounts, amounts + TBonusGame::kCrateCount);
}

// Crates first..last hold amount.
void ExpectRange(const Amounts& amounts, int first, int last, uint32_t amount) {
    for (int n = first; n <= last; ++n) EXPECT_EQ(amount, amounts[n - 1]) << "crate " << n;
}

TEST(CrateAmountsTest, StakesGiveTheTableOfShares) {
    uint32_t sum = 0;
    Amounts amounts = Table(1000, &sum);
    ExpectRange(amounts, 1, 5, 400);
    ExpectRange(amounts, 6, 10, 300);
    ExpectRange(amounts, 11, 18, 200);
    ExpectRange(amounts, 19, 22, 100);
    ExpectRange(amounts, 23, 25, 0);
    // The returned sum covers all crates: 5 x 400 + 5 x 300 + 8 x 200 + 4 x 100 = 5500.
    EXPECT_EQ(5500u, sum);

    // Nothing staked: every crate with a share still holds 100.
    amounts = Table(0, &sum);
    ExpectRange(amounts, 1, 22, 100);
    ExpectRange(amounts, 23, 25, 0);
    EXPECT_EQ(2200u, sum);

    // 0.435 x 12345 + 0.5 = 5370.575: whole hundreds, rounded down.
    amounts = Table(12345, &sum);
    EXPECT_EQ(5300u, amounts[0]);
    EXPECT_EQ(600u, amounts[21]);
    EXPECT_EQ(76300u, sum);
}

// The amount grows from 1 to 1.5 at 400 ms, shrinks back by 800 ms and then stays at 1; at 799 ms
// it is 1.5 - 0.5 x 399 / 400 = 1.00125. The devil's samples fit a wave that repeats: 0.001 per ms
// up from 0.5 to 1 over 500 ms, then down again, so 400 and 600 both give 0.9 and 1500 is a peak.
TEST(CrateAmountsTest, ScalesOfAnOpenedCrate) {
    const struct {
        uint32_t t;
        float amount;
        float devil;
    } cases[] = {{0, 1.0f, 0.5f},     {200, 1.25f, 0.7f}, {400, 1.5f, 0.9f},   {600, 1.25f, 0.9f},
                 {799, 1.00125f, 0.701f}, {800, 1.0f, 0.7f}, {1000, 1.0f, 0.5f}, {1500, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.amount, TBonusGame::AmountScale(c.t)) << c.t;
        EXPECT_FLOAT_EQ(c.devil, TBonusGame::DevilScale(c.t)) << c.t;
    }
}

class TBonusGameTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        // The sparkle script copies gSparkleTexture while it loads, so gLoaded keeps the value
        // that global had at that moment. The file has to be there before the dialog creates the
        // game.
        AddFile("glitz/sparkle.lua", "gLoaded = gSparkleTexture\nfunction Update(s) end\n");
        AddTexture("image/icon_crate");
        AddTexture("image/icon_crate_open");
        AddTexture("image/icon_crate_front");
        AddTexture("image/whammy_devil");
        script->AddWindowType("BonusGame", &TBonusGame::Create);
        // Crate buttons 1 to 24 (25 is missing) in rows of five, 60 x 40.
        std::string layout =
            "MakeDialog({ Window({name = 'frame', x = 30, y = 20, w = 420, h = 300,"
            " BonusGame({name = 'crates', x = 10, y = 5, w = 400, h = 290";
        for (int n = 1; n <= 24; ++n) {
            // Button 7, for example, has column 6 % 5 = 1 and row 6 / 5 = 1, so it sits at x =
            // 100, y = 60 inside the game window.
            const int x = 30 + ((n - 1) % 5) * 70;
            const int y = 10 + ((n - 1) / 5) * 50;
            layout += ", Window({name = 'select_" + std::to_string(n) + "', x = " +
                      std::to_string(x) + ", y = " + std::to_string(y) + ", w = 60, h = 40})";
        }
        Run(layout + "}) }) })");
        game = static_cast<TBonusGame*>(screen->FindChild("crates", -1));
        // The cast above checks no type but keeps a null result null. A fatal failure in SetUp
        // stops the test body from running, so tests can use game without a check.
        ASSERT_NE(nullptr, game);
    }

    // Reads from the sparkle's Lua state, not the one Run and Eval use. A number also counts as a
    // string to Lua, so 2 comes back as "2"; other values give their type name, such as "nil" for
    // a global that was never set.
    std::string SparkleGlobal(const char* name) {
        lua_State* S = game->GetSparkleSystem()->GetScript()->GetState();
        lua_pushstring(S, name);
        lua_gettable(S, LUA_GLOBALSINDEX);
        // Copied into a std::string before the pop, because Lua may free its own string once it is
        // off the stack.
        std::string value = lua_isstring(S, -1) ? lua_tostring(S, -1) : lua_typename(S, lua_type(S, -1));
        lua_pop(S, 1);
        return value;
    }

    // Fills the crates from the stake with a fixed seed.
    void SetAmounts(uint32_t stake) {
        SeedRandom15(5);
        Run("PrepareGame(" + std::to_string(stake) + ")");
    }

    TBonusGame* game = nullptr;
};

TEST_F(TBonusGameTest, ConstructionBindsTheSparkle) {
    EXPECT_EQ("money", SparkleGlobal("gLoaded"));  // set before the script ran
    EXPECT_EQ("userdata", SparkleGlobal("gSparkleColorStart"));
    EXPECT_EQ("userdata", SparkleGlobal("gSparkleColorEnd"));
    const TVec4& start = game->GetStartColor()->GetColor();
    EXPECT_EQ(0.0f, start.x + start.y + start.z + start.w);
}

TEST_F(TBonusGameTest, CratesSitOnTheirButtonsWidened) {
    // select_1 at (30, 10) in the window: 20 more on both sides.
    const TBonusGame::TCrate& first = game->GetCrate(1);
    // Only x is widened: 30 - 20 = 10 to 30 + 60 + 20 = 110, while y keeps 10 to 50. The frame's
    // and the window's own offsets do not enter, so crate rectangles are relative to the game
    // window.
    EXPECT_EQ(RectText(TRect(10, 10, 110, 50)), RectText(first.rect));
    EXPECT_FLOAT_EQ(60.0f, first.centreX);
    EXPECT_FLOAT_EQ(30.0f, first.centreY);
    const TBonusGame::TCrate& seventh = game->GetCrate(7);  // row 2, column 2
    EXPECT_EQ(RectText(TRect(80, 60, 180, 100)), RectText(seventh.rect));
    // The missing button leaves its crate at zero; it still opens.
    EXPECT_EQ(RectText(TRect()), RectText(game->GetCrate(25).rect));
    EXPECT_EQ("0", Eval("SelectPrize(25, false)"));
    EXPECT_EQ(TBonusGame::kCrateOpened, game->GetCrate(25).state);
}

TEST_F(TBonusGameTest, PrepareGameShufflesWithTheSharedGenerator) {
    uint32_t expected[TBonusGame::kCrateCount];
    const uint32_t sum = TBonusGame::FillCrateAmounts(12345, expected);
    // The same swaps, worked out here from a generator of the same seed.
    TRandom15 draws(99);
    for (int k = 0; k < TBonusGame::kCrateCount; ++k) {
        // One draw per crate, in crate order, each picking a partner among all 25 crates. The test
        // depends on this exact scheme: another order or number of draws gives other amounts for
        // the same seed.
        std::swap(expected[k], expected[draws.Next() % TBonusGame::kCrateCount]);
    }
    SeedRandom15(99);
    EXPECT_EQ(std::to_string(sum), Eval("PrepareGame(12345)"));
    Amounts shuffled;
    for (int n = 1; n <= TBonusGame::kCrateCount; ++n) {
        EXPECT_EQ(expected[n - 1], game->GetCrate(n).amount) << n;
        shuffled.push_back(game->GetCrate(n).amount);
    }
    // The same amounts, in another order; the sum is kept.
    uint32_t unused = 0;
    Amounts table = Table(12345, &unused);
    // Holds for this seed; a different seed could in principle shuffle the table back into its own
    // order.
    EXPECT_NE(table, shuffled);
    std::sort(table.begin(), table.end());
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(table, shuffled);
}

TEST_F(TBonusGameTest, PickingMoneySparklesAndShowsTheAmount) {
    SetAmounts(1000);
    int money = 0;
    // Ends because a stake of 1000 leaves money in 22 of the 25 crates. The increment comes first,
    // so the search starts at crate 1.
    while (game->GetCrate(++money).amount == 0) {}
    // A reference, so the checks after SelectPrize see the crate's new state and not a copy from
    // before.
    const TBonusGame::TCrate& crate = game->GetCrate(money);
    EXPECT_EQ(std::to_string(crate.amount),
              Eval("SelectPrize(" + std::to_string(money) + ", false)"));
    EXPECT_EQ(TBonusGame::kCrateOpened, crate.state);
    EXPECT_EQ(static_cast<int32_t>(crate.centreX), game->GetSparkleX());
    EXPECT_EQ(static_cast<int32_t>(crate.centreY), game->GetSparkleY());
    EXPECT_EQ("2", SparkleGlobal("gSparkleTime"));
    const TVec4& start = game->GetStartColor()->GetColor();
    const TVec4& end = game->GetEndColor()->GetColor();
    EXPECT_FLOAT_EQ(21.0f / 255.0f, start.x);
    EXPECT_FLOAT_EQ(143.0f / 255.0f, start.y);
    EXPECT_FLOAT_EQ(27.0f / 255.0f, start.z);
    EXPECT_FLOAT_EQ(1.0f, start.w);
    EXPECT_FLOAT_EQ(start.y, end.y);
    EXPECT_FLOAT_EQ(0.2f, end.w);
    ASSERT_NE(nullptr, crate.amountText);
    ASSERT_FALSE(crate.amountText->GetLines().empty());
    const TTextRun& run = crate.amountText->GetLines()[0]->runs.at(0);
    EXPECT_EQ(16, run.size);
    EXPECT_FLOAT_EQ(0.0f, run.colour.x);
    EXPECT_FLOAT_EQ(1.0f, run.colour.w);

    // Opening it again answers the amount and starts nothing.
    game->GetSparkleSystem()->GetScript()->SetGlobal("gSparkleTime", 0.0);
    EXPECT_EQ(std::to_string(crate.amount),
              Eval("SelectPrize(" + std::to_string(money) + ", true)"));
    EXPECT_EQ("0", SparkleGlobal("gSparkleTime"));
    // A closed crate selected with true gets text of size 14, so 16 shows that the text of the
    // first pick was left alone.
    EXPECT_EQ(16, crate.amountText->GetLines()[0]->runs.at(0).size);
}

// With true as the second argument, SelectPrize uncovers a crate the player did not pick: the
// amount is smaller and in another colour, no sparkle starts, and an empty crate gets a state of
// its own.
TEST_F(TBonusGameTest, RevealShowsTheRestWithoutSparkle) {
    SetAmounts(1000);
    int money = 0;
    int empty = 0;
    for (int n = 1; n <= TBonusGame::kCrateCount; ++n) {
        if (game->GetCrate(n).amount > 0 && money == 0) money = n;
        if (game->GetCrate(n).amount == 0 && empty == 0) empty = n;
    }
    Run("SelectPrize(" + std::to_string(money) + ", true)");
    Run("SelectPrize(" + std::to_string(empty) + ", true)");
    EXPECT_EQ("nil", SparkleGlobal("gSparkleTime"));
    EXPECT_EQ(0, game->GetSparkleX());
    const TBonusGame::TCrate& revealed = game->GetCrate(money);
    EXPECT_EQ(TBonusGame::kCrateOpened, revealed.state);
    const TTextRun& run = revealed.amountText->GetLines()[0]->runs.at(0);
    EXPECT_EQ(14, run.size);
    EXPECT_FLOAT_EQ(0.8f, run.colour.x);
    EXPECT_FLOAT_EQ(0.2f, run.colour.y);
    const TBonusGame::TCrate& devil = game->GetCrate(empty);
    EXPECT_EQ(TBonusGame::kCrateRevealedEmpty, devil.state);
    EXPECT_EQ("image/whammy_devil", TextureName(devil.prizeImage));
    EXPECT_EQ(nullptr, devil.amountText);
}

TEST_F(TBonusGameTest, PickingAnEmptyCrateShowsTheDevil) {
    SetAmounts(1000);
    int empty = 1;
    while (game->GetCrate(empty).amount != 0) ++empty;
    EXPECT_EQ("0", Eval("SelectPrize(" + std::to_string(empty) + ", false)"));
    // The player's own empty pick becomes kCrateOpened like a money crate; kCrateRevealedEmpty is
    // reached when the argument is true.
    EXPECT_EQ(TBonusGame::kCrateOpened, game->GetCrate(empty).state);
    EXPECT_EQ("image/whammy_devil", TextureName(game->GetCrate(empty).prizeImage));
    EXPECT_EQ("nil", SparkleGlobal("gSparkleTime"));
}

TEST_F(TBonusGameTest, NumbersOutsideTheCratesAnswerZero) {
    SetAmounts(1000);
    // Both sides next to the range 1 to 25, then a negative number and the largest 32-bit unsigned
    // value, which is also what -1 becomes when converted to that type.
    for (const char* number : {"0", "26", "-1", "4294967295"}) {
        EXPECT_EQ("0", Eval(std::string("SelectPrize(") + number + ", false)")) << number;
    }
    for (int n = 1; n <= TBonusGame::kCrateCount; ++n) {
        EXPECT_EQ(TBonusGame::kCrateClosed, game->GetCrate(n).state) << n;
    }
    EXPECT_EQ("nil", SparkleGlobal("gSparkleTime"));
}

// Each tick adds 50 ms to an opened crate, so eight ticks give 400 and sixteen give 800.
TEST_F(TBonusGameTest, TicksAgeOnlyOpenedCratesAndDrawTheBoxFading) {
    SetAmounts(1000);
    int money = 1;
    while (game->GetCrate(money).amount == 0) ++money;
    int empty = 1;
    while (game->GetCrate(empty).amount != 0) ++empty;
    Run("SelectPrize(" + std::to_string(money) + ", false)");
    Run("SelectPrize(" + std::to_string(empty) + ", true)");
    for (int tick = 0; tick < 8; ++tick) EXPECT_TRUE(game->OnTaskAnimate());
    EXPECT_EQ(400u, game->GetCrate(money).time);
    EXPECT_EQ(0u, game->GetCrate(empty).time);  // revealed empty: state 3
    // Takes crate 2 when crate 1 is the opened one. It may be the revealed empty crate, whose time
    // also stays 0.
    EXPECT_EQ(0u, game->GetCrate(1 == money ? 2 : 1).time);

    // Throws away what was recorded so far, so that the list below holds this one Draw.
    TakeDraws();
    game->Draw();
    const std::vector<std::string> draws = TakeDraws();
    const TBonusGame::TCrate& opened = game->GetCrate(money);
    char at[64];
    // Coordinates are matched as text, so they must be printed the way the recorded draws print
    // them. After them come opacity, scale and a last value that is 0 here.
    snprintf(at, sizeof(at), "%g,%g", opened.centreX, opened.centreY);
    // Half faded, 1.25 times the size, the front over the amount.
    EXPECT_NE(draws.end(), std::find(draws.begin(), draws.end(),
                                     std::string("image/icon_crate_open ") + at + " 0.5 1.25 0"));
    EXPECT_NE(draws.end(), std::find(draws.begin(), draws.end(),
                                     std::string("image/icon_crate_front ") + at + " 0.5 1.25 0"));
    const TBonusGame::TCrate& devil = game->GetCrate(empty);
    snprintf(at, sizeof(at), "%g,%g", devil.centreX, devil.centreY);
    // The revealed devil stays at full opacity and a scale of 0.25, as its crate does not age.
    EXPECT_NE(draws.end(), std::find(draws.begin(), draws.end(),
                                     std::string("image/whammy_devil ") + at + " 1 0.25 0"));
    // 23 closed crates, each once at scale 1.
    EXPECT_EQ(23, std::count_if(draws.begin(), draws.end(), [](const std::string& d) {
                  // The space after icon_crate keeps icon_crate_open and icon_crate_front out of
                  // the count. 25 crates less the opened and the revealed one leave 23.
                  return d.rfind("image/icon_crate ", 0) == 0 && d.find(" 1 1 0") != std::string::npos;
              }));
    // From 800 ms on the box is gone.
    for (int tick = 0; tick < 8; ++tick) game->OnTaskAnimate();
    game->Draw();
    for (const std::string& d : TakeDraws()) EXPECT_EQ(std::string::npos, d.find("icon_crate_open"));
}

TEST_F(TBonusGameTest, DestructionRemovesTheFunctions) {
    EXPECT_EQ("function", Eval("type(PrepareGame)"));
    EXPECT_EQ("function", Eval("type(SelectPrize)"));
    // Taken out of its parent before the delete, so that the parent does not keep a pointer to a
    // deleted child.
    game->GetParent()->RemoveChild(game);
    delete game;
    EXPECT_EQ("nil", Eval("PrepareGame"));
    EXPECT_EQ("nil", Eval("SelectPrize"));
}

}  // namespace
