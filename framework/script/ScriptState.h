// Opening script states, and reading script values as text for messages.
//
// Every state the script host creates (a script's own state, the scratch
// state of the chunk cache) comes from OpenScriptState, so tests can make
// state creation fail through the one seam below.
#ifndef VELM_FRAMEWORK_SCRIPT_SCRIPTSTATE_H
#define VELM_FRAMEWORK_SCRIPT_SCRIPTSTATE_H

#include "framework/core/str.h"
#include "framework/script/lua/lua.h"

// A new state without libraries, or null when none can be made. Also points
// math.random / math.randomseed (of every state) at the process-wide 15-bit
// generator, so scripts share one sequence with the rest of the program.
lua_State* OpenScriptState();

// The part of OpenScriptState that sets math.random's source.
void UseProcessRandomInScripts();

// --- test seam -------------------------------------------------------------
// Makes a state for OpenScriptState; null restores the engine's lua_open.
typedef lua_State* (*TScriptStateOpener)();
// Returns the previous opener (null: the engine's own).
TScriptStateOpener SetScriptStateOpener(TScriptStateOpener opener);

// The text of the value at index for a log line or message: a string or a
// number as lua_tostring gives it (a number is converted in place); a wide
// string as its units cut to their low bytes (the rule of "tostring"), up to
// the first zero unit; any other value "(error object is a <type> value)".
str ScriptValueText(lua_State* L, int index);

#endif  // VELM_FRAMEWORK_SCRIPT_SCRIPTSTATE_H
