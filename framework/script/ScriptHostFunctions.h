// Script functions of the script host, set in every state a TScript
// prepares.
#ifndef VELM_FRAMEWORK_SCRIPT_SCRIPTHOSTFUNCTIONS_H
#define VELM_FRAMEWORK_SCRIPT_SCRIPTHOSTFUNCTIONS_H

#include "framework/core/str.h"
#include "framework/script/lua/lua.h"

// "_ALERT": logs "Lua error: %s" with the text of the value at the top of
// the stack; returns no values.
int ScriptAlert(lua_State* L);
// "DebugOut": takes one text and drops it (the shipped program has no debug
// output).
void ScriptDebugOut(str text);

// Sets "_ALERT" and "DebugOut" in the state's globals.
void RegisterScriptHostFunctions(lua_State* L);

#endif  // VELM_FRAMEWORK_SCRIPT_SCRIPTHOSTFUNCTIONS_H
