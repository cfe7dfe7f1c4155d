// The game program's command line as the launcher writes it from the page's
// properties, and the checks that keep page values from choosing the
// program's window, host program or hidden modes.
#ifndef VELM_CONTROL_GAMECOMMANDLINE_H
#define VELM_CONTROL_GAMECOMMANDLINE_H

#include <cstdint>
#include <string>

#include "control/NarrowString.h"

// The game program's file name, first word of its command line.
extern const char kGameProgramName[];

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

// The test of every value but the download address: a reserved switch above,
// or "url=" or "downloadurl" (the address reaches the game only through its
// own checked piece), in any letter case.
bool HoldsReservedSwitch(const std::string& value);

// True for an address the game may be handed as its download address:
// "http://" or "https://" (any letter case) followed by at least one byte,
// and no blank, quote or control byte anywhere.
bool IsAcceptedDownloadUrl(const std::string& value);

// The command line: "velmtwoweb.exe -wnd=<window in hex>", then " -url=",
// " -options=", " -anon ", " -hidelogo " with their values, " " and the game
// data, each when its value is not empty and passes the checks, then " -tpz"
// when TPZ is not empty, else " -host=" and the browser's short path. A path
// that holds a blank (no short form could be had) goes in double quotes, as
// the game reads a quoted value whole.
std::string BuildGameCommandLine(const TLaunchProperties& properties, uint64_t window,
                                 const std::string& browserShortPath);

#endif  // VELM_CONTROL_GAMECOMMANDLINE_H
