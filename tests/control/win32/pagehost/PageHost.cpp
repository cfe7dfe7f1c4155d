// The page host: plays the browser for the control's DLL. It loads the DLL,
// makes the control through DllGetClassObject, gives it a client site, the
// page's parameters and a place in its window, in the order a browser does,
// then follows a command script:
//
//   wait-script <function>        waits (bounded) for page script calling it
//   expect-scripts [text]         the page ran exactly this one script text
//                                 (none without a text)
//   call <method>                 calls a page method by name (IDispatch)
//   sleep <ms>                    pumps messages for a while
//   expect-game-log <line>        the fixture game's log holds the line
//                                 (waits, bounded; VELM_FIXTURE_GAME_LOG)
//   screenshot <file.bmp>         best effort: the host window as a bitmap
//   call-before-window <method>   calls a page method while the control's
//                                 window has no game window yet
//   expect-game-window            waits (bounded) for the game's window: the
//                                 first child of the control's window, of
//                                 another process, of the game's window class
//                                 ("..._WNDCLASS"), visible, covering the
//                                 control's window exactly
//   expect-no-game-file <name>    the game's folder has no such file (yet)
//   wait-game-file <name>         waits (bounded) for the file in the game's
//                                 folder and copies it to the working folder
//   expect-menu-shot <file.bmp>   the copied shot shows the demo's main menu
//   expect-screen-menu            when the screen probe (screenprobe.exe
//                                 beside the page host) says this platform
//                                 shows a child window of another process:
//                                 the screen inside the control's window
//                                 shows the main menu (a blank area fails);
//                                 otherwise says why the check is skipped
//   expect-game-cmdline-lacks <text>
//                                 the game's command line, read back from
//                                 its process, does not hold the text
//                                 (after expect-game-window)
//   expect-report <line>          waits (bounded) until the test build's
//                                 report of page commands holds the line
//   release [limit ms]            deactivate, close and release the control;
//                                 its extraction folder must be gone after;
//                                 with a limit, the release must take less
//                                 and the game must have ended by its own
//                                 quit (exit code 0), not by force
//   release-only [limit ms]       the same without deactivation or Close
//   add-control                   another control on the page, with the same
//                                 parameters (the commands above act on the
//                                 first)
//   wait-game-windows             waits (bounded) until every control shows
//                                 its game's window, and opens each game
//   stop-games                    suspends every thread of every game, as a
//                                 stop signal does
//   release-all <limit ms> <later limit ms>
//                                 lets every control go in one go, each as
//                                 "release" does; the page's window gets a
//                                 key and a paint request just before and
//                                 must handle both before the first game
//                                 ends (it answers while the page waits);
//                                 all must take less than the limit, each
//                                 game after the first must end within the
//                                 later limit of its control's release,
//                                 every game must have ended and every
//                                 folder gone
//   write-page-info <file>        writes the game's process id and folder
//                                 for the driver (after expect-game-window)
//   hold                          pumps until the page is killed (bounded)
//
//   pagehost.exe <dll> <script file> [Name=Value]...
//
// With --driver first the page host plays no page itself: it starts page
// hosts of the same DLL and parameters, kills them and reads what is left:
//
//   spawn-page <name> <script>    starts a page host with the script (beside
//                                 the driver's); its lines carry the name
//   read-page-info <file>         waits (bounded) for a page's info file and
//                                 opens its game
//   kill-page <name>              ends the page's process at once, as a
//                                 killed browser ends (no release)
//   expect-game-ended-by-itself <file>
//                                 waits (bounded) until that game has ended
//                                 with exit code 0 and wrote the file of its
//                                 folder after the kill (saved at its exit)
//   wait-page-end <name>          waits (bounded) for the page to end; it
//                                 must pass
//   expect-folder-gone            the killed page's folder is no longer there
//
// A value may hold \uXXXX for any UTF-16 unit (the command line of a test
// carries no text outside the ANSI code page safely). "Name*N=text" gives
// the property N copies of the text (values longer than a command line).
//
// Every step is written to standard output; the exit code is 0 when every
// step passed. Every wait is bounded.
#include <windows.h>
#include <ocidl.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <winternl.h>

#include "FakeContainer.h"
#include "ScreenPixels.h"
#include "tests/game/process/MainMenuPicture.h"

namespace {
const DWORD kWaitLimitMs = 30000;
// The game's start under an emulated system can take long: its first frame
// and its window get a generous bound.
const DWORD kGameWaitLimitMs = 180000;
const DWORD kReleaseLimitMs = 15000;
const DWORD kUnloadLimitMs = 2000;
// Not the game's own screen size: the game's window must follow the control.
const RECT kPlace = {12, 8, 652, 488};
const char kGameWindowClassEnd[] = "_WNDCLASS";
const char kHostReportName[] = "hostreport.txt";

typedef HRESULT(STDAPICALLTYPE* TGetClassObject)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* TCanUnloadNow)();

// {49C55111-E32E-4122-810F-2715DAF6CB3B}: the control's class.
const CLSID kControlClass = {0x49C55111, 0xE32E, 0x4122,
                             {0x81, 0x0F, 0x27, 0x15, 0xDA, 0xF6, 0xCB, 0x3B}};

