// The script functions of the high-score window (THighScores.h) and the
// globals its submission dialog reads.
#ifndef VELM_GAME_SCRIPT_HIGHSCORESFUNCTIONS_H
#define VELM_GAME_SCRIPT_HIGHSCORESFUNCTIONS_H

#include <cstdint>

#include "framework/core/str.h"

class THighScores;

// Binds the eleven functions to window, in their order.
void RegisterHighScoresFunctions(THighScores* window);
// Sets the eleven to nil.
void RemoveHighScoresFunctions();
// gName, gUsername, gPassword (strings), gRemember (boolean) and gScore
// (number), set as script values, never through script text.
void SetSubmitGlobals(str name, str username, str password, bool remember, int32_t score);

#endif  // VELM_GAME_SCRIPT_HIGHSCORESFUNCTIONS_H
