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
//
//   pagehost.exe <dll> <script file> [Name=Value]...
//
// A value may hold \uXXXX for any UTF-16 unit (the command line of a test
// carries no text outside the ANSI code page safely). "Name*N=text" gives
// the property N copies of the text (values longer than a command line).
//
// Every step is written to standard output; the exit code is 0 when every
// step passed. Every wait is bounded.
#include <windows.h>
#include <ocidl.h>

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

void Say(const std::string& text) {
    std::printf("%s\n", text.c_str());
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
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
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

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        Say("usage: pagehost <dll> <script file> [Name=Value]...");
        return 2;
    }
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
    IClassFactory* factory = nullptr;
    if (getClassObject == nullptr || canUnloadNow == nullptr ||
        FAILED(getClassObject(kControlClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        Say("FAIL no class factory");
        return 1;
    }
    IUnknown* control = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&control)))) {
        Say("FAIL no control");
        return 1;
    }
    factory->Release();

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"VelmPageHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowExW(0, L"VelmPageHost", L"Velmora page", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                20, 20, 700, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    TFakeContainer* container = new TFakeContainer(host, kPlace);

    // The browser's order: site, parameters, activation, placement.
    TBagValues parameters;
    for (int i = 3; i < argc; ++i) {
        const std::string pair = argv[i];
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
    IOleObject* object = nullptr;
    IPersistPropertyBag* persist = nullptr;
    IOleInPlaceObject* inPlace = nullptr;
    control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
    control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist));
    if (object == nullptr || persist == nullptr) {
        Say("FAIL missing container interfaces");
        return 1;
    }
    Say("SetClientSite " + std::to_string(object->SetClientSite(container)));
    TFakePropertyBag* bag = new TFakePropertyBag(parameters);
    Say("Load " + std::to_string(persist->Load(bag, nullptr)));
    bag->Release();
    persist->Release();
    RECT place = kPlace;
    Say("DoVerb " + std::to_string(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container, 0,
                                                  host, &place)));
    control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace));
    if (inPlace != nullptr) Say("SetObjectRects " + std::to_string(inPlace->SetObjectRects(&place, &place)));
    TGameView view;
    if (inPlace != nullptr) inPlace->GetWindow(&view.control);

    std::ifstream script(argv[2]);
    std::string line;
    bool released = false;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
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
        } else if (command == "release" || command == "release-only") {
            const DWORD limit = argument.empty() ? kReleaseLimitMs : static_cast<DWORD>(std::stoul(argument));
            const std::string folder = GameFolder();
            FILETIME releaseStart;
            GetSystemTimeAsFileTime(&releaseStart);
            const DWORD start = GetTickCount();
            if (command == "release") {
                if (inPlace != nullptr) Say("InPlaceDeactivate " + std::to_string(inPlace->InPlaceDeactivate()));
                Say("Close " + std::to_string(object->Close(OLECLOSE_NOSAVE)));
                object->SetClientSite(nullptr);
            }
            if (inPlace != nullptr) inPlace->Release();
            object->Release();
            const ULONG left = control->Release();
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
            // The launcher thread may still be on its way out: ask again for a while.
            HRESULT unload = canUnloadNow();
            for (DWORD waited = 0; unload != S_OK && waited < kUnloadLimitMs; waited += 10) {
                Sleep(10);
                unload = canUnloadNow();
            }
            Say("DllCanUnloadNow " + std::to_string(unload));
            if (unload != S_OK) Fail("module still busy");
            released = true;
        } else {
            Fail("unknown command " + command);
        }
    }
    if (!released) {
        Fail("script did not release the control");
        return 1;
    }
    if (view.process != nullptr) CloseHandle(view.process);
    DestroyWindow(host);
    container->Release();
    FreeLibrary(library);
    CoUninitialize();
    Say(gFailures == 0 ? "page host: all steps passed" : "page host: failures");
    return gFailures == 0 ? 0 : 1;
}
