// The running game's save string: kept per player and game mode in the
// preferences ("save_" + the mode), through the options object.
#ifndef VELM_GAME_PROGRAM_SAVEGAMESTRINGS_H
#define VELM_GAME_PROGRAM_SAVEGAMESTRINGS_H

#include "framework/core/str.h"

// Selects the current player's stored game mode ("mode", default 0) as the
// current mode, then answers that mode's save string ("" when absent or
// without options).
str LoadGameString();
// Stores text as the save string of the current player (the global element
// when there is none) and current mode, and writes the preferences at once.
void SaveGameString(str text);

#endif  // VELM_GAME_PROGRAM_SAVEGAMESTRINGS_H