int gFailures = 0;
// The page host's name for its lines when the driver started it ("" else).
std::string gPageName;

void Say(const std::string& text) {
    const std::string tag = gPageName.empty() ? std::string() : "[" + gPageName + "] ";
    std::printf("%s%s\n", tag.c_str(), text.c_str());
    std::fflush(stdout);
}

void Fail(const std::string& text) {
    ++gFailures;
    Say("FAIL " + text);
}

bool PumpUntil(bool (*done)(void*), void* context, DWORD limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done != nullptr && done(context)) return true;
        if (GetTickCount() - start >= limitMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(length > 0 ? length - 1 : 0), L'\0');
    if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], length);
    return out;
}

// Wide() with each "\uXXXX" (four hexadecimal digits) turned into its unit.
std::wstring WideWithEscapes(const std::string& text) {
    std::wstring out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t escape = text.find("\\u", at);
        const bool valid = escape != std::string::npos && escape + 6 <= text.size() &&
                           text.find_first_not_of("0123456789abcdefABCDEF", escape + 2) >= escape + 6;
        if (!valid) {
            out += Wide(text.substr(at));
            break;
        }
        out += Wide(text.substr(at, escape - at));
        out += static_cast<wchar_t>(std::stoul(text.substr(escape + 2, 4), nullptr, 16));
        at = escape + 6;
    }
    return out;
}

std::string ReadText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

std::string GameLogPath() {
    char value[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableA("VELM_FIXTURE_GAME_LOG", value, sizeof value);
    return (length == 0 || length > MAX_PATH) ? std::string() : std::string(value, length);
}

bool GameLogHas(const std::string& line) {
    return ("\n" + ReadText(GameLogPath())).find("\n" + line + "\n") != std::string::npos;
}

// Extraction folders of this process's controls still in the temporary folder.
std::vector<std::string> LeftExtractFolders() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    std::vector<std::string> left;
    if (length == 0 || length > MAX_PATH) return left;
    const std::string pattern = std::string(temp, length) + "qv_Velmora2Web.1.0.0.10-" +
                                std::to_string(GetCurrentProcessId()) + "-*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return left;
    do {
        left.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return left;
}

// The extraction folder of this process's one control (ending in a
// backslash), or empty.
std::string ExtractionFolder() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    const std::vector<std::string> folders = LeftExtractFolders();
    if (length == 0 || length > MAX_PATH || folders.size() != 1) return std::string();
    return std::string(temp, length) + folders[0] + "\\";
}

std::string GameFolder() {
    std::istringstream lines(ReadText(GameLogPath()));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 4, "cwd ") == 0) return line.substr(4);
    }
    return ExtractionFolder();
}

