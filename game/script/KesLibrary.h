// The game's script library: 39 global functions of the game host's
// script state, registered once at start-up, before the main script runs.
// Each is a plain function closure; they stay as long as the state.
#ifndef VELM_GAME_SCRIPT_KESLIBRARY_H
#define VELM_GAME_SCRIPT_KESLIBRARY_H

#include <vector>

// Registers the library in the game host's script (nothing without
// one), in the order of KesLibraryNames.
void RegisterKesLibrary();

// The script names of the library, in registration order.
std::vector<const char*> KesLibraryNames();

#endif  // VELM_GAME_SCRIPT_KESLIBRARY_H
