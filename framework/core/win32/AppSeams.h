// The application object's test seams: how the framework ends the process and
// shows a message box. The program leaves both alone; tests set them (a
// message box under an unattended display would block a test forever, and
// exit paths are recorded before the process ends). The application clock,
// the third seam, is the clock source of framework/core/AppClock.h.
#ifndef VELM_FRAMEWORK_CORE_WIN32_APPSEAMS_H
#define VELM_FRAMEWORK_CORE_WIN32_APPSEAMS_H

#include <windows.h>

// Ends the process with exitCode. The default runs exit(), so static
// destructors run. A hook that returns lets the caller go on: every caller
// returns at once after EndProcess.
typedef void (*TEndProcessHook)(int exitCode);
void EndProcess(int exitCode);
// null restores the default. Returns the previous hook.
TEndProcessHook SetEndProcessHook(TEndProcessHook hook);

// MessageBoxA unless a hook is set; the hook's result is returned instead.
typedef int (*TMessageBoxHook)(HWND owner, const char* text, const char* caption, UINT type);
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

#endif  // VELM_FRAMEWORK_CORE_WIN32_APPSEAMS_H
