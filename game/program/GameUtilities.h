// Small services that the game's windows and scripts share: the
// configuration check and the command queue of the scripts.
#ifndef VELM_GAME_PROGRAM_GAMEUTILITIES_H
#define VELM_GAME_PROGRAM_GAMEUTILITIES_H

#include "framework/core/str.h"

// The configuration flags by word (exact, case-sensitive): "local"
// (setting "hiscorelocal"), "anonymous" ("hiscoreanon"), "firstpeek"
// ("firstpeek"), "dev" ("cheatmode"); "xsell" and any other word are false.
bool kesCheckConfig(str what);

// Appends the command, a script expression (as a rule a global function's
// name), to the scripts' command queue gCommandQueue: runs
// "table.insert(gCommandQueue," + command + ")" in the window manager's
// script. For the program's own commands only; never for outside text.
void QueueCommand(str command);

#endif  // VELM_GAME_PROGRAM_GAMEUTILITIES_H
