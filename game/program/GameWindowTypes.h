// The game's script-creatable window types, registered at start-up in the
// order of one fixed table of 18 rows. A row whose class is not part of the
// program yet has no creation function and is skipped.
#ifndef VELM_GAME_PROGRAM_GAMEWINDOWTYPES_H
#define VELM_GAME_PROGRAM_GAMEWINDOWTYPES_H

#include <cstddef>

#include "framework/windows/TWindow.h"

struct TGameWindowType {
    const char* name;
    TWindowCreateFunction create;  // null: not in the program yet
};

const size_t kGameWindowTypeCount = 18;

// The table, in registration order.
const TGameWindowType* GetGameWindowTypes();

// Registers every row with a creation function through the game host, in
// table order.
void RegisterGameWindowTypes();

#endif  // VELM_GAME_PROGRAM_GAMEWINDOWTYPES_H
