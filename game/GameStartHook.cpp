#include "game/GameMain.h"

namespace {
TGameStartHook gHook = nullptr;
}  // namespace

TGameStartHook SetGameStartHook(TGameStartHook hook) {
    TGameStartHook previous = gHook;
    gHook = hook;
    return previous;
}

TGameStartHook GetGameStartHook() { return gHook; }
