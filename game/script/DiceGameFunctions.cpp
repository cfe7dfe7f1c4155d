#include "game/script/DiceGameFunctions.h"

#include "game/screens/TDiceGame.h"

const char kDiceRollCountGlobal[] = "gDiceRollCount";

namespace {
const char* const kDiceGameFunctions[] = {"RollFirst", "RollSecond", "PlayerTotal",
                                          "CharacterTotal", "StopOne"};
}  // namespace

void RegisterDiceGameFunctions(TDiceGame* game) {
    SetWindowScriptMethod(kDiceGameFunctions[0], game, &TDiceGame::RollFirst);
    SetWindowScriptMethod(kDiceGameFunctions[1], game, &TDiceGame::RollSecond);
    SetWindowScriptMethod(kDiceGameFunctions[2], game, &TDiceGame::PlayerTotal);
    SetWindowScriptMethod(kDiceGameFunctions[3], game, &TDiceGame::CharacterTotal);
    SetWindowScriptMethod(kDiceGameFunctions[4], game, &TDiceGame::StopOne);
}

void RemoveDiceGameFunctions() { ClearWindowScriptGlobals(kDiceGameFunctions); }
