#include "game/screens/TDiceGame.h"

#include <algorithm>

#include "framework/windows/TImage.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

class TDiceGameTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        for (int face = 1; face <= 6; ++face) AddTexture("image/die" + std::to_string(face));
        script->AddWindowType("DiceGame", &TDiceGame::Create);
        std::string layout = "MakeDialog({ DiceGame({name = 'dice', w = 400, h = 100";
        for (int d = 0; d < 8; ++d) layout += ", Bitmap({name = 'die_" + std::to_string(d) + "'})";
        Run(layout + "}) })");
        game = static_cast<TDiceGame*>(screen->FindChild("dice", -1));
        ASSERT_NE(nullptr, game);
        ASSERT_TRUE(game->IsKindOf(TDiceGame::ClassId()));
    }

    // Runs ticks until the animation would end; answers how many ran.
    int TickUntilSettled(int limit = 100) {
        for (int tick = 1; tick <= limit; ++tick) {
            if (!game->OnTaskAnimate()) return tick;
        }
        return -1;
    }

    std::string Count() { return Eval("gDiceRollCount"); }

    TDiceGame* game = nullptr;
};

TEST_F(TDiceGameTest, FirstPhaseSettlesOneDieEvery800Milliseconds) {
    Run("RollFirst()");
    EXPECT_NE(0, game->GetDie(0));
    EXPECT_NE(0, game->GetDie(1));
    // gDiceRollCount after each tick: 0 for ticks 1-7, 1 for 8-15, 2 at 16.
    for (int tick = 1; tick <= 16; ++tick) {
        const bool rolling = game->OnTaskAnimate();
        const char* expected = tick < 8 ? "0" : tick < 16 ? "1" : "2";
        EXPECT_EQ(expected, Count()) << "tick " << tick;
        EXPECT_EQ(tick < 16, rolling) << "tick " << tick;
    }
    for (int d = 2; d < 8; ++d) EXPECT_EQ(0, game->GetDie(d)) << d;
    // Each image shows the face of its die's value.
    for (int d = 0; d < 2; ++d) {
        TImage* image = TImage::Cast(game->FindChild(("die_" + std::to_string(d)).c_str(), -1));
        ASSERT_NE(nullptr, image);
        EXPECT_EQ("image/die" + std::to_string(game->GetDie(d)), TextureName(image->GetTexture()));
    }
}

TEST_F(TDiceGameTest, SettledDiceKeepTheirFaceWhileTheOthersRoll) {
    Run("RollFirst()");
    for (int tick = 1; tick <= 8; ++tick) game->OnTaskAnimate();
    const uint8_t settled = game->GetDie(0);
    // Die 1 keeps rolling: with the seeded generator its faces change.
    std::vector<uint8_t> faces;
    for (int tick = 9; tick <= 15; ++tick) {
        game->OnTaskAnimate();
        EXPECT_EQ(settled, game->GetDie(0));
        faces.push_back(game->GetDie(1));
    }
    EXPECT_NE(std::count(faces.begin(), faces.end(), faces.front()), static_cast<long>(faces.size()));
}

TEST_F(TDiceGameTest, SecondPhaseContinuesTheScheduleToEight) {
    EXPECT_EQ("0", Eval("PlayerTotal()"));
    Run("RollFirst()");
    EXPECT_EQ(16, TickUntilSettled());
    Run("RollSecond()");
    // Dice 2 to 7 settle at 2,400 ... 6,400 ms: 48 more ticks.
    EXPECT_EQ(48, TickUntilSettled());
    EXPECT_EQ("8", Count());
    EXPECT_EQ(6400u, game->GetElapsed());
    const int player = std::stoi(Eval("PlayerTotal()"));
    const int character = std::stoi(Eval("CharacterTotal()"));
    EXPECT_EQ(game->GetDie(0) + game->GetDie(1) + game->GetDie(2) + game->GetDie(3), player);
    EXPECT_EQ(game->GetDie(4) + game->GetDie(5) + game->GetDie(6) + game->GetDie(7), character);
    for (int total : {player, character}) {
        EXPECT_GE(total, 4);
        EXPECT_LE(total, 24);
    }
    // A second game on the same window: elapsed was kept, so the first
    // tick already counts all eight dice and ends the animation.
    Run("RollFirst()");
    EXPECT_EQ("8", Count());
    EXPECT_FALSE(game->OnTaskAnimate());
    EXPECT_EQ("8", Count());
}

TEST_F(TDiceGameTest, StopOneSettlesTheNextDieAndMovesTheSchedule) {
    Run("RollFirst()");
    for (int tick = 1; tick <= 3; ++tick) game->OnTaskAnimate();  // 300 ms
    Run("StopOne()");
    EXPECT_EQ("1", Count());
    EXPECT_EQ(1u, game->GetStopped());
    EXPECT_EQ(800u, game->GetElapsed());
    // Die 1 still settles at 1,600 ms: eight more ticks.
    EXPECT_EQ(8, TickUntilSettled());
    EXPECT_EQ("2", Count());
    // Between the phases every rolled die has settled: nothing happens.
    Run("StopOne()");
    EXPECT_EQ(2u, game->GetStopped());
    EXPECT_EQ(1600u, game->GetElapsed());
}

TEST_F(TDiceGameTest, TwoStopOnesEndTheFirstPhaseAtOnce) {
    Run("RollFirst() StopOne() StopOne()");
    EXPECT_EQ("2", Count());
    EXPECT_FALSE(game->OnTaskAnimate());
    EXPECT_EQ("2", Count());
    // After the last die of the game StopOne does nothing either.
    Run("RollSecond()");
    for (int d = 0; d < 6; ++d) Run("StopOne()");
    EXPECT_EQ("8", Count());
    Run("StopOne()");
    EXPECT_EQ(8u, game->GetStopped());
}

TEST_F(TDiceGameTest, DrawsComeFromTheSharedGenerator) {
    SeedRandom15(77);
    Run("RollFirst()");
    const uint8_t first[2] = {game->GetDie(0), game->GetDie(1)};
    TRandom15 expected(77);
    EXPECT_EQ(expected.Next() % 6 + 1, first[0]);
    EXPECT_EQ(expected.Next() % 6 + 1, first[1]);
}

TEST_F(TDiceGameTest, AWindowWithoutImagesStillRolls) {
    Run("MakeDialog({ DiceGame({name = 'bare'}) })");
    TDiceGame* bare = static_cast<TDiceGame*>(screen->FindChild("bare", -1));
    ASSERT_NE(nullptr, bare);
    Run("RollFirst() RollSecond()");
    for (int d = 0; d < 8; ++d) EXPECT_NE(0, bare->GetDie(d)) << d;
    EXPECT_EQ(0, game->GetDie(0));  // the newest window answers the functions
}

TEST_F(TDiceGameTest, DestructionRemovesTheFiveFunctions) {
    for (const char* name : {"RollFirst", "RollSecond", "PlayerTotal", "CharacterTotal", "StopOne"})
        EXPECT_EQ("function", Eval(std::string("type(") + name + ")")) << name;
    game->GetParent()->RemoveChild(game);
    delete game;
    for (const char* name : {"RollFirst", "RollSecond", "PlayerTotal", "CharacterTotal", "StopOne"})
        EXPECT_EQ("nil", Eval(name)) << name;
}

}  // namespace
