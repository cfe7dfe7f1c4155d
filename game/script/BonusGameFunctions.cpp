#include "game/script/BonusGameFunctions.h"

#include "game/screens/TBonusGame.h"
#include "game/script/WindowScriptGlobals.h"

const char kSparkleStartGlobal[] = "gSparkleColorStart";
const char kSparkleEndGlobal[] = "gSparkleColorEnd";

namespace {
const char* const kBonusGameFunctions[] = {"PrepareGame", "SelectPrize"};
}  // namespace

void RegisterBonusGameFunctions(TBonusGame* game) {
    SetWindowScriptMethod(kBonusGameFunctions[0], game, &TBonusGame::PrepareGame);
    SetWindowScriptMethod(kBonusGameFunctions[1], game, &TBonusGame::SelectPrize);
}

void RemoveBonusGameFunctions() { ClearWindowScriptGlobals(kBonusGameFunctions); }