bool Exists(const std::string& path) {
    return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The game's file in its folder exists.
bool GameFileThere(void* context) {
    const std::string folder = ExtractionFolder();
    return !folder.empty() && Exists(folder + *static_cast<std::string*>(context));
}

bool ReportHas(void* context) {
    const std::string folder = ExtractionFolder();
    if (folder.empty()) return false;
    const std::string report = "\n" + ReadText(folder + kHostReportName);
    return report.find("\n" + *static_cast<std::string*>(context) + "\n") != std::string::npos;
}

std::string ClassOf(HWND window) {
    char name[256];
    const int length = GetClassNameA(window, name, sizeof name);
    return length > 0 ? std::string(name, static_cast<size_t>(length)) : std::string();
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What the page host knows of the game: the control's window, the game's
// window and process (opened to read its end).
struct TGameView {
    HWND control = nullptr;
    HWND game = nullptr;
    HANDLE process = nullptr;
};

bool GameWindowThere(void* context) {
    TGameView* view = static_cast<TGameView*>(context);
    view->game = view->control != nullptr ? GetWindow(view->control, GW_CHILD) : nullptr;
    return view->game != nullptr;
}

// Checks the game's window against the control's (see expect-game-window).
void CheckGameWindow(TGameView* view, HWND host) {
    if (view->control == nullptr || GetParent(view->control) != host) {
        Fail("the control's window is not a child of the page's window");
        return;
    }
    if (!PumpUntil(GameWindowThere, view, kGameWaitLimitMs)) {
        Fail("no game window in the control's window");
        return;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(view->game, &processId);
    const std::string windowClass = ClassOf(view->game);
    RECT control, game;
    GetWindowRect(view->control, &control);
    GetWindowRect(view->game, &game);
    Say("game window class " + windowClass + " process " + std::to_string(processId) + " at " +
        std::to_string(game.left) + "," + std::to_string(game.top) + " " +
        std::to_string(game.right - game.left) + "x" + std::to_string(game.bottom - game.top));
    if (processId == 0 || processId == GetCurrentProcessId()) Fail("the game window is not another process's");
    if (!EndsWith(windowClass, kGameWindowClassEnd)) Fail("not the game's window class: " + windowClass);
    if (GetParent(view->game) != view->control) Fail("the game window's parent is not the control's window");
    if (!IsWindowVisible(view->game)) Fail("the game window is not visible");
    if (!EqualRect(&control, &game)) Fail("the game window does not cover the control's window");
    if (view->process == nullptr && processId != 0) {
        view->process =
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    }
}

// The command line the process was started with, read from its memory;
// false when it cannot be read.
bool ReadProcessCommandLine(HANDLE process, std::wstring* line) {
    typedef LONG(NTAPI * TQuery)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    TQuery query = reinterpret_cast<TQuery>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess"));
    PROCESS_BASIC_INFORMATION basic = {};
    if (query == nullptr || process == nullptr ||
        query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) {
        return false;
    }
    PEB peb;
    RTL_USER_PROCESS_PARAMETERS parameters;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &got) ||
        !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, &got)) {
        return false;
    }
    line->assign(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    return line->empty() || ReadProcessMemory(process, parameters.CommandLine.Buffer, &(*line)[0],
                                              parameters.CommandLine.Length, &got);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The screen probe's answer: 0 the platform shows a child window of another
// process, 1 it does not, anything else it cannot tell.
DWORD RunScreenProbe() {
    char program[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    std::string path(program, length);
    path = path.substr(0, path.find_last_of('\\') + 1) + "screenprobe.exe";
    std::string line = "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return 3;
    }
    DWORD code = 3;
    if (PumpUntil([](void* p) { return WaitForSingleObject(*static_cast<HANDLE*>(p), 0) == WAIT_OBJECT_0; },
                  &info.hProcess, 120000)) {
        GetExitCodeProcess(info.hProcess, &code);
    } else {
        TerminateProcess(info.hProcess, 3);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

// What the screen shows inside the control's window.
void CheckScreenMenu(const TGameView& view) {
    const DWORD probe = RunScreenProbe();
    if (probe == 1) {
        Say("screen check skipped: the screen probe finds that this platform puts nothing a child "
            "window of another process draws on the screen (the game runs inside the page, its "
            "picture is not shown there); the game's own picture is read instead");
        return;
    }
    if (probe != 0) {
        Fail("the screen probe cannot tell whether the screen shows the game (" +
             std::to_string(probe) + ")");
        return;
    }
    RECT area;
    if (view.control == nullptr || !GetWindowRect(view.control, &area)) {
        Fail("no control window to read the screen in");
        return;
    }
    gameprocess::Picture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    if (!screenprobe::ReadScreen(area, &picture.pixels)) {
        Fail("the screen cannot be read");
        return;
    }
    size_t same = 0;
    for (uint32_t pixel : picture.pixels) same += pixel == picture.pixels[0] ? 1 : 0;
    if (same == picture.pixels.size()) {
        Fail("the screen shows a blank area where the game should be");
        return;
    }
    const std::vector<std::string> faults = gameprocess::MainMenuFaults(picture);
    for (const std::string& fault : faults) Fail("main menu on the screen: " + fault);
    if (faults.empty()) Say("main menu shown on the screen inside the control");
}

uint64_t FileTimeMs(const FILETIME& time) {
    return ((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
}

// After a release that began at releaseStart (system time): the game's
// process ended by its own quit.
void CheckGameEnded(const TGameView& view, const FILETIME& releaseStart) {
    if (view.process == nullptr) {
        Fail("no game process was seen");
        return;
    }
    DWORD code = STILL_ACTIVE;
    const bool ended = WaitForSingleObject(view.process, 0) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(view.process, &code);
    FILETIME created, exited, kernel, user;
    if (ended && GetProcessTimes(view.process, &created, &exited, &kernel, &user)) {
        Say("game ended " + std::to_string(static_cast<long long>(FileTimeMs(exited)) -
                                           static_cast<long long>(FileTimeMs(releaseStart))) +
            " ms into the release");
    }
    Say("game exit code " + std::to_string(code));
    if (!ended) Fail("the game outlived the release");
    else if (code != 0) Fail("the game did not end by its own quit (the launcher ended it)");
}

void SaveScreenshot(HWND window, const std::string& path) {
    RECT area;
    GetClientRect(window, &area);
    const int width = area.right;
    const int height = area.bottom;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + imageBytes;
    info.bmiHeader.biSizeImage = imageBytes;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr && bits != nullptr) {
        std::fwrite(&header, sizeof header, 1, file);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file);
        std::fwrite(bits, imageBytes, 1, file);
    }
    if (file != nullptr) std::fclose(file);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    Say("screenshot " + path);
}

struct TScriptWait {
    TFakeContainer* container;
    std::string function;
};

bool ScriptArrived(void* context) {
    TScriptWait* wait = static_cast<TScriptWait*>(context);
    for (const std::string& script : wait->container->GetScripts()) {
        if (script.compare(0, wait->function.size() + 1, wait->function + "(") == 0) return true;
    }
    return false;
}

bool GameLogLine(void* context) { return GameLogHas(*static_cast<std::string*>(context)); }

HRESULT CallByName(IUnknown* control, const std::string& method) {
    IDispatch* dispatch = nullptr;
    HRESULT hr = control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr)) return hr;
    std::wstring name = Wide(method);
    LPOLESTR names = &name[0];
    DISPID id = 0;
    hr = dispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        // The two methods that take a text get an empty one.
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(L"");
        const bool takesText = method == "GameContinue" || method == "CustomReturn";
        DISPPARAMS params = {&argument, nullptr, takesText ? 1u : 0u, 0};
        hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                              nullptr, nullptr);
        VariantClear(&argument);
    }
    dispatch->Release();
    return hr;
}

