// The movie player test double: an in-process COM server standing in for
// the movie player control, registered under the player's programmatic ids
// for the movie window's tests. Tests set what it answers and read back
// every call through the state the DLL exports.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_WIN32_MOVIE_FLASHDOUBLE_FLASHDOUBLE_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_WIN32_MOVIE_FLASHDOUBLE_FLASHDOUBLE_H

#include <windows.h>

#include <cstdint>

// The double's class; its server is registered machine-wide.
// {5D1C3A4E-7B2F-4C1D-9E8A-1F2B3C4D5E6F}
static const CLSID kFlashDoubleClsid = {
    0x5d1c3a4e, 0x7b2f, 0x4c1d, {0x9e, 0x8a, 0x1f, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f}};
static const wchar_t kFlashDoubleClsidText[] = L"{5D1C3A4E-7B2F-4C1D-9E8A-1F2B3C4D5E6F}";

struct TFlashDoubleState {
    // "FlashVersion" answers version << 16.
    int32_t version;
    // "Playing" answers true this many more times, then false (-1: always
    // true).
    int32_t playingReads;
    // What "GetVariable" answers for "textvarnames".
    char textVariableNames[256];
    // Calls, one a line: "SetClientSite", "DoVerb <verb>", "Close",
    // "FlashVersion", "put Movie <path>", "put Loop <0|1>", "get Playing",
    // "Stop", "GetVariable <name>", "SetVariable <name>=<value>", "Play",
    // "bad call <member>" for a call of the wrong form.
    char log[16384];
    // The control's own window while it exists.
    HWND window;
    // Messages that reached that window.
    int32_t rightButtonMessages;
    int32_t leftButtonMessages;
    // Non-zero: the control draws without a window of its own.
    int32_t windowless;
};

// The state shared by every object of the double (exported, undecorated).
typedef TFlashDoubleState* (*TFlashDoubleStateFunction)();
#define VELM_FLASH_DOUBLE_STATE_EXPORT "FlashDoubleState"

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_WIN32_MOVIE_FLASHDOUBLE_FLASHDOUBLE_H
