// The framework's command-line switches.
//
// Every switch is found by a case-sensitive substring search anywhere in the
// line ("-tpz" also matches inside "x-tpzy"); that is how the browser control
// and the portals pass them, so the search must stay this loose. The parsers
// here read only; they never write outside the buffers they are given.
#ifndef VELM_FRAMEWORK_CORE_COMMANDLINE_H
#define VELM_FRAMEWORK_CORE_COMMANDLINE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/CommandLineSwitches.h"
#include "framework/core/str.h"

// The program-wide command line: the text handed to the application object
// (after the harness hook may have replaced it). Not copied: the caller keeps
// the text alive for the whole run. Null reads as "".
void SetProgramCommandLine(const char* commandLine);
const char* GetProgramCommandLine();

// Start of the first occurrence of name in commandLine, or null. A null line
// holds nothing.
const char* FindSwitch(const char* commandLine, const char* name);
bool HasSwitch(const char* commandLine, const char* name);

// The program runs in the "-pq=" host mode: the program-wide command line
// holds "-pq=".
bool IsParentHostMode();

// "-wnd=" followed by a hexadecimal number (an optional "0x", at most eight
// digits). Returns false when the switch is absent. When it is present,
// *handle is the number, or 0 when no valid number follows (the caller
// treats 0 as an invalid window).
bool ParseHostWindowSwitch(const char* commandLine, uint32_t* handle);

// The cheat code of "--cheat": the text that begins 8 characters after the
// start of the switch (the switch and one separating character) up to the
// first space. Empty when the line ends before that point.
str GetCheatCode(const char* commandLine);

// One key=value pair of "options=".
struct TSettingPair {
    str key;
    str value;
};

// The "options=" pairs from left to right. After "options=", while the rest
// is neither empty nor begins with a space: the key is the text before the
// next "=" (none: stop); the value runs to the first "&" of the rest, else to
// the first space, else to the end; reading goes on after that separator.
std::vector<TSettingPair> ParseOptionPairs(const char* commandLine);

// Keys that the framework derives itself and that the command line must not
// set ("cheatmode", "computerid").
bool IsDerivedSettingKey(const str& key);

// Stores the code of "--cheat" (when given) as the setting "cheatcode" and
// the "options=" pairs as settings, left to right. A pair may not set a
// derived key, nor "downloadurl": the game's download address comes from the
// settings file or its checked "url=" switch, never from a page's options.
// Each refused pair leaves a line in the trace log.
void StoreCommandLineSettings(const char* commandLine);

// Result of copying a switch's argument into a caller's fixed buffer.
enum TSwitchArgument {
    kSwitchAbsent = 0,   // the switch is not in the line
    kSwitchCopied = 1,   // the argument is in the buffer, NUL-terminated
    kSwitchTooLong = 2   // the argument does not fit; the buffer holds ""
};

// "-wd=": the working folder. A leading double quote is dropped and the
// folder ends before the next double quote (or the end of the line);
// without a quote it ends before the first space.
TSwitchArgument GetWorkingFolderSwitch(const char* commandLine, char* out, size_t size);

// "-host=": the program that opens web addresses when the game is embedded:
// the first word after the switch (up to the first space), or, when it starts
// with a double quote, the text up to the next double quote (or the end of
// the line): a browser path with blanks. An empty program counts as absent.
TSwitchArgument GetHostProgramSwitch(const char* commandLine, char* out, size_t size);

#endif  // VELM_FRAMEWORK_CORE_COMMANDLINE_H
