// TRedrawTask: keeps the game's panels fresh and the frame redrawn while the
// game is active: each run (ten a second) refreshes every live ledger panel
// (GetLedgers) and marks the window manager's frame dirty. Without a live
// ledger panel (the main menu and its dialogs) a run does nothing: those
// screens mark their own changes, and a still one presents no frame.
// Disabled while the game is in the background. Owned by the application
// task list once added.
#ifndef VELM_GAME_PROGRAM_TREDRAWTASK_H
#define VELM_GAME_PROGRAM_TREDRAWTASK_H

#include <cstdint>

#include "framework/core/TAnimTask.h"

class TRedrawTask : public TAnimTask {
public:
    // On the application clock, enabled, fps 0, not scheduled.
    TRedrawTask();
    ~TRedrawTask() override;

    // Every 1000 / fps ms (0: period 0), repeating, counted from now, without
    // catch-up.
    void SetFrameRate(int32_t fps);
    // When enabled and a ledger panel lives: OnTaskAnimate of each live
    // ledger panel, then the frame is marked dirty. Always true.
    bool Animate() override;

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    int32_t GetFrameRate() const { return mFps; }
    // The fps field alone, without scheduling.
    void SetFrameRateField(int32_t fps) { mFps = fps; }

private:
    bool mEnabled;
    int32_t mFps;
};

#endif  // VELM_GAME_PROGRAM_TREDRAWTASK_H
