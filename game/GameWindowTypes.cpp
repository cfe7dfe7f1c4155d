#include "game/GameWindowTypes.h"

#include "framework/windows/TAnimationWindow.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TFrame.h"
#include "game/TBonusGame.h"
#include "game/TCharacter.h"
#include "game/TCredits.h"
#include "game/TDiceGame.h"
#include "game/TFactoryStatus.h"
#include "game/TGameHost.h"
#include "game/THighScores.h"
#include "game/TLedger.h"
#include "game/TMainMenu.h"
#include "game/TMap.h"
#include "game/TMapTravel.h"
#include "game/TPort.h"
#include "game/TRectangle.h"
#include "game/TRollover.h"
#include "game/TSpriteWidget.h"
#include "game/TTightText.h"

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

const TGameWindowType* GetGameWindowTypes() { return kTypes; }

void RegisterGameWindowTypes() {
    TGameHost* host = GetGameHost();
    for (const TGameWindowType& type : kTypes) {
        if (type.create) host->AddWindowType(type.name, type.create);
    }
}
