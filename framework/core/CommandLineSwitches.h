// Every switch the game program looks for in its command line, in one place:
// the framework and the game read them from here, and the browser control
// keeps page values from carrying any of them.
//
// The program finds each switch by a case-sensitive search anywhere in its
// line, except "url=", which counts only where it starts a word (bare or as
// "-url="). Header only: the control links no framework code.
#ifndef VELM_FRAMEWORK_CORE_COMMANDLINESWITCHES_H
#define VELM_FRAMEWORK_CORE_COMMANDLINESWITCHES_H

#include <cstddef>

// Read by the framework.
inline constexpr char kSwitchHostWindow[] = "-wnd=";
inline constexpr char kSwitchMultiple[] = "--multiple";
inline constexpr char kSwitchCheat[] = "--cheat";
inline constexpr char kSwitchTpz[] = "-tpz";
inline constexpr char kSwitchVantro[] = "-vantro";
inline constexpr char kSwitchAxTest[] = "--axtest";
inline constexpr char kSwitchParentHost[] = "-pq=";
inline constexpr char kSwitchWorkingFolder[] = "-wd=";
inline constexpr char kSwitchHostProgram[] = "-host=";
inline constexpr char kSwitchOptions[] = "options=";
// Read by the game.
inline constexpr char kSwitchAnon[] = "-anon";
inline constexpr char kSwitchOkr[] = "-okr";
inline constexpr char kSwitchUrl[] = "url=";

// The switches found anywhere in the line ("url=" apart: see above).
inline constexpr const char* kSwitchesFoundAnywhere[] = {
    kSwitchHostWindow, kSwitchMultiple,      kSwitchCheat,       kSwitchTpz,
    kSwitchVantro,     kSwitchAxTest,        kSwitchParentHost,  kSwitchWorkingFolder,
    kSwitchHostProgram, kSwitchOptions,      kSwitchAnon,        kSwitchOkr,
};
inline constexpr size_t kSwitchesFoundAnywhereCount =
    sizeof kSwitchesFoundAnywhere / sizeof kSwitchesFoundAnywhere[0];

// The setting the game falls back on for its download address; never set
// from the command line.
inline constexpr char kSettingDownloadUrl[] = "downloadurl";

#endif  // VELM_FRAMEWORK_CORE_COMMANDLINESWITCHES_H
