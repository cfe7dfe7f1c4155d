// Says whether this platform puts on the screen what a child window owned by
// another process draws (a page's control holds the game's window exactly
// so). Process A makes a window; process B (this program again) makes a
// 400x300 window drawn by GDI in one colour, first as its own top-level
// window (the reading works), then as a child of A's window; A reads the
// screen's pixels in B's window through the screen's device context. A
// child made by A itself shows that children can be read at all.
//
//   screenprobe.exe            the probe; exit code 0: the platform shows a
//                              child of another process, 1: it does not,
//                              2: it cannot tell (the top-level window was
//                              not seen either: the screen cannot be read)
//   screenprobe.exe --test     the same report; exit code 0 when the probe
//                              could tell, 1 when it could not
//   screenprobe.exe --draw <parent hex> <x> <y> <ready event> <quit event>
//                              process B (a parent of 0: top-level at x, y)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScreenPixels.h"

namespace {
const int kWidth = 400;
const int kHeight = 300;
const COLORREF kProbeColour = RGB(32, 192, 96);
const uint32_t kProbePixel = 0x20C060;
// Where A's window and B's windows are on the screen.
const int kParentX = 60, kParentY = 50;
const int kChildX = 30, kChildY = 20;   // inside A's client area
const int kTopX = 120, kTopY = 90;      // B's own top-level window
const DWORD kReadyLimitMs = 30000;
const DWORD kSettleMs = 700;
// Most of the area must show B's colour for "shown".
const int kShownShare = 2;  // more than half

LRESULT CALLBACK DrawProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT all = {0, 0, kWidth, kHeight};
        HBRUSH brush = CreateSolidBrush(kProbeColour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Pumps messages for a while (A's window must answer while B draws).
void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

int RunDrawer(char** argv) {
    HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[2], nullptr, 16)));
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[5]);
    HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[6]);
    if (ready == nullptr || quit == nullptr) return 3;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DrawProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VelmScreenProbeDrawer";
    RegisterClassW(&windowClass);
    const DWORD style = parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    HWND window = CreateWindowExW(parent != nullptr ? 0 : WS_EX_TOPMOST, L"VelmScreenProbeDrawer",
                                  L"probe", style, x, y, kWidth, kHeight, parent, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return 4;
    UpdateWindow(window);
    SetEvent(ready);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kReadyLimitMs;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (MsgWaitForMultipleObjects(1, &quit, FALSE, 20, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    }
    DestroyWindow(window);
    return 0;
}

// Runs B with the parent (null: top-level) at x, y (in the parent's client
// area or on the screen); answers how many pixels of B's area on the screen
// show its colour, or -1 when B did not come up.
int DrawnPixels(HWND parent, int x, int y) {
    static int serial = 0;
    const std::string stem = "velm-screenprobe-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++serial);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (stem + "-ready").c_str());
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, (stem + "-quit").c_str());
    char program[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, program, sizeof program);
    char parentText[32];
    std::snprintf(parentText, sizeof parentText, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(parent)));
    std::string line = std::string("\"") + program + "\" --draw " + parentText + " " +
                       std::to_string(x) + " " + std::to_string(y) + " " + stem + "-ready " + stem +
                       "-quit";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    int count = -1;
    if (CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
        bool up = false;
        for (DWORD start = GetTickCount(); !up && GetTickCount() - start < kReadyLimitMs;) {
            Pump(20);
            up = WaitForSingleObject(ready, 0) == WAIT_OBJECT_0;
        }
        if (up) {
            Pump(kSettleMs);
            POINT corner = {x, y};
            if (parent != nullptr) ClientToScreen(parent, &corner);
            const RECT area = {corner.x, corner.y, corner.x + kWidth, corner.y + kHeight};
            std::vector<uint32_t> pixels;
            if (screenprobe::ReadScreen(area, &pixels)) {
                count = 0;
                for (uint32_t pixel : pixels) count += pixel == kProbePixel ? 1 : 0;
            }
        }
        SetEvent(quit);
        for (DWORD start = GetTickCount();
             WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT && GetTickCount() - start < 10000;) {
            Pump(20);
        }
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 9);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(ready);
    CloseHandle(quit);
    return count;
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunProbe() {
    const int total = kWidth * kHeight;
    const int topLevel = DrawnPixels(nullptr, kTopX, kTopY);
    std::printf("top-level window of another process: %d of %d pixels on the screen\n", topLevel, total);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"VelmScreenProbeParent";
    RegisterClassW(&windowClass);
    HWND parent = CreateWindowExW(WS_EX_TOPMOST, L"VelmScreenProbeParent", L"probe parent",
                                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, kParentX, kParentY,
                                  kWidth + 2 * kChildX, kHeight + 2 * kChildY, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(parent);
    Pump(100);
    const int child = parent != nullptr ? DrawnPixels(parent, kChildX, kChildY) : -1;
    std::printf("child window of another process: %d of %d pixels on the screen\n", child, total);

    // The same child made by this process: children can be read at all.
    int ownChild = -1;
    if (parent != nullptr) {
        WNDCLASSW drawerClass = {};
        drawerClass.lpfnWndProc = DrawProc;
        drawerClass.hInstance = GetModuleHandleW(nullptr);
        drawerClass.lpszClassName = L"VelmScreenProbeOwnChild";
        RegisterClassW(&drawerClass);
        HWND own = CreateWindowExW(0, L"VelmScreenProbeOwnChild", L"own", WS_CHILD | WS_VISIBLE,
                                   kChildX, kChildY, kWidth, kHeight, parent, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        UpdateWindow(own);
        Pump(kSettleMs);
        POINT corner = {kChildX, kChildY};
        ClientToScreen(parent, &corner);
        const RECT area = {corner.x, corner.y, corner.x + kWidth, corner.y + kHeight};
        std::vector<uint32_t> pixels;
        if (own != nullptr && screenprobe::ReadScreen(area, &pixels)) {
            ownChild = 0;
            for (uint32_t pixel : pixels) ownChild += pixel == kProbePixel ? 1 : 0;
        }
        DestroyWindow(parent);
    }
    std::printf("child window of this process: %d of %d pixels on the screen\n", ownChild, total);

    if (topLevel * kShownShare <= total || ownChild * kShownShare <= total) {
        std::printf("cross-process child drawing shown: cannot tell (the screen does not show a "
                    "window's drawing that should be there)\n");
        return 2;
    }
    const bool shown = child * kShownShare > total;
    std::printf("cross-process child drawing shown: %s\n", shown ? "yes" : "no");
    return shown ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--draw") == 0) return RunDrawer(argv);
    const int verdict = RunProbe();
    std::fflush(stdout);
    if (argc == 2 && std::strcmp(argv[1], "--test") == 0) return verdict == 2 ? 1 : 0;
    return verdict;
}
