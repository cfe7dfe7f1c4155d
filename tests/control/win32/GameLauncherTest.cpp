// The launcher with the fixture game from the test cabinet: its own folder,
// the game's command line and current folder, commands and the ready text,
// the release in its variants, and the clean-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "ControlTestSupport.h"
#include "control/ExtractionPaths.h"

using controltest::ControlTest;
using controltest::PathExists;
using controltest::PumpUntil;
using controltest::ReadFileText;
using controltest::TestTempFolder;
using controltest::UniqueName;
using controltest::WorkPath;

namespace {
const char kReadyScript[] = "SessionReady(\"<data></data>\")";
const DWORD kStartLimitMs = 20000;
// A release that ends the game by its quit stays under the 10 s after which
// the game would be ended by force.
const DWORD kQuitPathLimitMs = 9000;
// A release in any order tells the game to quit and takes its window away
// before it waits: it ends well below the forced-end timeout.
const DWORD kReleaseOrderLimitMs = 2000;
const DWORD kGoneWatchMs = 20000;

std::string LogValue(const std::string& log, const std::string& key) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
    }
    return std::string();
}

bool LogHas(const std::string& log, const std::string& line) {
    return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
}

bool FolderIsEmpty(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") empty = false;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return empty;
}

struct THeldFile {
    HANDLE file;
    DWORD holdMs;
};

DWORD WINAPI CloseLater(LPVOID argument) {
    std::unique_ptr<THeldFile> held(static_cast<THeldFile*>(argument));
    Sleep(held->holdMs);
    CloseHandle(held->file);
    return 0;
}

struct TStartGate {
    HANDLE reached;
    HANDLE go;
};

void WaitAtGate(void* context) {
    TStartGate* gate = static_cast<TStartGate*>(context);
    SetEvent(gate->reached);
    WaitForSingleObject(gate->go, 10000);
}

DWORD gVersion = 6;
DWORD WINAPI TestGetVersion() { return gVersion; }

// Sets an event once a window no longer exists (bounded): what a page's
// release must do before it waits.
struct TGoneWatch {
    HWND window;
    HANDLE event;
};

DWORD WINAPI SetWhenWindowGone(LPVOID argument) {
    std::unique_ptr<TGoneWatch> watch(static_cast<TGoneWatch*>(argument));
    for (DWORD start = GetTickCount(); GetTickCount() - start < kGoneWatchMs; Sleep(5)) {
        if (!IsWindow(watch->window)) break;
    }
    SetEvent(watch->event);
    return 0;
}

HANDLE WatchWindowGone(HWND window, HANDLE event) {
    return CreateThread(nullptr, 0, SetWhenWindowGone, new TGoneWatch{window, event}, 0, nullptr);
}

// Ends the control's game from the launcher's seam right after the game's
// process was created.
void TerminateAtCreation(void* context) {
    static_cast<TLauncherState*>(context)->TerminateGame();
}

// The browser as the seams show it: a long path without a short form.
const char kBrowserWithBlanks[] = "C:\\Program Files\\Page Browser\\browser.exe";

DWORD WINAPI BrowserWithBlanks(HMODULE, LPSTR buffer, DWORD size) {
    const DWORD length = static_cast<DWORD>(sizeof kBrowserWithBlanks - 1);
    if (size <= length) return 0;
    memcpy(buffer, kBrowserWithBlanks, length + 1);
    return length;
}

DWORD WINAPI NoShortPath(LPCSTR, LPSTR, DWORD) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// An extraction folder under temp, holding a file, of a process that has
// ended: made while the process existed (suspended, it never runs), so any
// later process given the same number was started after the folder.
std::string EndedProcessFolder(const std::string& temp) {
    char program[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string line = std::string("\"") + program + "\" --gtest_filter=-*";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &info)) {
        return std::string();
    }
    const std::string folder = temp + ExtractFolderName(info.dwProcessId, 3) + "\\";
    CreateDirectoryPath((folder + "assets\\").c_str());
    HANDLE file = CreateFileA((folder + "assets\\velmora.qvp").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 30000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return folder;
}

// One running fixture game inside one control.
struct TRunningGame {
    IUnknown* control = nullptr;
    TFakeContainer* container = nullptr;
    std::string logPath;
    std::string Log() const { return ReadFileText(logPath); }
    std::string Folder() const {
        std::string folder = LogValue(Log(), "cwd");
        if (!folder.empty() && folder.back() != '\\') folder += '\\';
        return folder;
    }
};

class GameLauncherTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        mTemp = WorkPath(UniqueName("temp")) + "\\";
        ASSERT_TRUE(CreateDirectoryA(mTemp.c_str(), nullptr));
        TestTempFolder() = mTemp;
        SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", nullptr);
    }

    void TearDown() override {
        RemoveExtractFolder(mTemp);
        for (const std::string& log : mLogs) DeleteFileA(log.c_str());
        SetEnvironmentVariableA("VELM_FIXTURE_GAME_LOG", nullptr);
        SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", nullptr);
        ControlTest::TearDown();
    }

    void SetSystem(DWORD quitTimeoutMs) {
        TLauncherSystem system = GetLauncherSystem();
        system.quitTimeoutMs = quitTimeoutMs;
        SetLauncherSystem(system);
    }

    // The command line the launcher gives the game: the control's window, the
    // page's values, then this program's short path as the host.
    static std::string LaunchLine(const TRunningGame& game, const std::string& values) {
        char path[MAX_PATH + 1];
        GetModuleFileNameA(nullptr, path, sizeof path);
        char shortPath[MAX_PATH + 1];
        GetShortPathNameA(path, shortPath, sizeof shortPath);
        char hex[32];
        snprintf(hex, sizeof hex, "%llx",
                 static_cast<unsigned long long>(
                     reinterpret_cast<uintptr_t>(Implementation(game.control)->GetControlWindow())));
        return std::string("velmtwoweb.exe -wnd=") + hex + values + " -host=" + shortPath;
    }

    // A control with the page's parameters, activated; waits until the game's
    // window exists (and, with TPZ, the ready text ran).
    TRunningGame Start(const TBagValues& parameters, bool waitForWindow = true) {
        TRunningGame game;
        game.logPath = NewLogPath();
        SetEnvironmentVariableA("VELM_FIXTURE_GAME_LOG", game.logPath.c_str());
        game.control = CreateControl();
        IPersistPropertyBag* persist = Query<IPersistPropertyBag>(game.control, IID_IPersistPropertyBag);
        TFakePropertyBag* bag = new TFakePropertyBag(parameters);
        EXPECT_EQ(persist->Load(bag, nullptr), S_OK);
        bag->Release();
        persist->Release();
        game.container = Activate(game.control);
        if (waitForWindow) {
            const bool tpz = parameters.count(L"TPZ") != 0;
            TFakeContainer* container = game.container;
            EXPECT_TRUE(PumpUntil(
                [&] {
                    return LogHas(game.Log(), "window") &&
                           (!tpz || !container->GetScripts().empty());
                },
                kStartLimitMs))
                << game.Log();
        }
        return game;
    }

    // Releases the control; answers the milliseconds the release took.
    DWORD Release(TRunningGame& game) {
        const DWORD start = GetTickCount();
        EXPECT_EQ(game.control->Release(), 0u);
        const DWORD took = GetTickCount() - start;
        game.control = nullptr;
        game.container->Release();
        game.container = nullptr;
        return took;
    }

    // A game log of this test's own, removed after the test.
    std::string NewLogPath() {
        const std::string path = WorkPath(UniqueName("game") + ".log");
        mLogs.push_back(path);
        return path;
    }

    std::string mTemp;
    std::vector<std::string> mLogs;
};
}  // namespace

