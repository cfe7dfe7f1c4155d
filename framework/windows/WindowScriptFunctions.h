// The window-script functions: the globals through which scripts drive the
// window system (messages, modal windows, window creation, windows by name,
// drawing, the movie, a few framework services), and the metatable of
// message userdata. The window script registers them in its state when it
// is constructed; SetTopModalOnly comes from the window manager
// (WindowManagerFunctions.h).
//
// Most are bound to the window script; the framework and window-manager
// services find their object when they are called and give their empty
// result without one.
#ifndef VELM_FRAMEWORK_WINDOWS_WINDOWSCRIPTFUNCTIONS_H
#define VELM_FRAMEWORK_WINDOWS_WINDOWSCRIPTFUNCTIONS_H

struct lua_State;
class TWindowScript;

// Registers the 36 functions as globals bound to script.
void RegisterWindowScriptFunctions(lua_State* L, TWindowScript* script);
// Stores the message metatable in the registry under "qvMessageMetatable":
// "__gc" deletes the boxed message, "__index" answers "type" (the kind) and
// "name", nil for other keys and nothing for a value that is no message.
void RegisterMessageMetatable(lua_State* L);

#endif  // VELM_FRAMEWORK_WINDOWS_WINDOWSCRIPTFUNCTIONS_H
