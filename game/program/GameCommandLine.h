// The game's own command-line switches: "-anon" (then optional spaces and
// '1' for anonymous or '2' for local-only high scores), "-tpz", "-okr" and
// "url=" (the download address, up to a blank or tab). Each is found by a
// case-sensitive search anywhere in the line; nothing is removed from it.
// "url=" counts only where it starts a word, bare or as the browser
// control's "-url=": inside another word ("downloadurl=" of the options, an
// address's "?url=") it belongs to that word.
#ifndef VELM_GAME_PROGRAM_GAMECOMMANDLINE_H
#define VELM_GAME_PROGRAM_GAMECOMMANDLINE_H

#include "framework/core/str.h"

class TScript;

struct TGameCommandLine {
    bool anonymous = false;   // "-anon" then '1'
    bool localOnly = false;   // "-anon" then '2'
    bool tpz = false;         // "-tpz"
    bool okr = false;         // "-okr"
    str downloadUrl;          // the text after "url=", empty when none
};

// What the line says (null reads as empty).
TGameCommandLine ReadGameCommandLine(const char* commandLine);

// Sets "hiscoreanon" and "hiscorelocal" ("0", then "1" as the line asks) and
// the script globals gTPZFlag and gOKRFlag (only when their switch is given)
// and gDownloadURL (the "url=" address, else the setting "downloadurl").
void ParseGameCommandLine(const char* commandLine, TScript* script);

#endif  // VELM_GAME_PROGRAM_GAMECOMMANDLINE_H
