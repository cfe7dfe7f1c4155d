// A stand-in for the game program, shipped as "velmtwoweb.exe" in the test
// cabinet. It logs its command line, current folder, the page's commands and
// its end to the file that VELM_FIXTURE_GAME_LOG names, makes its window a
// child of the "-wnd=" window, tells the page it is ready by script pieces
// (in "-tpz") and quits on WM_QUIT.
//
// VELM_FIXTURE_GAME_MODE changes the quit:
//   ignore-quit   WM_QUIT is logged and ignored (the game must be ended)
//   send-parent   while quitting, SendMessage to the parent window first
//   exit-at-once  ends right after logging its start
//   late-window   logs "waiting-for-gate" and makes its window only once the
//                 event VELM_FIXTURE_GAME_GATE names is set (bounded)
//   hang          once its window is made (and the ready text sent), logs
//                 "hanging" and stops answering messages: it sleeps without a
//                 message loop for kHangMs, then logs "hang-over" and ends
// As the game does, it ends by itself ("parent-gone") when its "-wnd="
// window no longer exists as it makes its own. Whatever the mode, the
// program ends by itself after kSelfLimitMs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "web/ScriptPieces.h"

namespace {
const DWORD kSelfLimitMs = 30000;
const DWORD kGateLimitMs = 20000;
// Longer than any bounded release may take, so a release that waited for the
// game to answer again would be seen.
const DWORD kHangMs = 90000;
const UINT_PTR kLimitTimer = 1;
const char kReadyText[] = "SessionReady(\"<data></data>\")";

std::string gLogPath;

void Log(const std::string& line) {
    if (gLogPath.empty()) return;
    FILE* file = std::fopen(gLogPath.c_str(), "ab");
    if (file == nullptr) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

std::string Environment(const char* name) {
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return std::string();
    return std::string(value, length);
}

HWND ParentFromCommandLine(const char* line) {
    const char* at = std::strstr(line, "-wnd=");
    if (at == nullptr) return nullptr;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(at + 5, nullptr, 16)));
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        Log("command " + std::to_string(static_cast<unsigned>(wParam)));
        return 1;
    }
    if (message == WM_TIMER && wParam == kLimitTimer) {
        Log("self-limit");
        ExitProcess(3);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    gLogPath = Environment("VELM_FIXTURE_GAME_LOG");
    const std::string mode = Environment("VELM_FIXTURE_GAME_MODE");
    const char* line = GetCommandLineA();
    char folder[MAX_PATH + 1];
    const DWORD folderLength = GetCurrentDirectoryA(sizeof folder, folder);
    char program[MAX_PATH + 1];
    const DWORD programLength = GetModuleFileNameA(nullptr, program, sizeof program);
    Log(std::string("cmdline ") + line);
    Log("cwd " + std::string(folder, folderLength));
    Log("exe " + std::string(program, programLength));
    if (mode == "exit-at-once") {
        Log("exit");
        return 0;
    }

    if (mode == "late-window") {
        Log("waiting-for-gate");
        HANDLE gate = OpenEventA(SYNCHRONIZE, FALSE, Environment("VELM_FIXTURE_GAME_GATE").c_str());
        if (gate != nullptr) {
            WaitForSingleObject(gate, kGateLimitMs);
            CloseHandle(gate);
        }
    }

    const HWND parent = ParentFromCommandLine(line);
    if (parent != nullptr && !IsWindow(parent)) {
        Log("parent-gone");
        Log("exit");
        return 4;
    }
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "VelmFixtureGame";
    RegisterClassA(&windowClass);
    RECT area = {0, 0, 480, 360};
    if (parent != nullptr) GetClientRect(parent, &area);
    HWND window = CreateWindowExA(0, "VelmFixtureGame", "fixture", parent ? WS_CHILD | WS_VISIBLE
                                                                          : WS_OVERLAPPEDWINDOW,
                                  0, 0, area.right, area.bottom, parent, nullptr, instance, nullptr);
    if (window == nullptr) {
        Log("no-window");
        return 2;
    }
    SetTimer(window, kLimitTimer, kSelfLimitMs, nullptr);
    Log("window");

    if (parent != nullptr && std::strstr(line, "-tpz") != nullptr) {
        for (const TScriptPiece& piece : SplitScriptText(kReadyText)) {
            PostMessageA(parent, WM_USER, piece.wParam, piece.lParam);
        }
        Log("ready-sent");
    }
    if (mode == "hang") {
        Log("hanging");
        Sleep(kHangMs);
        Log("hang-over");
        return 5;
    }

    MSG message;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            if (mode == "ignore-quit") {
                Log("quit-ignored");
                continue;
            }
            Log("quit");
            if (mode == "send-parent" && parent != nullptr) {
                // As the game does for its advertising calls: synchronous.
                const LRESULT answer = SendMessageA(parent, WM_USER + 1, 1, 0);
                Log("parent-answered " + std::to_string(static_cast<long long>(answer)));
            }
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyWindow(window);
    Log("exit");
    return 0;
}
