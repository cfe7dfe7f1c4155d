// Registration of the game's script functions as globals of the window
// script's state: a table of names with the code that pushes each function,
// set in table order, and the removal of the same names.
#ifndef VELM_GAME_SCRIPT_GAMESCRIPTGLOBALS_H
#define VELM_GAME_SCRIPT_GAMESCRIPTGLOBALS_H

#include <cstddef>

#include "framework/script/lua/lua.h"

struct TGameGlobal {
    const char* name;
    // Pushes the value of the global (a closure bound to object).
    void (*push)(lua_State* L, void* object);
};

// The state of the game host's script, or null when there is none.
lua_State* GameScriptState();

// Sets each global of the table, in order, in the game host's script state.
void SetGameGlobals(const TGameGlobal* globals, size_t count, void* object);
// Sets each global of the table to nil.
void ClearGameGlobals(const TGameGlobal* globals, size_t count);

template <size_t N>
void SetGameGlobals(const TGameGlobal (&globals)[N], void* object) {
    SetGameGlobals(globals, N, object);
}
template <size_t N>
void ClearGameGlobals(const TGameGlobal (&globals)[N]) {
    ClearGameGlobals(globals, N);
}

#endif  // VELM_GAME_SCRIPT_GAMESCRIPTGLOBALS_H
