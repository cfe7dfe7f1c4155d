// The game program's command line as the launcher writes it from the page's
// properties, and the checks that keep page values from choosing the
// program's window, host program, switches or hidden modes.
#ifndef VELM_CONTROL_GAMECOMMANDLINE_H
#define VELM_CONTROL_GAMECOMMANDLINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "control/NarrowString.h"

// The game program's file name, first word of its command line.
extern const char kGameProgramName[];

// Longest command line a process can be started with, its terminating NUL
// included (32,767 characters).
const size_t kMaxGameCommandLine = 32767;

// The page properties as the launcher copied them at its start.
struct TLaunchProperties {
    NarrowString downloadUrl;
    NarrowString options;
    NarrowString anonymousScores;
    NarrowString hideLogos;
    NarrowString gameData;
    NarrowString tpz;
};

// True when a page value holds one of the switches that only the control or
// the developer may set ("-host=", "-wnd=", "-wd=", "-pq=", "--axtest",
// "--cheat", "activex=", "firstpeek=", "publisher=", "cheatmode=",
// "cheatcode="), in any letter case.
bool HoldsControlOnlySwitch(const std::string& value);

// Why a page value (already narrowed) may not go on the line inside the
// piece prefix + value, or empty when it may: it holds, in any letter case,
// a switch the game finds anywhere in its line ("-tpz", "-vantro", "-okr",
// "--multiple", "-anon", "options=", ... and the control-only ones above) or
// "downloadurl"; or it holds "url=" where the game would read it as its
// download switch (at the start of a word of the line: after a blank, bare
// or as "-url="); or it holds "url=" inside a word and the address after it
// (up to "&", a blank or the end) is not one IsAcceptedDownloadUrl takes.
std::string RefusalOfPageValue(const std::string& prefix, const std::string& value);

// True when RefusalOfPageValue(" ", value) refuses the value.
bool HoldsReservedSwitch(const std::string& value);

// True for an address the game may be handed as its download address:
// "http://" or "https://" (any letter case) followed by at least one byte,
// and no blank, quote or control byte anywhere.
bool IsAcceptedDownloadUrl(const std::string& value);

// The command line and one trace line for each value changed or left off.
struct TGameCommandLineText {
    std::string line;
    std::vector<std::string> trace;
};

// The command line: "velmtwoweb.exe -wnd=<window in hex>", then " -url=",
// " -options=", " -anon ", " -hidelogo " with their values, " " and the game
// data, each when its value is not empty and passes the checks, then " -tpz"
// when TPZ is not empty, else " -host=" and the browser's short path. A path
// that holds a blank (no short form could be had) goes in double quotes, as
// the game reads a quoted value whole.
//
// Each page value stays one argument by the platform's quoting rules: double
// quotes in it are dropped, and an argument whose value holds a blank or tab
// goes whole in double quotes (backslashes before the closing quote
// doubled). A value whose piece would take the line past
// kMaxGameCommandLine (with its NUL) is left off whole: a cut value could end
// inside a setting and hand the game a different one.
TGameCommandLineText MakeGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                         const std::string& browserShortPath);
// MakeGameCommandLine's line.
std::string BuildGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                 const std::string& browserShortPath);

#endif  // VELM_CONTROL_GAMECOMMANDLINE_H
