// The script functions of the dice window (TDiceGame.h): RollFirst,
// RollSecond, PlayerTotal, CharacterTotal and StopOne, globals of the window
// script bound to one window, and the global the window writes.
#ifndef VELM_GAME_SCRIPT_DICEGAMEFUNCTIONS_H
#define VELM_GAME_SCRIPT_DICEGAMEFUNCTIONS_H

#include "game/script/GameScriptGlobals.h"

class TDiceGame;

// The number of settled dice, written after every tick and effective StopOne.
extern const char kDiceRollCountGlobal[];

// Binds the five functions to game, in their order.
void RegisterDiceGameFunctions(TDiceGame* game);
// Sets the five to nil.
void RemoveDiceGameFunctions();

#endif  // VELM_GAME_SCRIPT_DICEGAMEFUNCTIONS_H
