// The host bridge: the game program's side of the channel to the browser
// control that carries it. Free functions over one block of process-wide
// state, main thread only. Outside the host modes (TPZ, vantro) the bridge
// does nothing: commands are ignored, IsHostPaused answers false and
// GetHostPausedTime 0.
#ifndef VELM_WEB_HOSTBRIDGE_H
#define VELM_WEB_HOSTBRIDGE_H

#include <cstdint>

// Set by the framework entry for "-tpz" (and for "-pq=" before the game's
// main function runs).
void SetTPZMode();
// Set by the framework entry for "-vantro".
void SetVantroMode();
bool IsVantroMode();
// In a host mode, once per run: posts the page-script call of SessionReady to
// the host window. Called at the top of every event-pump call.
void SendSessionReady();
// A host pause is active (host mode only).
bool IsHostPaused();
// Milliseconds spent in host pauses (0 outside the host modes).
uint32_t GetHostPausedTime();
// A page command (WM_USER from the host window); acts only in a host mode.
void OnHostCommand(int32_t code, int32_t lParam);

#endif  // VELM_WEB_HOSTBRIDGE_H
