// The window types the game registers: one table of 18 rows in their fixed
// order, every one registered with its class, in that order.
#include "game/program/GameWindowTypes.h"

#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"

namespace {

const char* const kExpectedOrder[] = {
    "AnimationWindow", "Credits",   "DynamicWindow", "Frame",         "Rectangle",  "Rollover",
    "Sprite",          "TightText", "BonusGame",     "Character",     "DiceGame",   "FactoryStatus",
    "HighScores",      "Ledger",    "MainMenu",      "Map",           "MapTravel",  "Port",
};

TEST(GameWindowTypesTest, TheTableHoldsTheEighteenTypesInOrder) {
    ASSERT_EQ(18u, kGameWindowTypeCount);
    const TGameWindowType* types = GetGameWindowTypes();
    for (size_t i = 0; i < kGameWindowTypeCount; ++i) EXPECT_STREQ(kExpectedOrder[i], types[i].name) << i;
}

TEST(GameWindowTypesTest, EveryRowIsRegisteredWithItsClassInTableOrder) {
    RecordingGameHost host;
    RegisterGameWindowTypes();
    const TGameWindowType* types = GetGameWindowTypes();
    std::vector<std::string> expected;
    for (size_t i = 0; i < kGameWindowTypeCount; ++i) {
        EXPECT_NE(nullptr, types[i].create) << kExpectedOrder[i] << " has no class";
        expected.push_back(std::string("AddWindowType ") + kExpectedOrder[i]);
    }
    EXPECT_EQ(expected, host.calls);
}

}  // namespace