TEST_F(GameLauncherTest, GameRunsInAFolderOfItsOwnAndLeavesNothingBehind) {
    char before[MAX_PATH + 1];
    GetCurrentDirectoryA(sizeof before, before);
    TRunningGame game = Start({{L"TPZ", L"1"}});
    CQuorvaneVelmorControl* implementation = Implementation(game.control);
    const std::string log = game.Log();

    char hex[32];
    snprintf(hex, sizeof hex, "%llx",
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(implementation->GetControlWindow())));
    EXPECT_EQ(LogValue(log, "cmdline"), std::string("velmtwoweb.exe -wnd=") + hex + " -tpz");
    const std::string folder = game.Folder();
    const std::string expectedStart =
        mTemp + "qv_Velmora2Web.1.0.0.10-" + std::to_string(GetCurrentProcessId()) + "-";
    EXPECT_EQ(folder.compare(0, expectedStart.size(), expectedStart), 0) << folder;
    EXPECT_EQ(LogValue(log, "exe"), folder + "velmtwoweb.exe");
    for (const char* name : {"__game.cab", "EULA.txt", "readme.htm", "assets\\game.qvp",
                             "assets\\credits.txt", "assets\\settings.xml", "assets\\strings.xml"}) {
        EXPECT_TRUE(PathExists(folder + name)) << name;
    }
    // The browser's own current folder is never changed.
    char during[MAX_PATH + 1];
    GetCurrentDirectoryA(sizeof during, during);
    EXPECT_STREQ(during, before);
    EXPECT_TRUE(implementation->GetLauncherState()->gameProcessStarted);
    EXPECT_STREQ(implementation->GetStatusText(), "");

    // The page's commands reach the game; its ready text reached the page.
    IQuorvaneVelmorControl* script = Query<IQuorvaneVelmorControl>(game.control, kIidQuorvaneVelmorControl);
    EXPECT_EQ(script->GameStart(), S_OK);
    EXPECT_EQ(script->PauseOn(), S_OK);
    EXPECT_EQ(script->PauseOff(), S_OK);
    EXPECT_EQ(script->LoadGame(), S_OK);
    script->Release();
    EXPECT_TRUE(PumpUntil([&] { return LogHas(game.Log(), "command 5"); }, 5000)) << game.Log();
    const std::string commands = game.Log();
    EXPECT_LT(commands.find("command 7"), commands.find("command 4"));
    EXPECT_LT(commands.find("command 4"), commands.find("command 5"));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(game.container->GetScripts(), std::vector<std::string>{kReadyScript});

    const auto state = implementation->GetLauncherState();
    EXPECT_LT(Release(game), kQuitPathLimitMs);
    EXPECT_TRUE(state->launcherFinished);
    EXPECT_FALSE(state->TestSeamGameWasTerminated());
    EXPECT_TRUE(LogHas(game.Log(), "quit"));
    EXPECT_TRUE(LogHas(game.Log(), "exit"));
    EXPECT_FALSE(PathExists(folder));
    EXPECT_TRUE(FolderIsEmpty(mTemp));
}

TEST_F(GameLauncherTest, PropertiesReachTheCommandLineThroughTheChecks) {
    TRunningGame game = Start({{L"DownloadUrl", L"http://a.test/get"},
                               {L"Options", L"music=0"},
                               {L"AnonymousScores", L"1"},
                               {L"HideLogos", L"-wd=C:\\elsewhere"},
                               {L"GameData", L"extra"}});
    EXPECT_EQ(LogValue(game.Log(), "cmdline"),
              LaunchLine(game, " -url=http://a.test/get -options=music=0 -anon 1 extra"));
    Release(game);
}

namespace {
// The launcher's trace lines of a test (written on the launcher's thread).
CRITICAL_SECTION* TraceLock() {
    static CRITICAL_SECTION lock;
    static const bool ready = (InitializeCriticalSection(&lock), true);
    (void)ready;
    return &lock;
}
std::vector<std::string> gTraceLines;

void KeepTrace(const char* line) {
    EnterCriticalSection(TraceLock());
    gTraceLines.push_back(line);
    LeaveCriticalSection(TraceLock());
}

std::vector<std::string> TraceLines() {
    EnterCriticalSection(TraceLock());
    std::vector<std::string> lines = gTraceLines;
    LeaveCriticalSection(TraceLock());
    return lines;
}
}  // namespace

TEST_F(GameLauncherTest, HostileAndOverlongPageValuesAreLeftOffAndTheGameStarts) {
    // A quote that would end its argument and add "-tpz", switches made by
    // narrowing, and a 100 KB value the command line cannot hold: each is
    // left off with a trace line, and the game starts with the rest.
    gTraceLines.clear();
    TLauncherSystem system = GetLauncherSystem();
    system.trace = &KeepTrace;
    SetLauncherSystem(system);
    const std::wstring huge = L"music=0&player=" + std::wstring(100 * 1024, L'x');
    TRunningGame game = Start({{L"Options", L"music=0\" -tpz \"x y"},
                               {L"HideLogos", L"\u0120-vantro\u0120\u012Dokr"},
                               {L"GameData", huge.c_str()},
                               {L"AnonymousScores", L"2"}});
    EXPECT_EQ(LogValue(game.Log(), "cmdline"), LaunchLine(game, " -anon 2"));
    const std::vector<std::string> trace = TraceLines();
    const char* const expected[] = {
        "page value Options: double quotes dropped",
        "page value Options left off: a word of it is the game's switch \"-tpz\"",
        "page value HideLogos left off: a word of it is the game's switch \"-vantro\"",
        "page value GameData left off: its 102416 characters do not fit",
    };
    ASSERT_EQ(trace.size(), 4u);
    for (size_t i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(trace[i].find(expected[i]), 0u) << trace[i];
    }
    Release(game);
}

