// The quest file loader: quest add-ons are XML files ending in ".keq" in the
// common folder (or below it) whose top-level "questfile" element declares
// this game and names a quest script. kesLoadQuests returns the named
// scripts as a table constructor of script text, which the scripts run.
//
// The file attribute is copied into that script text, and the common folder
// is open to other programs: only a plain single-quoted literal is taken
// (no quote, backslash, control character or ".." inside it); any other
// value is skipped, so a quest file can name a script but never inject code.
#ifndef VELM_GAME_SERVICES_QUESTLOADER_H
#define VELM_GAME_SERVICES_QUESTLOADER_H

#include "framework/core/str.h"

// The game attribute a quest file for this game carries.
extern const char kQuestGameId[];  // "'velmora2'"

// "{" + each accepted file attribute followed by "," in the order of the
// file-name map + "}"; "{}" when there is none. Scans the folder afresh on
// every call.
str kesLoadQuests();
// Whether a file attribute is a plain single-quoted literal (above).
bool IsPlainQuestLiteral(const char* value);

#endif  // VELM_GAME_SERVICES_QUESTLOADER_H
