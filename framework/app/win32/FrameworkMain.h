// The framework entry: FrameworkMain builds everything the game needs, runs
// the game's main function and tears everything down again in a fixed order.
#ifndef VELM_FRAMEWORK_APP_WIN32_FRAMEWORKMAIN_H
#define VELM_FRAMEWORK_APP_WIN32_FRAMEWORKMAIN_H

#include <windows.h>

class TFramework;
class TWin32App;

// The game's main function: called once after start-up with the framework
// and the command line (as the harness hook may have replaced it). When it
// returns, the framework shuts down.
typedef void (*TGameMainFunction)(TFramework* framework, const char* commandLine);

// The test-harness library and its entry: TestHook may replace the command
// line (through the pointer) and returns a window that receives WM_QUIT when
// the program has finished.
extern const char kHarnessLibrary[];   // "qvHarness.dll"
extern const char kHarnessEntry[];     // "TestHook"
typedef HWND (*TTestHookFunction)(const char** commandLine);

// Runs the program from start to end. WinMain passes allowMultiple false.
void FrameworkMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
                   int showCommand, TGameMainFunction gameMain, bool allowMultiple);

// Seeds the process-wide 15-bit generator from the clock, then constructs the application object.
TWin32App* CreateApp(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
                     int showCommand, bool allowMultiple);

// Loads the optional harness library and calls its TestHook; a missing
// library or entry does nothing.
void CallHarnessHook(const char** commandLine);
// Posts WM_QUIT to the harness window, when the hook gave one.
void PostQuitToHarness();

#endif  // VELM_FRAMEWORK_APP_WIN32_FRAMEWORKMAIN_H