// What the page's window handled while the test watched it: the first key
// and the first paint after ArmPageWatch, as system times.
struct TPageWatch {
    bool armed = false;
    bool keySeen = false;
    bool paintSeen = false;
    FILETIME key = {};
    FILETIME paint = {};
};
TPageWatch gPageWatch;

void ArmPageWatch() {
    gPageWatch = TPageWatch();
    gPageWatch.armed = true;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (gPageWatch.armed && message == WM_KEYDOWN && !gPageWatch.keySeen) {
        gPageWatch.keySeen = true;
        GetSystemTimeAsFileTime(&gPageWatch.key);
    }
    if (gPageWatch.armed && message == WM_PAINT && !gPageWatch.paintSeen) {
        gPageWatch.paintSeen = true;
        GetSystemTimeAsFileTime(&gPageWatch.paint);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One control of the page and what the page holds of it.
struct TPageControl {
    IUnknown* control = nullptr;
    IOleObject* object = nullptr;
    IOleInPlaceObject* inPlace = nullptr;
    TFakeContainer* container = nullptr;
    TGameView view;
};

// Makes a control through the class factory and gives it, in the browser's
// order, its site, the page's parameters, activation and its place.
bool OpenControl(TGetClassObject getClassObject, HWND host, const RECT& place,
                 const TBagValues& parameters, TPageControl* page) {
    IClassFactory* factory = nullptr;
    if (FAILED(getClassObject(kControlClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        Say("FAIL no class factory");
        return false;
    }
    const HRESULT created =
        factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&page->control));
    factory->Release();
    if (FAILED(created)) {
        Say("FAIL no control");
        return false;
    }
    page->container = new TFakeContainer(host, place);
    IPersistPropertyBag* persist = nullptr;
    page->control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&page->object));
    page->control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist));
    if (page->object == nullptr || persist == nullptr) {
        Say("FAIL missing container interfaces");
        return false;
    }
    Say("SetClientSite " + std::to_string(page->object->SetClientSite(page->container)));
    TFakePropertyBag* bag = new TFakePropertyBag(parameters);
    Say("Load " + std::to_string(persist->Load(bag, nullptr)));
    bag->Release();
    persist->Release();
    RECT position = place;
    const HRESULT activated =
        page->object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, page->container, 0, host, &position);
    Say("DoVerb " + std::to_string(activated));
    if (FAILED(activated)) {
        Fail(std::string("the control was not activated; the page's window ") +
             (IsWindow(host) ? "exists" : "is gone"));
    }
    page->control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&page->inPlace));
    if (page->inPlace != nullptr) {
        Say("SetObjectRects " + std::to_string(page->inPlace->SetObjectRects(&position, &position)));
        page->inPlace->GetWindow(&page->view.control);
    }
    return true;
}

// Lets the control go; with deactivate, in the browser's order (deactivate,
// close, no site) first. Answers the control's count after the release.
ULONG LetGo(TPageControl* page, bool deactivate) {
    if (deactivate) {
        if (page->inPlace != nullptr) {
            Say("InPlaceDeactivate " + std::to_string(page->inPlace->InPlaceDeactivate()));
        }
        Say("Close " + std::to_string(page->object->Close(OLECLOSE_NOSAVE)));
        page->object->SetClientSite(nullptr);
    }
    if (page->inPlace != nullptr) page->inPlace->Release();
    page->inPlace = nullptr;
    page->object->Release();
    page->object = nullptr;
    const ULONG left = page->control->Release();
    page->control = nullptr;
    return left;
}

// The module lets go of everything once its launchers have ended (asked
// again for a while: a launcher thread may still be on its way out).
void CheckModuleUnloads(TCanUnloadNow canUnloadNow) {
    HRESULT unload = canUnloadNow();
    for (DWORD waited = 0; unload != S_OK && waited < kUnloadLimitMs; waited += 10) {
        Sleep(10);
        unload = canUnloadNow();
    }
    Say("DllCanUnloadNow " + std::to_string(unload));
    if (unload != S_OK) Fail("module still busy");
}

bool GameWindowsThere(void* context) {
    bool all = true;
    for (TPageControl& page : *static_cast<std::vector<TPageControl>*>(context)) {
        all = GameWindowThere(&page.view) && all;
    }
    return all;
}

// Every thread of the process suspended, as a stop signal does; false when
// none could be.
bool StopProcess(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int stopped = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        if (SuspendThread(thread) != static_cast<DWORD>(-1)) ++stopped;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return stopped > 0;
}

// A page host started by the driver: its process and its name.
struct TChildPage {
    HANDLE process = nullptr;
    std::string name;
};

// What a killed page said of its game before it was killed.
struct TPageInfo {
    HANDLE game = nullptr;
    std::string folder;
    FILETIME killed = {};
};

