// The host bridge: the game program's side of the channel to the browser
// control that carries it. Free functions over one block of process-wide
// state, main thread only. Outside the host modes (TPZ, vantro) the bridge
// does nothing: commands are ignored, IsHostPaused answers false and
// GetHostPausedTime 0.
//
// Commands (WM_USER, wParam 1..10 from the host window): 1 game menu, 2 mute
// on, 3 mute off, 4 pause on, 5 pause off, 6 continue, 7 start, 8 restart,
// 9 session start, 10 custom return. 5, 6, 7, 9 and 10 end a host pause; only
// 7 marks the game started. After every command the mute rule runs: the game
// is silent while the host mutes or pauses it, or (outside vantro mode) until
// it has been started; the master volume in force when the silence began comes
// back when it ends.
#ifndef VELM_WEB_HOSTBRIDGE_H
#define VELM_WEB_HOSTBRIDGE_H

#include <cstdint>

class THostBridgeSystem;

// Command codes of the host window.
enum THostCommand {
    kHostGameMenu = 1,
    kHostMuteOn = 2,
    kHostMuteOff = 3,
    kHostPauseOn = 4,
    kHostPauseOff = 5,
    kHostGameContinue = 6,
    kHostGameStart = 7,
    kHostRestartGame = 8,
    kHostSessionStart = 9,
    kHostCustomReturn = 10
};

// The one text the game sends: 29 characters, four pieces.
extern const char kSessionReadyScript[];

// Set by the framework entry for "-tpz" (and for "-pq=" before the game's
// main function runs).
void SetTPZMode();
// Set by the framework entry for "-vantro".
void SetVantroMode();
bool IsVantroMode();
// The TPZ or the vantro flag is set.
bool IsHostMode();
// In a host mode, once per run: posts the page-script call of SessionReady to
// the host window. Called at the top of every event-pump call.
void SendSessionReady();
// A host pause is active (host mode only).
bool IsHostPaused();
// Milliseconds spent in host pauses, the running one included, so the
// application clock stands still during a pause (0 outside the host modes).
uint32_t GetHostPausedTime();
// A page command (WM_USER from the host window); acts only in a host mode.
void OnHostCommand(int32_t code, int32_t lParam);

// Sends a NUL-terminated script text to the host window as script pieces,
// then pauses when asked (never in vantro mode) and applies the mute rule. In
// the "-pq=" mode, and when there is no host window to answer, it only marks
// the game started: a pause that no page can end would hold the game forever.
void PostScriptToHost(const char* text, bool pause);
void EnterHostPause();
void LeaveHostPause();
// The mute rule (see above).
void UpdateHostMute();

// The game's own master-volume changes (the options). While the bridge holds
// the volume at zero only the value to restore changes; otherwise the master
// volume is set at once.
void SetGameMasterVolume(float volume);

// --- seams -------------------------------------------------------------------
// The platform calls of the bridge (ticks, host window, cursor, master
// volume). null restores the platform's own. The bridge does not own it.
void SetHostBridgeSystem(THostBridgeSystem* system);
// Every flag and time back to the state at program start (tests).
void ResetHostBridge();

#endif  // VELM_WEB_HOSTBRIDGE_H
