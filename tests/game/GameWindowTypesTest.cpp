// The window types the game registers: one table of 18 rows in their fixed
// order, of which the rows with a class are registered, in that order.
#include "game/GameWindowTypes.h"

#include <algorithm>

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

TEST(GameWindowTypesTest, RegisteredTypesAreTheRowsWithAClassInTableOrder) {
    RecordingGameHost host;
    RegisterGameWindowTypes();
    std::vector<std::string> expected;
    const TGameWindowType* types = GetGameWindowTypes();
    for (size_t i = 0; i < kGameWindowTypeCount; ++i) {
        if (types[i].create) expected.push_back(std::string("AddWindowType ") + types[i].name);
    }
    EXPECT_EQ(expected, host.calls);
    // The framework's animation, dynamic and frame windows and the game's
    // rectangle, rollover, sprite, map, journey, port, mini-games,
    // portraits, panels and high-score screen are in the program.
    for (const char* name : {"AnimationWindow", "DynamicWindow", "Frame", "Rectangle", "Rollover",
                             "Sprite", "Map", "MapTravel", "Port", "BonusGame", "Character",
                             "DiceGame", "FactoryStatus", "HighScores", "Ledger"}) {
        EXPECT_NE(host.calls.end(), std::find(host.calls.begin(), host.calls.end(), std::string("AddWindowType ") + name))
            << name;
    }
    // An ordered subset of the table: each registered name appears after the
    // one before it.
    size_t at = 0;
    for (const std::string& call : host.calls) {
        const std::string name = call.substr(std::string("AddWindowType ").size());
        while (at < kGameWindowTypeCount && name != kExpectedOrder[at]) ++at;
        EXPECT_LT(at, kGameWindowTypeCount) << name;
    }
}

}  // namespace
