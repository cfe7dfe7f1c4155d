// The host bridge in the whole program: the game's test build runs embedded
// in a window of this test (as the browser control runs it, "-tpz
// -wnd=<window>"), with a test main script that writes "started.txt" when it
// starts and "resumed.txt" once its first 50 ms wait has ended:
//  - the game posts SessionReady in four 8-byte pieces to the host window and
//    then stands paused: no task runs, so the wait does not end;
//  - the page's start command (code 7) resumes it;
//  - destroying the host window ends the game.
// Without a host window "-tpz" alone runs unpaused.
#include "tests/game/process/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace gameprocess;

namespace {

const DWORD kStartTimeout = 180000;
const DWORD kExitTimeout = 60000;
// How long the test watches a paused game for a task that should not run.
const DWORD kPausedWatch = 1500;
const UINT kHostCommandMessage = WM_USER;
const WPARAM kGameStartCommand = 7;
// A page command code the bridge does not know: it changes nothing, and the
// test build reports it with the pause it met ("hostreport.txt").
const WPARAM kUnknownCommand = 0;

const char kBridgeScript[] =
    "function QuitGame() PostMessage(CreateNamedMessage(kQuitNow, 'Quit')) end\n"
    "return function()\n"
    "  kesWriteToFile('started.txt', 'started')\n"
    "  WaitForMessage(50, true)\n"
    "  kesWriteToFile('resumed.txt', 'resumed')\n"
    "  while true do WaitForMessage() end\n"
    "end\n";

// The (wParam, lParam) pairs of the WM_USER messages the host window got.
std::vector<std::pair<uint32_t, uint32_t>>& Pieces() {
    static std::vector<std::pair<uint32_t, uint32_t>> pieces;
    return pieces;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kHostCommandMessage) {
        Pieces().push_back({static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The text the pieces carry: 4 bytes of wParam then 4 of lParam, each
// little-endian, up to the first NUL.
std::string Decode(const std::vector<std::pair<uint32_t, uint32_t>>& pieces) {
    std::string text;
    for (const auto& piece : pieces) {
        for (uint32_t word : {piece.first, piece.second}) {
            for (int i = 0; i < 4; ++i) {
                char c = static_cast<char>((word >> (8 * i)) & 0xFF);
                if (c == '\0') return text;
                text += c;
            }
        }
    }
    return text;
}

void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// Pumps until the file exists or the time is up.
bool PumpUntilExists(const std::string& path, const GameProcess& game, DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        if (Exists(path)) return true;
        if (!game.IsRunning()) return false;
        Pump(20);
    }
    return false;
}

class HostWindow {
public:
    HostWindow() {
        WNDCLASSA type = {};
        type.lpfnWndProc = &HostProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = mClassName.c_str();
        RegisterClassA(&type);
        mWindow = CreateWindowA(mClassName.c_str(), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 420,
                                nullptr, nullptr, type.hInstance, nullptr);
    }
    ~HostWindow() {
        Destroy();
        UnregisterClassA(mClassName.c_str(), GetModuleHandleA(nullptr));
    }
    HWND Get() const { return mWindow; }
    void Destroy() {
        if (mWindow) DestroyWindow(mWindow);
        mWindow = nullptr;
    }

private:
    std::string mClassName = "VelmBridgeHost-" + std::to_string(GetCurrentProcessId());
    HWND mWindow = nullptr;
};

TEST(HostBridgeProcessTest, EmbeddedTpzGameSendsReadyPausesUntilStartAndEndsWithItsHost) {
    ScratchGame scratch(".", "bridge", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kBridgeScript));
    HostWindow host;
    ASSERT_NE(nullptr, host.Get());
    Pieces().clear();

    char arguments[64];
    std::snprintf(arguments, sizeof arguments, "-tpz -wnd=%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(host.Get())));
    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder(), arguments));
    // Embedded, the program's user folder is its own folder.
    const std::string started = scratch.Folder() + "\\started.txt";
    const std::string resumed = scratch.Folder() + "\\resumed.txt";

    DWORD start = GetTickCount();
    while (Pieces().size() < 4 && game.IsRunning() && GetTickCount() - start < kStartTimeout) Pump(20);
    ASSERT_EQ(4u, Pieces().size());
    EXPECT_EQ(0x73736553u, Pieces()[0].first);
    EXPECT_EQ(0x526E6F69u, Pieces()[0].second);
    EXPECT_EQ("SessionReady(\"<data></data>\")", Decode(Pieces()));

    // Paused: the script has started and its wait never ends. After the
    // watch the game still answers its window, and answers it paused (its
    // clock stands still while it is), so the watch saw a live paused game.
    ASSERT_TRUE(PumpUntilExists(started, game, kStartTimeout));
    Pump(kPausedWatch);
    HWND gameWindow = GetWindow(host.Get(), GW_CHILD);
    ASSERT_NE(nullptr, gameWindow);
    DWORD_PTR answer = 0;
    ASSERT_NE(0, SendMessageTimeoutA(gameWindow, kHostCommandMessage, kUnknownCommand, 0, SMTO_NORMAL,
                                     kStartTimeout, &answer))
        << "the paused game does not answer its window";
    const std::string report = ReadText(scratch.Folder() + "\\hostreport.txt");
    EXPECT_NE(std::string::npos, report.find("command 0 paused 1\n")) << report;
    EXPECT_FALSE(Exists(resumed));
    ASSERT_TRUE(game.IsRunning());
    PostMessageA(gameWindow, kHostCommandMessage, kGameStartCommand, 0);
    EXPECT_TRUE(PumpUntilExists(resumed, game, kStartTimeout));
    EXPECT_TRUE(Exists(started));
    EXPECT_EQ(4u, Pieces().size()) << "the ready text is sent once";

    host.Destroy();
    start = GetTickCount();
    while (game.IsRunning() && GetTickCount() - start < kExitTimeout) Pump(20);
    EXPECT_FALSE(game.IsRunning()) << "the game outlived its host window";
}

TEST(HostBridgeProcessTest, TpzWithoutHostWindowRunsUnpaused) {
    ScratchGame scratch(".", "bridge-alone", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kBridgeScript));
    const std::string resumed = UserFolder() + "\\resumed.txt";
    DeleteFileA(resumed.c_str());

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder(), "-tpz"));
    EXPECT_TRUE(WaitForFile(resumed, game, kStartTimeout));

    HWND window = nullptr;
    for (DWORD t = GetTickCount(); !window && GetTickCount() - t < kStartTimeout; Sleep(50)) window = game.MainWindow();
    ASSERT_NE(nullptr, window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, game.Wait(kExitTimeout));
}

}  // namespace
