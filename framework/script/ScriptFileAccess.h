// Connects the script engine's file loading (luaL_loadfile, and through it
// "require", "dofile" and "loadfile") to the framework's file layer, so
// scripts load from packages, memory files and prefixed names.
#ifndef VELM_FRAMEWORK_SCRIPT_SCRIPTFILEACCESS_H
#define VELM_FRAMEWORK_SCRIPT_SCRIPTFILEACCESS_H

#include "framework/script/lua/lauxlib.h"

// The file access over the File* functions (FileOpen with the engine's modes
// 0 raw and 1 text).
const luaL_FileOps* GetScriptFileOps();
// Installs it unless some file access is installed already (a test may have
// put its own in place). Called whenever a script or a compile starts.
void InstallScriptFileAccess();

#endif  // VELM_FRAMEWORK_SCRIPT_SCRIPTFILEACCESS_H
