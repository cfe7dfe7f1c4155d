/*
 * Runs on a repeating schedule and, while enabled, animates the live ledger panels before asking
 * the game host for a redraw, so the frame shows their new state.
 */
#include "game/program/TRedrawTask.h"

#include <vector>

#include "framework/windows/TWindow.h"
#include "game/program/TGameHost.h"
#include "game/state/LedgerState.h"

TRedrawTask::TRedrawTask() : TAnimTask(nullptr), mEnabled(true), mFps(0) {}

TRedrawTask::~TRedrawTask() {
    mFps = 0;
    mEnabled = false;
}

void TRedrawTask::SetFrameRate(int32_t fps) {
    // Whole milliseconds: 10 fps gives 100, 60 gives 16. The zero test avoids a division by zero.
    const uint32_t period = fps != 0 ? static_cast<uint32_t>(1000 / fps) : 0;
    Schedule(period, true, true, false);
    mFps = fps;
}

bool TRedrawTask::Animate() {
    if (!mEnabled) return true;
    // Copied: a refresh that makes or deletes a ledger changes the list.
    const std::vector<TWindow*> panels = GetLedgers();
    if (panels.empty()) return true;
    for (TWindow* panel : panels) panel->OnTaskAnimate();
    GetGameHost()->SetFrameDirty();
    return true;
}
