// The game program's command line as the launcher writes it from the page's
// properties, and the checks that keep page values from choosing the
// program's window or host program, and each value to its own argument.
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

// The switches no page value may hold anywhere: they choose the program that
// opens web addresses ("-host=") or the window the game lives in and answers
// to ("-wnd=", and "--axtest", which puts the game's own window in its
// place). The game finds them anywhere in its line, so they are refused as
// it reads them: anywhere, in its letter case. Answers the first held, or
// null.
const char* WindowOrProgramSwitchIn(const std::string& value);

// How a page value reaches the game: a value of its own switch (DownloadUrl,
// Options, AnonymousScores, HideLogos), or the game data, free text that may
// carry the game's own switches.
enum class TPageValueKind { kSwitchValue, kGameData };

// Why a page value (already narrowed, its double quotes dropped) may not go
// on the line, or empty when it may. Any kind: it holds a switch of
// WindowOrProgramSwitchIn. Game data besides: it names the download address
// ("-downloadurl=" anywhere, or "url=" where the game reads it as its
// download switch: at the start of a word, bare or as "-url="). A switch
// value besides: a word of it (its start, or after a blank or tab) begins
// with one of the game's switches ("-tpz", "-anon", "options=", "url=",
// "-url=", ...); inside a word ("title=my-anonymous", "a&-okr") a switch's
// text is part of the value.
std::string RefusalOfPageValue(TPageValueKind kind, const std::string& value);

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
// data, each when its value is not empty and passes the checks
// (RefusalOfPageValue; the download address must also be one
// IsAcceptedDownloadUrl takes), then " -tpz"
// when TPZ is not empty, else " -host=" and the browser's short path. A path
// that holds a blank (no short form could be had) goes in double quotes, as
// the game reads a quoted value whole.
//
// Each page value stays one argument by the platform's quoting rules: double
// quotes in it are dropped, and an argument whose value holds a blank or tab
// goes whole in double quotes (backslashes before the closing quote
// doubled). A value that is refused is left off whole, with a trace line
// saying why; a value whose piece would take the line past
// kMaxGameCommandLine (with its NUL) is left off whole: a cut value could end
// inside a setting and hand the game a different one.
TGameCommandLineText MakeGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                         const std::string& browserShortPath);
// MakeGameCommandLine's line.
std::string BuildGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                 const std::string& browserShortPath);

#endif  // VELM_CONTROL_GAMECOMMANDLINE_H
