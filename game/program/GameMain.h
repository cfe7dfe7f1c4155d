// The game's main function and the start-up seam of the program's test
// variant.
#ifndef VELM_GAME_PROGRAM_GAMEMAIN_H
#define VELM_GAME_PROGRAM_GAMEMAIN_H

class TFramework;

// Builds the game's objects, runs "ui/mainloop.lua" and the main loop until
// the quit event, then saves and tears the game down.
void GameMain(TFramework* framework, const char* commandLine);

// Called by GameMain once the scripts' start-up globals are set, just before
// the main script runs (the test variant registers its functions here).
typedef void (*TGameStartHook)();
// Returns the previous hook; null: none.
TGameStartHook SetGameStartHook(TGameStartHook hook);
TGameStartHook GetGameStartHook();

// Called by GameMain after each turn of the main loop (the bench build's
// frame meter). Returns the previous hook; null: none.
typedef void (*TGameLoopHook)();
TGameLoopHook SetGameLoopHook(TGameLoopHook hook);
TGameLoopHook GetGameLoopHook();

#endif  // VELM_GAME_PROGRAM_GAMEMAIN_H
