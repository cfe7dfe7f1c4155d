/*
 * Connects the window type names to the functions that create those windows.
 * RegisterGameWindowTypes passes the rows of the constant table to the game host, and
 * GetGameWindowTypes gives out the same table for reading. A new window type needs its header, a
 * row here and a matching kGameWindowTypeCount.
 */
#include "game/program/GameWindowTypes.h"

#include "framework/windows/TAnimationWindow.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TFrame.h"
#include "game/program/TGameHost.h"
#include "game/screens/TBonusGame.h"
#include "game/screens/TCharacter.h"
#include "game/screens/TCredits.h"
#include "game/screens/TDiceGame.h"
#include "game/screens/TFactoryStatus.h"
#include "game/screens/THighScores.h"
#include "game/screens/TLedger.h"
#include "game/screens/TMainMenu.h"
#include "game/screens/TMap.h"
#include "game/screens/TMapTravel.h"
#include "game/screens/TPort.h"
#include "game/screens/TRectangle.h"
#include "game/screens/TRollover.h"
#include "game/screens/TSpriteWidget.h"
#include "game/screens/TTightText.h"

namespace {

// Each row names its class's creation function once the class exists.
const TGameWindowType kTypes[kGameWindowTypeCount] = {
    {"AnimationWindow", &TAnimationWindow::Create},
    {"Credits", &TCredits::Create},
    {"DynamicWindow", &TDynamicWindow::Create},
    {"Frame", &TFrame::Create},
    {"Rectangle", &TRectangle::Create},
    {"Rollover", &TRollover::Create},
    {"Sprite", &TSpriteWidget::Create},
    {"TightText", &TTightText::Create},
    {"BonusGame", &TBonusGame::Create},
    {"Character", &TCharacter::Create},
    {"DiceGame", &TDiceGame::Create},
    {"FactoryStatus", &TFactoryStatus::Create},
    {"HighScores", &THighScores::Create},
    {"Ledger", &TLedger::Create},
    {"MainMenu", &TMainMenu::Create},
    {"Map", &TMap::Create},
    {"MapTravel", &TMapTravel::Create},
    {"Port", &TPort::Create},
};

}  // namespace

// The pointer carries no length; callers must stop after kGameWindowTypeCount rows.
const TGameWindowType* GetGameWindowTypes() { return kTypes; }

void RegisterGameWindowTypes() {
    // The host is used without a check, so it must exist before this is called.
    TGameHost* host = GetGameHost();
    for (const TGameWindowType& type : kTypes) {
        // If the count is larger than the list of rows, the language fills the rest with nulls,
        // and this test skips them; more rows than the count do not compile.
        if (type.create) host->AddWindowType(type.name, type.create);
    }
}
