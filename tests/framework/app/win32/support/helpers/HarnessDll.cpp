// A test build of the optional harness library "qvHarness.dll".
//
// TestHook records the command line it was given (to the file named by
// VELM_HARNESS_RECORD), replaces it with QVHARNESS_COMMANDLINE when that is
// set, and returns a window of its own, served by a thread of its own, that
// waits for the program's WM_QUIT. HarnessWaitForQuit lets the test program
// wait until that quit has arrived.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {
HWND gWindow = nullptr;
HANDLE gThread = nullptr;
HANDLE gReady = nullptr;
volatile LONG gQuitReceived = 0;
char gCommandLine[4096];

void Record(const char* what, const char* text) {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("VELM_HARNESS_RECORD", path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return;
    if (FILE* file = fopen(path, "ab")) {
        fprintf(file, "%s %s\n", what, text ? text : "");
        fclose(file);
    }
}

DWORD WINAPI WindowThread(LPVOID) {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "qvHarnessWindow";
    RegisterClassA(&windowClass);
    gWindow = CreateWindowExA(0, "qvHarnessWindow", "harness", 0, 0, 0, 1, 1, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
    SetEvent(gReady);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    // GetMessage answered 0: the WM_QUIT posted to our window.
    InterlockedExchange(&gQuitReceived, 1);
    Record("WM_QUIT", "");
    return 0;
}
}  // namespace

extern "C" __declspec(dllexport) HWND TestHook(const char** commandLine) {
    Record("TestHook", commandLine ? *commandLine : "(null)");
    DWORD length = GetEnvironmentVariableA("QVHARNESS_COMMANDLINE", gCommandLine,
                                           sizeof(gCommandLine));
    if (commandLine && length > 0 && length < sizeof(gCommandLine)) *commandLine = gCommandLine;
    gReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    gThread = CreateThread(nullptr, 0, &WindowThread, nullptr, 0, nullptr);
    WaitForSingleObject(gReady, 10000);
    return gWindow;
}

extern "C" __declspec(dllexport) int HarnessWaitForQuit(DWORD timeoutMs) {
    if (gThread) WaitForSingleObject(gThread, timeoutMs);
    return gQuitReceived ? 1 : 0;
}
