// The window manager's script functions: "SetTopModalOnly" (one boolean, no
// results) bound to a manager.
#ifndef VELM_FRAMEWORK_WINDOWS_WINDOWMANAGERFUNCTIONS_H
#define VELM_FRAMEWORK_WINDOWS_WINDOWMANAGERFUNCTIONS_H

struct lua_State;
class TWindowManager;

extern const char kSetTopModalOnlyFunction[];  // "SetTopModalOnly"

void RegisterWindowManagerFunctions(lua_State* L, TWindowManager* manager);
// Removes them again (the manager goes before the script's state).
void UnregisterWindowManagerFunctions(lua_State* L);

#endif  // VELM_FRAMEWORK_WINDOWS_WINDOWMANAGERFUNCTIONS_H
