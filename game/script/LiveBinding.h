// Script functions bound to a game window through a liveness token. A
// window registers itself and gets a token; the closures it publishes carry
// the token, not the window's address. After the window is gone the token
// finds nothing and the call does nothing, and because the window never
// clears the globals, a newer window's bindings of the same names stay.
// Main thread only.
#ifndef VELM_GAME_SCRIPT_LIVEBINDING_H
#define VELM_GAME_SCRIPT_LIVEBINDING_H

#include <cstdint>

#include "framework/script/lua/lua.h"

class TWindow;

// A new token for the window (never 0, never reused).
uint32_t RegisterLiveWindow(TWindow* window);
// The window is gone: its token finds nothing from now on.
void ForgetLiveWindow(uint32_t token);

// Defines the script global name in the game host's script as a
// closure of function whose upvalue 1 is the token (nothing without a
// window script).
void SetLiveGlobal(const char* name, lua_CFunction function, uint32_t token);

// Inside such a closure: the window of the token, or null when it is gone.
TWindow* LiveWindowOfClosure(lua_State* L);

#endif  // VELM_GAME_SCRIPT_LIVEBINDING_H