TEST_F(GameLauncherTest, TwoControlsUseTwoFolders) {
    TRunningGame first = Start({{L"TPZ", L"1"}});
    TRunningGame second = Start({{L"TPZ", L"1"}});
    const std::string a = first.Folder();
    const std::string b = second.Folder();
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(PathExists(b));
    Release(first);
    // The first game's clean-up leaves the second game's files alone.
    EXPECT_FALSE(PathExists(a));
    EXPECT_TRUE(PathExists(b + "velmtwoweb.exe"));
    Release(second);
    EXPECT_FALSE(PathExists(b));
}

TEST_F(GameLauncherTest, FileHeldBrieflyStillLetsTheFolderGo) {
    TRunningGame game = Start({{L"TPZ", L"1"}});
    const std::string folder = game.Folder();
    HANDLE file = CreateFileA((folder + "assets\\credits.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE closer = CreateThread(nullptr, 0, CloseLater, new THeldFile{file, 500}, 0, nullptr);
    ASSERT_NE(closer, nullptr);
    Release(game);
    EXPECT_EQ(WaitForSingleObject(closer, 5000), WAIT_OBJECT_0);
    CloseHandle(closer);
    EXPECT_FALSE(PathExists(folder));
}

TEST_F(GameLauncherTest, FileHeldTooLongLeavesTheFolderAndTheLauncherFinishes) {
    TRunningGame game = Start({{L"TPZ", L"1"}});
    const std::string folder = game.Folder();
    // Held past the launcher's two seconds of retries (until after the release).
    HANDLE file = CreateFileA((folder + "assets\\credits.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const auto state = Implementation(game.control)->GetLauncherState();
    const DWORD took = Release(game);
    EXPECT_TRUE(state->launcherFinished);
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 8000u);
    EXPECT_TRUE(PathExists(folder + "assets\\credits.txt"));
    CloseHandle(file);
    EXPECT_TRUE(RemoveExtractFolder(folder));
}

TEST_F(GameLauncherTest, WindowDestroyedBeforeTheStartStartsNoGame) {
    TStartGate gate = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                       CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    TLauncherSystem system = GetLauncherSystem();
    system.beforeGameStart = &WaitAtGate;
    system.context = &gate;
    SetLauncherSystem(system);
    TRunningGame game = Start({{L"TPZ", L"1"}}, false);
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(gate.reached, 0) == WAIT_OBJECT_0; },
                          kStartLimitMs));
    IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(game.control, IID_IOleInPlaceObject);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    inPlace->Release();
    SetEvent(gate.go);
    const auto state = Implementation(game.control)->GetLauncherState();
    EXPECT_TRUE(PumpUntil([&] { return state->launcherFinished.load(); }, 10000));
    EXPECT_FALSE(state->gameProcessStarted);
    EXPECT_STREQ(Implementation(game.control)->GetStatusText(), "Sorry, the game cannot run.");
    EXPECT_FALSE(PathExists(game.logPath));  // the game never ran
    EXPECT_TRUE(FolderIsEmpty(mTemp));
    Release(game);
    CloseHandle(gate.reached);
    CloseHandle(gate.go);
}

TEST_F(GameLauncherTest, ReleaseAfterCloseEndsTheGame) {
    TRunningGame game = Start({{L"TPZ", L"1"}});
    const std::string folder = game.Folder();
    IOleObject* object = Query<IOleObject>(game.control, IID_IOleObject);
    EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    object->Release();
    EXPECT_LT(Release(game), kQuitPathLimitMs);
    EXPECT_TRUE(LogHas(game.Log(), "quit"));
    EXPECT_FALSE(PathExists(folder));
}

