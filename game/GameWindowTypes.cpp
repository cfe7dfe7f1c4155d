#include "game/GameWindowTypes.h"

#include "game/TGameHost.h"

namespace {

// Each row names its class's creation function once the class exists.
const TGameWindowType kTypes[kGameWindowTypeCount] = {
    {"AnimationWindow", nullptr},  // TAnimationWindow
    {"Credits", nullptr},          // TCredits
    {"DynamicWindow", nullptr},    // TDynamicWindow
    {"Frame", nullptr},            // TFrame
    {"Rectangle", nullptr},        // TRectangle
    {"Rollover", nullptr},         // TRollover
    {"Sprite", nullptr},           // TSpriteWidget
    {"TightText", nullptr},        // TTightText
    {"BonusGame", nullptr},        // TBonusGame
    {"Character", nullptr},        // TCharacter
    {"DiceGame", nullptr},         // TDiceGame
    {"FactoryStatus", nullptr},    // TFactoryStatus
    {"HighScores", nullptr},       // THighScores
    {"Ledger", nullptr},           // TLedger
    {"MainMenu", nullptr},         // TMainMenu
    {"Map", nullptr},              // TMap
    {"MapTravel", nullptr},        // TMapTravel
    {"Port", nullptr},             // TPort
};

}  // namespace

const TGameWindowType* GetGameWindowTypes() { return kTypes; }

void RegisterGameWindowTypes() {
    TGameHost* host = GetGameHost();
    for (const TGameWindowType& type : kTypes) {
        if (type.create) host->AddWindowType(type.name, type.create);
    }
}