// A file written after a given system time.
// A page's info file as the driver waits for it: written by this run, read
// whole (the page renames it into place, and may still hold it a moment).
struct TPageInfoFile {
    std::string path;
    FILETIME since;
    DWORD processId = 0;
    std::string folder;
    std::string text;
};

bool PageInfoRead(void* context) {
    TPageInfoFile* file = static_cast<TPageInfoFile*>(context);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(file->path.c_str(), GetFileExInfoStandard, &data) ||
        CompareFileTime(&data.ftLastWriteTime, &file->since) < 0) {
        return false;
    }
    file->text = ReadText(file->path);
    std::istringstream lines(file->text);
    std::string entry;
    while (std::getline(lines, entry)) {
        if (entry.compare(0, 5, "game ") == 0) file->processId = std::stoul(entry.substr(5));
        if (entry.compare(0, 7, "folder ") == 0) file->folder = entry.substr(7);
    }
    return file->processId != 0 && !file->folder.empty();
}

bool ProcessEnded(void* context) {
    return WaitForSingleObject(*static_cast<HANDLE*>(context), 0) == WAIT_OBJECT_0;
}

// Waits (bounded) without a message queue: the driver has no window and
// never joins the desktop its pages use.
bool WaitUntil(bool (*done)(void*), void* context, DWORD limitMs) {
    const DWORD kDriverPollMs = 20;
    for (const DWORD start = GetTickCount();; Sleep(kDriverPollMs)) {
        if (done(context)) return true;
        if (GetTickCount() - start >= limitMs) return false;
    }
}