TEST_F(GameLauncherTest, GameSendingToItsParentWhileQuittingDoesNotHangTheRelease) {
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", "send-parent");
    SetSystem(20000);
    TRunningGame game = Start({{L"TPZ", L"1"}});
    const std::string folder = game.Folder();
    EXPECT_LT(Release(game), kQuitPathLimitMs);
    EXPECT_TRUE(LogHas(game.Log(), "parent-answered 0")) << game.Log();
    EXPECT_TRUE(LogHas(game.Log(), "exit"));
    EXPECT_FALSE(PathExists(folder));
}

TEST_F(GameLauncherTest, GameIgnoringTheQuitIsEnded) {
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", "ignore-quit");
    SetSystem(1000);
    TRunningGame game = Start({{L"TPZ", L"1"}});
    const std::string folder = game.Folder();
    const DWORD took = Release(game);
    EXPECT_GE(took, 900u);
    EXPECT_LT(took, 8000u);
    EXPECT_TRUE(LogHas(game.Log(), "quit-ignored"));
    EXPECT_FALSE(LogHas(game.Log(), "exit"));
    EXPECT_FALSE(PathExists(folder));
}

// The game's process as the page sees it: through the game's window.
HANDLE OpenGameProcess(HWND control, DWORD* threadId) {
    HWND game = control != nullptr ? GetWindow(control, GW_CHILD) : nullptr;
    DWORD processId = 0;
    *threadId = game != nullptr ? GetWindowThreadProcessId(game, &processId) : 0;
    if (processId == 0) return nullptr;
    return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                       processId);
}

TEST_F(GameLauncherTest, GameThatStopsAnsweringIsReleasedInBoundedTime) {
    // A game whose window no longer answers messages (blocked without a
    // message loop, or its thread suspended) must not hold the page: every
    // way a page lets the control go ends it within the quit timeout and
    // its forced end. Bounds here only prove "not unbounded": the game would
    // answer again only after 90 s.
    const DWORD kBoundedReleaseMs = 45000;
    struct TCase {
        const char* name;
        bool suspend;     // the test suspends the game's thread (else: "hang")
        bool deactivate;  // the page deactivates before the release
    };
    const TCase cases[] = {
        {"blocked, deactivated", false, true},
        {"blocked, released only", false, false},
        {"suspended, deactivated", true, true},
        {"suspended, released only", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", c.suspend ? nullptr : "hang");
        SetSystem(1000);
        TRunningGame game = Start({{L"TPZ", L"1"}});
        const std::string folder = game.Folder();
        CQuorvaneVelmorControl* implementation = Implementation(game.control);
        const auto state = implementation->GetLauncherState();
        DWORD threadId = 0;
        HANDLE process = OpenGameProcess(implementation->GetControlWindow(), &threadId);
        ASSERT_NE(process, nullptr);
        if (c.suspend) {
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId);
            ASSERT_NE(thread, nullptr);
            EXPECT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
            CloseHandle(thread);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return LogHas(game.Log(), "hanging"); }, kStartLimitMs))
                << game.Log();
        }
        DWORD took = 0;
        const DWORD start = GetTickCount();
        if (c.deactivate) {
            IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(game.control, IID_IOleInPlaceObject);
            EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
            inPlace->Release();
            // The deactivation alone ended the game.
            EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
            took = GetTickCount() - start;
        }
        took += Release(game);
        EXPECT_LT(took, kBoundedReleaseMs);
        EXPECT_TRUE(state->launcherFinished);
        EXPECT_TRUE(state->TestSeamGameWasTerminated());
        EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
        EXPECT_FALSE(LogHas(game.Log(), "hang-over"));
        EXPECT_FALSE(PathExists(folder));
        // Nothing of a failed case outlives the test.
        TerminateProcess(process, 9);
        CloseHandle(process);
    }
}

TEST_F(GameLauncherTest, BothProcessCreationBranchesStartTheGame) {
    for (DWORD version : {0x0A280105u, 0x00000006u, 0x1DB10106u}) {
        SCOPED_TRACE(version);
        gVersion = version;
        TLauncherSystem system = GetLauncherSystem();
        system.getVersion = &TestGetVersion;
        SetLauncherSystem(system);
        TRunningGame game = Start({{L"TPZ", L"1"}});
        EXPECT_TRUE(LogHas(game.Log(), "window"));
        Release(game);
    }
}

