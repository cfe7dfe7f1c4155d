/*
 * Binds two methods of one crate window as script globals and clears them again.
 */
#include "game/script/BonusGameFunctions.h"

#include "game/screens/TBonusGame.h"
#include "game/script/GameScriptGlobals.h"

const char kSparkleStartGlobal[] = "gSparkleColorStart";
const char kSparkleEndGlobal[] = "gSparkleColorEnd";

namespace {
// Registration pairs names with methods by index, so reordering this array would bind a name to
// the wrong method; removal takes the whole array.
const char* const kBonusGameFunctions[] = {"PrepareGame", "SelectPrize"};
}  // namespace

void RegisterBonusGameFunctions(TBonusGame* game) {
    SetGameScriptMethod(kBonusGameFunctions[0], game, &TBonusGame::PrepareGame);
    SetGameScriptMethod(kBonusGameFunctions[1], game, &TBonusGame::SelectPrize);
}

void RemoveBonusGameFunctions() { ClearGameScriptGlobals(kBonusGameFunctions); }
