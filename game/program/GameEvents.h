// The game's own reaction to the event pump's events, one event at a time.
#ifndef VELM_GAME_PROGRAM_GAMEEVENTS_H
#define VELM_GAME_PROGRAM_GAMEEVENTS_H

#include <cstdint>

class TRedrawTask;
struct TEvent;

// Message kinds the game posts when its window gains or loses the
// foreground.
const int32_t kActivateMessage = 1000;
const int32_t kDeactivateMessage = 1001;

// The script text a close request runs: the scripts decide whether to quit.
extern const char kCloseRequestScript[];

// Handles one event; false for the quit event, which goes nowhere else.
// Close requests run kCloseRequestScript, a full-screen toggle is stored in
// the preferences, an activation change (the foreground asked anew) enables
// or stops the redraw task, posts "Activate" or "Deactivate" and resumes or
// pauses the top modal window's clock. Every event but quit then goes to
// the window manager.
bool HandleGameEvent(const TEvent& event, TRedrawTask* redraw);

#endif  // VELM_GAME_PROGRAM_GAMEEVENTS_H