TEST_F(GameLauncherTest, GameEndingAtOnceIsSeenEnded) {
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", "exit-at-once");
    TRunningGame game = Start({{L"TPZ", L"1"}}, false);
    const auto state = Implementation(game.control)->GetLauncherState();
    EXPECT_TRUE(PumpUntil([&] { return state->launcherFinished.load(); }, kStartLimitMs));
    EXPECT_TRUE(state->gameProcessStarted);
    EXPECT_TRUE(LogHas(game.Log(), "exit"));
    EXPECT_TRUE(FolderIsEmpty(mTemp));
    EXPECT_STREQ(Implementation(game.control)->GetStatusText(), "");
    Release(game);
}

TEST_F(GameLauncherTest, ReleaseBeforeTheGameStartsStartsNoneAndReturnsAtOnce) {
    // The page drops the control (no deactivation, no Close) while the
    // launcher is still on its way to the start.
    SetSystem(3000);
    TStartGate gate = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                       CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    TLauncherSystem system = GetLauncherSystem();
    system.beforeGameStart = &WaitAtGate;
    system.context = &gate;
    SetLauncherSystem(system);
    TRunningGame game = Start({{L"TPZ", L"1"}}, false);
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(gate.reached, 0) == WAIT_OBJECT_0; },
                          kStartLimitMs));
    CQuorvaneVelmorControl* implementation = Implementation(game.control);
    const auto state = implementation->GetLauncherState();
    HANDLE watch = WatchWindowGone(implementation->GetControlWindow(), gate.go);
    ASSERT_NE(watch, nullptr);
    EXPECT_LT(Release(game), kReleaseOrderLimitMs);
    EXPECT_TRUE(state->launcherFinished);
    EXPECT_FALSE(state->gameProcessStarted);
    EXPECT_FALSE(PathExists(game.logPath));  // the game never ran
    EXPECT_TRUE(FolderIsEmpty(mTemp));
    WaitForSingleObject(watch, kGoneWatchMs);
    CloseHandle(watch);
    CloseHandle(gate.reached);
    CloseHandle(gate.go);
}

TEST_F(GameLauncherTest, ReleaseBeforeTheGameHasAWindowLetsItEndByItself) {
    // The game runs but has no window yet when the page drops the control: it
    // finds its parent window gone and ends; nothing waits for a forced end.
    SetSystem(3000);
    const std::string gateName = UniqueName("velm-fixture-gate");
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, gateName.c_str());
    ASSERT_NE(gate, nullptr);
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_MODE", "late-window");
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_GATE", gateName.c_str());
    TRunningGame game = Start({{L"TPZ", L"1"}}, false);
    ASSERT_TRUE(PumpUntil([&] { return LogHas(game.Log(), "waiting-for-gate"); }, kStartLimitMs))
        << game.Log();
    const std::string folder = game.Folder();
    CQuorvaneVelmorControl* implementation = Implementation(game.control);
    const auto state = implementation->GetLauncherState();
    HANDLE watch = WatchWindowGone(implementation->GetControlWindow(), gate);
    ASSERT_NE(watch, nullptr);
    EXPECT_LT(Release(game), kReleaseOrderLimitMs);
    EXPECT_TRUE(state->launcherFinished);
    EXPECT_FALSE(state->TestSeamGameWasTerminated());
    EXPECT_TRUE(LogHas(game.Log(), "parent-gone")) << game.Log();
    EXPECT_TRUE(LogHas(game.Log(), "exit"));
    EXPECT_FALSE(PathExists(folder));
    WaitForSingleObject(watch, kGoneWatchMs);
    CloseHandle(watch);
    CloseHandle(gate);
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_GATE", nullptr);
}

TEST_F(GameLauncherTest, GameEndedAsItsProcessIsCreatedNeverRuns) {
    // The forced end reaches a game whose process exists but is not yet
    // recorded: it is ended before it runs a single step.
    IUnknown* control = CreateControl();
    std::shared_ptr<TLauncherState> state = Implementation(control)->GetLauncherState();
    TLauncherSystem system = GetLauncherSystem();
    system.afterGameCreated = &TerminateAtCreation;
    system.context = state.get();
    SetLauncherSystem(system);
    TRunningGame game;
    game.logPath = NewLogPath();
    SetEnvironmentVariableA("VELM_FIXTURE_GAME_LOG", game.logPath.c_str());
    game.control = control;
    game.container = Activate(control);
    EXPECT_TRUE(PumpUntil([&] { return state->launcherFinished.load(); }, kStartLimitMs));
    EXPECT_TRUE(state->TestSeamGameWasTerminated());
    EXPECT_FALSE(PathExists(game.logPath));  // not one step of the game ran
    // No game ran: the page says so.
    EXPECT_FALSE(state->gameProcessStarted);
    EXPECT_STREQ(Implementation(control)->GetStatusText(), "Sorry, the game cannot run.");
    EXPECT_TRUE(FolderIsEmpty(mTemp));
    Release(game);
}