// Starts "pagehost <dll> <script> <parameters>" as a page of its own; its
// lines go to our output under its name.
TChildPage SpawnPage(const std::string& name, const std::string& dll, const std::string& script,
                     const std::vector<std::string>& parameters) {
    TChildPage child;
    child.name = name;
    char program[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    std::string line = "\"" + std::string(program, length) + "\" \"" + dll + "\" \"" + script + "\"";
    for (const std::string& parameter : parameters) line += " \"" + parameter + "\"";
    SetEnvironmentVariableA("VELM_PAGEHOST_NAME", name.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(program, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &info)) {
        CloseHandle(info.hThread);
        child.process = info.hProcess;
    }
    SetEnvironmentVariableA("VELM_PAGEHOST_NAME", nullptr);
    return child;
}

// The script file named next to the driver's own script.
std::string BesideScript(const std::string& driverScript, const std::string& name) {
    const size_t slash = driverScript.find_last_of("/\\");
    return slash == std::string::npos ? name : driverScript.substr(0, slash + 1) + name;
}

// The driver: plays no page itself; starts pages (page hosts of the same
// DLL and parameters), kills them and reads what they leave.
int RunDriver(const std::string& dll, const std::string& scriptPath,
              const std::vector<std::string>& parameters) {
    std::ifstream script(scriptPath);
    std::map<std::string, TChildPage> pages;
    TPageInfo info;
    // Only what the pages of this run write counts.
    FILETIME started;
    GetSystemTimeAsFileTime(&started);
    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        const size_t split = argument.find(' ');
        const std::string first = argument.substr(0, split);
        const std::string rest = split == std::string::npos ? "" : argument.substr(split + 1);
        if (command == "spawn-page") {
            TChildPage child = SpawnPage(first, dll, BesideScript(scriptPath, rest), parameters);
            if (child.process == nullptr) Fail("cannot start the page " + first);
            else Say("page " + first + " started");
            pages[first] = child;
        } else if (command == "read-page-info") {
            TPageInfoFile file;
            file.path = argument;
            file.since = started;
            if (!WaitUntil(PageInfoRead, &file, kGameWaitLimitMs)) {
                Fail("no page info in " + argument + ": '" + file.text + "'");
                continue;
            }
            DeleteFileA(argument.c_str());
            const DWORD processId = file.processId;
            info.folder = file.folder;
            info.game = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                    processId);
            if (info.game == nullptr) Fail("cannot open the page's game " + std::to_string(processId));
            else Say("page's game process " + std::to_string(processId) + " in " + info.folder);
        } else if (command == "kill-page") {
            TChildPage& child = pages[argument];
            // Ended at once, as a killed browser: no release, no clean-up.
            GetSystemTimeAsFileTime(&info.killed);
            if (child.process == nullptr || !TerminateProcess(child.process, 9)) {
                Fail("cannot kill the page " + argument);
            } else if (!WaitUntil(ProcessEnded, &child.process, kWaitLimitMs)) {
                Fail("the page " + argument + " outlived its kill");
            } else {
                Say("page " + argument + " killed");
            }
        } else if (command == "expect-game-ended-by-itself") {
            // The game finds its window gone, quits and saves at exit (the
            // named file of its folder is written after the kill).
            if (info.game == nullptr) {
                Fail("no game to watch");
            } else if (!WaitUntil(ProcessEnded, &info.game, kGameWaitLimitMs)) {
                Fail("the killed page's game still runs");
            } else {
                DWORD code = STILL_ACTIVE;
                GetExitCodeProcess(info.game, &code);
                FILETIME created, exited, kernel, user;
                if (GetProcessTimes(info.game, &created, &exited, &kernel, &user)) {
                    Say("game ended " +
                        std::to_string(static_cast<long long>(FileTimeMs(exited)) -
                                       static_cast<long long>(FileTimeMs(info.killed))) +
                        " ms after the page was killed, exit code " + std::to_string(code));
                }
                if (code != 0) Fail("the game did not end by its own quit");
                WIN32_FILE_ATTRIBUTE_DATA saved;
                const std::string file = info.folder + argument;
                if (!GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &saved)) {
                    Fail("the game saved no " + argument);
                } else if (FileTimeMs(saved.ftLastWriteTime) < FileTimeMs(info.killed)) {
                    Fail("the game's " + argument + " was not written at its exit");
                } else {
                    Say("the game saved " + argument + " at its exit");
                }
            }
        } else if (command == "wait-page-end") {
            TChildPage& child = pages[argument];
            DWORD code = STILL_ACTIVE;
            if (child.process == nullptr || !WaitUntil(ProcessEnded, &child.process, kGameWaitLimitMs + kWaitLimitMs)) {
                Fail("the page " + argument + " did not end");
            } else if (!GetExitCodeProcess(child.process, &code) || code != 0) {
                Fail("the page " + argument + " failed (" + std::to_string(code) + ")");
            } else {
                Say("page " + argument + " passed");
            }
        } else if (command == "expect-folder-gone") {
            if (info.folder.empty() || Exists(info.folder)) Fail("the killed page's folder is left: " + info.folder);
            else Say("the killed page's folder is gone");
        } else {
            Fail("unknown driver command " + command);
        }
    }
    // Nothing a failed run started outlives it.
    for (auto& entry : pages) {
        if (entry.second.process == nullptr) continue;
        if (WaitForSingleObject(entry.second.process, 0) != WAIT_OBJECT_0) {
            TerminateProcess(entry.second.process, 9);
        }
        CloseHandle(entry.second.process);
    }
    if (info.game != nullptr) {
        if (WaitForSingleObject(info.game, 0) != WAIT_OBJECT_0) TerminateProcess(info.game, 9);
        CloseHandle(info.game);
    }
    Say(gFailures == 0 ? "page driver: all steps passed" : "page driver: failures");
    return gFailures == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    char name[64];
    const DWORD nameLength = GetEnvironmentVariableA("VELM_PAGEHOST_NAME", name, sizeof name);
    if (nameLength > 0 && nameLength < sizeof name) gPageName = std::string(name, nameLength);
    const bool driver = argc > 1 && std::string(argv[1]) == "--driver";
    if (driver) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        Say("usage: pagehost [--driver] <dll> <script file> [Name=Value]...");
        return 2;
    }
    std::vector<std::string> rawParameters(argv + 3, argv + argc);
    if (driver) return RunDriver(argv[1], argv[2], rawParameters);
    if (FAILED(CoInitialize(nullptr))) return 2;
    // A fresh game log for every run (a repeated run must not read the last).
    if (!GameLogPath().empty()) DeleteFileA(GameLogPath().c_str());
    HMODULE library = LoadLibraryA(argv[1]);
    if (library == nullptr) {
        Say("FAIL cannot load " + std::string(argv[1]));
        return 1;
    }
    TGetClassObject getClassObject =
        reinterpret_cast<TGetClassObject>(GetProcAddress(library, "DllGetClassObject"));
    TCanUnloadNow canUnloadNow =
        reinterpret_cast<TCanUnloadNow>(GetProcAddress(library, "DllCanUnloadNow"));
    if (getClassObject == nullptr || canUnloadNow == nullptr) {
        Say("FAIL no class factory");
        return 1;
    }

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"VelmPageHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowExW(0, L"VelmPageHost", L"Velmora page", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                20, 20, 700, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (host == nullptr) {
        Say("FAIL no page window (error " + std::to_string(GetLastError()) + ")");
        return 1;
    }

    TBagValues parameters;
    for (const std::string& pair : rawParameters) {
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            std::string name = pair.substr(0, equals);
            const std::wstring text = WideWithEscapes(pair.substr(equals + 1));
            size_t copies = 1;
            const size_t star = name.find('*');
            if (star != std::string::npos) {
                copies = std::stoul(name.substr(star + 1));
                name = name.substr(0, star);
            }
            std::wstring value;
            for (size_t i = 0; i < copies; ++i) value += text;
            parameters[Wide(name)] = value;
        }
    }
    // The page's controls; the commands of one control act on the first.
    std::vector<TPageControl> controls(1);
    if (!OpenControl(getClassObject, host, kPlace, parameters, &controls[0])) return 1;
    TFakeContainer* container = controls[0].container;

    std::ifstream script(argv[2]);
    std::string line;
    bool released = false;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        TPageControl& page = controls[0];
        TGameView& view = page.view;
        IUnknown* control = page.control;
        if (released && command != "expect-game-log") {
            Fail(command + " after the release");
            continue;
        }
        if (command == "wait-script") {
            TScriptWait wait = {container, argument};
            if (PumpUntil(ScriptArrived, &wait, kWaitLimitMs)) {
                Say("script arrived " + argument);
            } else {
                Fail("no script calling " + argument);
            }
        } else if (command == "expect-scripts") {
            const std::vector<std::string> scripts = container->GetScripts();
            for (const std::string& text : scripts) Say("script " + text);
            const std::vector<std::string> wanted =
                argument.empty() ? std::vector<std::string>() : std::vector<std::string>{argument};
            if (scripts != wanted) Fail("scripts differ from '" + argument + "'");
        } else if (command == "call") {
            const HRESULT hr = CallByName(control, argument);
            Say("call " + argument + " " + std::to_string(hr));
            if (hr != S_OK) Fail("call " + argument);
        } else if (command == "sleep") {
            PumpUntil(nullptr, nullptr, static_cast<DWORD>(std::stoul(argument)));
        } else if (command == "expect-game-log") {
            std::string wanted = argument;
            if (!PumpUntil(GameLogLine, &wanted, kWaitLimitMs)) Fail("game log lacks " + argument);
            else Say("game log has " + argument);
        } else if (command == "screenshot") {
            SaveScreenshot(host, argument);
        } else if (command == "call-before-window") {
            if (view.control == nullptr || GetWindow(view.control, GW_CHILD) != nullptr) {
                Fail("the game's window is already there");
            }
            const HRESULT hr = CallByName(control, argument);
            Say("call before the game's window " + argument + " " + std::to_string(hr));
            if (hr != S_OK) Fail("call " + argument);
        } else if (command == "expect-game-window") {
            CheckGameWindow(&view, host);
        } else if (command == "expect-no-game-file") {
            std::string name = argument;
            if (GameFileThere(&name)) Fail("the game's folder already holds " + argument);
            else Say("no " + argument + " yet");
        } else if (command == "wait-game-file") {
            std::string name = argument;
            if (!PumpUntil(GameFileThere, &name, kGameWaitLimitMs)) {
                Fail("the game wrote no " + argument);
            } else {
                // Written by the game: wait until it lets go of the file.
                const std::string source = ExtractionFolder() + argument;
                bool copied = false;
                for (DWORD waited = 0; !copied && waited < kWaitLimitMs; waited += 50) {
                    copied = CopyFileA(source.c_str(), argument.c_str(), FALSE) != 0;
                    if (!copied) PumpUntil(nullptr, nullptr, 50);
                }
                if (copied) Say("game wrote " + argument);
                else Fail("cannot copy " + source);
            }
        } else if (command == "expect-menu-shot") {
            gameprocess::Picture picture;
            if (!gameprocess::ReadBmp(argument, &picture)) {
                Fail("no picture in " + argument);
            } else {
                const std::vector<std::string> faults = gameprocess::MainMenuFaults(picture);
                for (const std::string& fault : faults) Fail("main menu: " + fault);
                if (faults.empty()) Say("main menu shown in " + argument);
            }
        } else if (command == "expect-screen-menu") {
            CheckScreenMenu(view);
        } else if (command == "expect-game-cmdline-lacks") {
            std::wstring gameLine;
            if (!ReadProcessCommandLine(view.process, &gameLine)) {
                Fail("cannot read the game's command line from its process");
            } else if (Narrow(gameLine).find(argument) != std::string::npos) {
                Fail("the game's command line holds " + argument + ": " + Narrow(gameLine));
            } else {
                Say("the game's command line lacks " + argument + ": " + Narrow(gameLine));
            }
        } else if (command == "expect-report") {
            std::string wanted = argument;
            if (!PumpUntil(ReportHas, &wanted, kWaitLimitMs)) Fail("the game did not report " + argument);
            else Say("game reported " + argument);
        } else if (command == "write-page-info") {
            // For the driver: the game's process and folder, before this page
            // is killed.
            const DWORD processId = view.process != nullptr ? GetProcessId(view.process) : 0;
            const std::string folder = ExtractionFolder();
            if (processId == 0 || folder.empty()) Fail("no game to tell of (expect-game-window first)");
            const std::string temporary = argument + ".part";
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << "game " << processId << "\nfolder " << folder << "\n";
            out.close();
            MoveFileExA(temporary.c_str(), argument.c_str(), MOVEFILE_REPLACE_EXISTING);
            Say("page info written to " + argument);
        } else if (command == "hold") {
            // A page that stays until it is killed (bounded).
            Say("holding");
            PumpUntil(nullptr, nullptr, kGameWaitLimitMs);
            Fail("the page was not killed");
        } else if (command == "add-control") {
            // Another control on the page, with the same parameters, below
            // the first (the page's window clips it).
            RECT place = kPlace;
            OffsetRect(&place, 0, kPlace.bottom);
            controls.emplace_back();
            if (!OpenControl(getClassObject, host, place, parameters, &controls.back())) {
                Fail("cannot add a control");
                controls.pop_back();
            }
            container = controls[0].container;
        } else if (command == "wait-game-windows") {
            // Every control's game has its window; its process is opened.
            if (!PumpUntil(GameWindowsThere, &controls, kGameWaitLimitMs)) {
                Fail("not every control has its game's window");
            }
            for (TPageControl& each : controls) {
                DWORD processId = 0;
                if (each.view.game != nullptr) GetWindowThreadProcessId(each.view.game, &processId);
                if (each.view.process == nullptr && processId != 0) {
                    each.view.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION |
                                                        PROCESS_VM_READ | PROCESS_TERMINATE,
                                                    FALSE, processId);
                }
                Say("game process " + std::to_string(processId));
            }
        } else if (command == "stop-games") {
            // Every game stands still (every thread suspended): its window
            // no longer answers and it never quits by itself.
            for (TPageControl& each : controls) {
                const DWORD processId = each.view.process != nullptr ? GetProcessId(each.view.process) : 0;
                if (processId == 0 || !StopProcess(processId)) Fail("cannot stop a game");
                else Say("game " + std::to_string(processId) + " stopped");
            }
        } else if (command == "release-all") {
            // The page lets all its controls go in one go, each in the
            // browser's order; its window got a key and a paint request just
            // before and must have handled both before the first game ended:
            // the page answers while it waits. A game let go after the first
            // must have ended within the later limit of its own control's
            // release: the page's controls share one bound, so it waits only
            // its least time.
            std::istringstream limits(argument);
            DWORD limit = 0;
            DWORD laterLimit = 0;
            limits >> limit >> laterLimit;
            ArmPageWatch();
            PostMessageW(host, WM_KEYDOWN, 'K', 0);
            InvalidateRect(host, nullptr, TRUE);
            std::vector<FILETIME> releaseStarts(controls.size());
            const DWORD start = GetTickCount();
            for (size_t i = 0; i < controls.size(); ++i) {
                GetSystemTimeAsFileTime(&releaseStarts[i]);
                const ULONG left = LetGo(&controls[i], true);
                if (left != 0) Fail("control still referenced");
            }
            const DWORD took = GetTickCount() - start;
            Say("released " + std::to_string(controls.size()) + " controls in " + std::to_string(took) +
                " ms");
            if (took >= limit) {
                Fail("the release took " + std::to_string(took) + " ms, the limit is " +
                     std::to_string(limit));
            }
            uint64_t firstEnd = ~0ull;
            for (size_t i = 0; i < controls.size(); ++i) {
                const TGameView& each = controls[i].view;
                FILETIME created, exited, kernel, user;
                if (each.process == nullptr || WaitForSingleObject(each.process, 0) != WAIT_OBJECT_0 ||
                    !GetProcessTimes(each.process, &created, &exited, &kernel, &user)) {
                    Fail("a game outlived the release");
                    continue;
                }
                if (FileTimeMs(exited) < firstEnd) firstEnd = FileTimeMs(exited);
                const long long after = static_cast<long long>(FileTimeMs(exited)) -
                                        static_cast<long long>(FileTimeMs(releaseStarts[i]));
                Say("game " + std::to_string(i + 1) + " ended " + std::to_string(after) +
                    " ms after its control's release began");
                if (i > 0 && after >= static_cast<long long>(laterLimit)) {
                    Fail("game " + std::to_string(i + 1) + " got a bound of its own (the limit is " +
                         std::to_string(laterLimit) + " ms)");
                }
            }
            if (!gPageWatch.keySeen || !gPageWatch.paintSeen) {
                Fail("the page's window did not handle its key and paint during the release");
            } else if (FileTimeMs(gPageWatch.key) > firstEnd || FileTimeMs(gPageWatch.paint) > firstEnd) {
                Fail("the page's window handled its key and paint only after the games had ended");
            } else {
                Say("the page's window answered while it waited");
            }
            gPageWatch.armed = false;
            for (const std::string& left : LeftExtractFolders()) Fail("extraction folder left: " + left);
            CheckModuleUnloads(canUnloadNow);
            released = true;
        } else if (command == "release" || command == "release-only") {
            const DWORD limit = argument.empty() ? kReleaseLimitMs : static_cast<DWORD>(std::stoul(argument));
            const std::string folder = GameFolder();
            FILETIME releaseStart;
            GetSystemTimeAsFileTime(&releaseStart);
            const DWORD start = GetTickCount();
            const ULONG left = LetGo(&page, command == "release");
            const DWORD took = GetTickCount() - start;
            Say("Release " + std::to_string(left) + " in " + std::to_string(took) + " ms");
            if (left != 0) Fail("control still referenced");
            if (took >= limit) Fail("release took " + std::to_string(took) + " ms, the limit is " +
                                    std::to_string(limit));
            if (!argument.empty()) CheckGameEnded(view, releaseStart);
            if (!folder.empty() && GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
                Fail("extraction folder left: " + folder);
            }
            for (const std::string& left : LeftExtractFolders()) Fail("extraction folder left: " + left);
            CheckModuleUnloads(canUnloadNow);
            released = true;
        } else {
            Fail("unknown command " + command);
        }
    }
    if (!released) {
        Fail("script did not release the control");
        return 1;
    }
    for (TPageControl& each : controls) {
        if (each.view.process != nullptr) CloseHandle(each.view.process);
        each.container->Release();
    }
    DestroyWindow(host);
    FreeLibrary(library);
    CoUninitialize();
    Say(gFailures == 0 ? "page host: all steps passed" : "page host: failures");
    return gFailures == 0 ? 0 : 1;
}
