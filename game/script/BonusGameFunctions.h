// The script functions of the crate window (TBonusGame.h), PrepareGame and
// SelectPrize, and the names under which the sparkle's colours are bound in
// its particle script.
#ifndef VELM_GAME_SCRIPT_BONUSGAMEFUNCTIONS_H
#define VELM_GAME_SCRIPT_BONUSGAMEFUNCTIONS_H

class TBonusGame;

extern const char kSparkleStartGlobal[];
extern const char kSparkleEndGlobal[];

void RegisterBonusGameFunctions(TBonusGame* game);
void RemoveBonusGameFunctions();

#endif  // VELM_GAME_SCRIPT_BONUSGAMEFUNCTIONS_H