TEST_F(GameLauncherTest, StaleFoldersOfEndedProcessesGoAtTheNextLaunch) {
    const std::string stale = EndedProcessFolder(mTemp);
    ASSERT_TRUE(PathExists(stale + "assets\\velmora.qvp")) << stale;
    const std::string own = mTemp + ExtractFolderName(GetCurrentProcessId(), 999999) + "\\";
    const std::string foreign = mTemp + "qv_Velmora2Web.1.0.0.10-notanumber\\";
    for (const std::string& folder : {own, foreign}) {
        CreateDirectoryPath((folder + "assets\\").c_str());
        HANDLE file = CreateFileA((folder + "assets\\velmora.qvp").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << folder;
        CloseHandle(file);
    }
    TRunningGame game = Start({{L"TPZ", L"1"}});
    EXPECT_FALSE(PathExists(stale));
    EXPECT_TRUE(PathExists(own + "assets\\velmora.qvp"));      // this process still runs
    EXPECT_TRUE(PathExists(foreign + "assets\\velmora.qvp"));  // not a name of ours
    Release(game);
    EXPECT_TRUE(RemoveExtractFolder(own));
    EXPECT_TRUE(RemoveExtractFolder(foreign));
}

namespace {
// Makes the folder (holding a file) and dates its creation an hour before
// this process began, as a folder left by an earlier process that had this
// process's number; false when the platform keeps the date.
bool MakeFolderOlderThanThisProcess(const std::string& folder) {
    CreateDirectoryPath((folder + "assets\\").c_str());
    HANDLE file = CreateFileA((folder + "assets\\velmora.qvp").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return false;
    ULARGE_INTEGER earlier;
    earlier.LowPart = created.dwLowDateTime;
    earlier.HighPart = created.dwHighDateTime;
    earlier.QuadPart -= 36000000000ull;  // one hour in 100 ns units
    FILETIME stamp = {earlier.LowPart, earlier.HighPart};
    std::string path = folder.substr(0, folder.size() - 1);
    HANDLE handle = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const BOOL set = SetFileTime(handle, &stamp, &stamp, &stamp);
    CloseHandle(handle);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (!set || search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return CompareFileTime(&found.ftCreationTime, &created) < 0;
}
}  // namespace

TEST_F(GameLauncherTest, FolderOfAnEarlierProcessWithOurNumberGoesAtTheNextLaunch) {
    // A killed page's folder carries the number the next page gets again.
    const std::string earlier = mTemp + ExtractFolderName(GetCurrentProcessId(), 777777) + "\\";
    ASSERT_TRUE(MakeFolderOlderThanThisProcess(earlier)) << earlier;
    TRunningGame game = Start({{L"TPZ", L"1"}});
    EXPECT_FALSE(PathExists(earlier));
    // The running game's folder, made by this process, stays.
    EXPECT_TRUE(PathExists(game.Folder() + "velmtwoweb.exe"));
    Release(game);
}

TEST_F(GameLauncherTest, BrowserPathWithoutAShortFormGoesQuoted) {
    TLauncherSystem system = GetLauncherSystem();
    system.getModuleFileName = &BrowserWithBlanks;
    system.getShortPathName = &NoShortPath;
    SetLauncherSystem(system);
    TRunningGame game = Start({{L"Options", L"music=0"}});
    char hex[32];
    snprintf(hex, sizeof hex, "%llx",
             static_cast<unsigned long long>(
                 reinterpret_cast<uintptr_t>(Implementation(game.control)->GetControlWindow())));
    EXPECT_EQ(LogValue(game.Log(), "cmdline"), std::string("velmtwoweb.exe -wnd=") + hex +
                                                   " -options=music=0 -host=\"" + kBrowserWithBlanks +
                                                   "\"");
    Release(game);
}
