/*
 * Publishes five methods of one dice window to the script and withdraws them through the same name
 * array.
 */
#include "game/script/DiceGameFunctions.h"

#include "game/screens/TDiceGame.h"

const char kDiceRollCountGlobal[] = "gDiceRollCount";

namespace {
// The order matters: registration picks each name by its index, so a new name belongs at the end,
// with its own SetGameScriptMethod line, while removal picks it up from the array.
const char* const kDiceGameFunctions[] = {"RollFirst", "RollSecond", "PlayerTotal",
                                          "CharacterTotal", "StopOne"};
}  // namespace

void RegisterDiceGameFunctions(TDiceGame* game) {
    SetGameScriptMethod(kDiceGameFunctions[0], game, &TDiceGame::RollFirst);
    SetGameScriptMethod(kDiceGameFunctions[1], game, &TDiceGame::RollSecond);
    SetGameScriptMethod(kDiceGameFunctions[2], game, &TDiceGame::PlayerTotal);
    SetGameScriptMethod(kDiceGameFunctions[3], game, &TDiceGame::CharacterTotal);
    SetGameScriptMethod(kDiceGameFunctions[4], game, &TDiceGame::StopOne);
}

void RemoveDiceGameFunctions() { ClearGameScriptGlobals(kDiceGameFunctions); }
