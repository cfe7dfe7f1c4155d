/*
 * Stores the start hook and the loop hook for the main function; each setter returns the hook it
 * replaces, so a caller can restore it.
 */
#include "game/program/GameMain.h"

namespace {
TGameStartHook gHook = nullptr;
TGameLoopHook gLoopHook = nullptr;
}  // namespace

TGameStartHook SetGameStartHook(TGameStartHook hook) {
    TGameStartHook previous = gHook;
    gHook = hook;
    return previous;
}

TGameStartHook GetGameStartHook() { return gHook; }

TGameLoopHook SetGameLoopHook(TGameLoopHook hook) {
    TGameLoopHook previous = gLoopHook;
    gLoopHook = hook;
    return previous;
}

TGameLoopHook GetGameLoopHook() { return gLoopHook; }
