// The game program's test build as a whole process under the system (Wine and
// a virtual display in CI), started in a scratch folder beside a copy of the
// demo asset folder:
//  - the demo's main menu: the screenshot TestShot takes of its first frame
//    shows the background, the buttons and the title's glyphs where the
//    layout puts them; a WM_CLOSE ends the program with exit code 0 and the
//    preferences written;
//  - a test main script (a loose assets\ui\mainloop.lua, which replaces the
//    package's) records the start-up globals with kesWriteToFile; the
//    WM_CLOSE then reaches its QuitGame, which marks the file and quits;
//  - the demo's main menu left alone presents no frame of its own (the
//    program's own count of presented frames, read back through the test
//    script, against the repaint requests the system sent it meanwhile).
// The runs use the one user folder of the program, so they hold a lock.
#include "tests/game/process/GameProcess.h"
#include "tests/game/process/MainMenuPicture.h"
#include "tests/game/process/UserFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

using namespace gameprocess;

namespace {

// Generous bounds: a program under an emulated system can take many seconds
// to start. They only keep a broken run from hanging.
const DWORD kStartTimeout = 180000;
const DWORD kExitTimeout = 60000;

class GameProcessTest : public UserFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UserFolderTest::SetUp());
        mStarted = Now();
    }

    // Sends the close request to the program's window (once it has one) and
    // waits for its exit code.
    DWORD CloseAndWait(GameProcess& game) {
        HWND window = nullptr;
        for (DWORD start = GetTickCount(); !window && GetTickCount() - start < kStartTimeout; Sleep(50)) {
            window = game.MainWindow();
        }
        EXPECT_NE(nullptr, window) << "the program shows no window";
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        return game.Wait(kExitTimeout);
    }

    uint64_t mStarted = 0;
};

TEST_F(GameProcessTest, MainMenuShowsItsPicturesAndCloseQuitsCleanly) {
    ScratchGame scratch(".", "menu", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    const std::string shot = UserFile("mainmenu.bmp");
    DeleteFileA(shot.c_str());

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder()));
    ASSERT_TRUE(WaitForFile(shot, game, kStartTimeout)) << "no main-menu screenshot; see " << UserFile("logfile.txt");

    Picture picture;
    ASSERT_NO_FATAL_FAILURE(Shot("mainmenu.bmp", &picture));

    // Background: the corners and the strip between the buttons, where the
    // layout puts nothing else.
    const int points[][2] = {{4, 350}, {470, 6}, {6, 6}, {120, 230}, {360, 300}, {30, 200}};
    for (const auto& p : points) {
        EXPECT_TRUE(Near(MenuBackgroundAt(p[0], p[1]), picture.At(p[0], p[1]), kTolerance))
            << "background at " << p[0] << "," << p[1] << ": " << std::hex << picture.At(p[0], p[1]);
    }
    // Buttons: their fill just inside the left edge (the pointer may rest on
    // one of them, which shows the hover picture).
    for (int top : kMenuButtonTops) {
        const uint32_t seen = picture.At(kMenuButtonLeft + 10, top + 6);
        EXPECT_TRUE(Near(kMenuButtonFill, seen, kTolerance) || Near(kMenuButtonFillOver, seen, kTolerance))
            << "button at y " << top << ": " << std::hex << seen;
        // Just outside the button: background again.
        EXPECT_TRUE(Near(MenuBackgroundAt(kMenuButtonLeft - 4, top + 6), picture.At(kMenuButtonLeft - 4, top + 6), kTolerance));
    }
    // Title: its glyphs in the title colour, inside the title's box only.
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!Near(kMenuTitleColour, picture.At(x, y), 24)) continue;
            const bool inBox = x >= kMenuTitleBox.left && x < kMenuTitleBox.right && y >= kMenuTitleBox.top && y < kMenuTitleBox.bottom;
            (inBox ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 400) << "title glyph pixels";
    EXPECT_LT(outside, 5);

    // The close box: the program asks the scripts (QuitGame) and ends.
    EXPECT_EQ(0u, CloseAndWait(game));
    EXPECT_GE(WriteTime(UserFile("prefs.dat")), mStarted) << "prefs.dat not written at exit";
}

// The test main script: records the start-up globals, then waits for
// messages until its QuitGame, which the program runs for the close request,
// ends the game.
const char kGlobalsScript[] =
    "function QuitGame()\n"
    "  kesWriteToFile('quit.txt', 'QuitGame')\n"
    "  PostMessage(CreateNamedMessage(kQuitNow, 'Quit'))\n"
    "end\n"
    "return function()\n"
    "  local text = 'gScreenWidth=' .. tostring(gScreenWidth) .. '\\n'\n"
    "    .. 'gScreenHeight=' .. tostring(gScreenHeight) .. '\\n'\n"
    "    .. 'gVersionString=' .. tostring(gVersionString) .. '\\n'\n"
    "    .. 'gRealWidth=' .. tostring(gRealWidth) .. '\\n'\n"
    "    .. 'gRealHeight=' .. tostring(gRealHeight) .. '\\n'\n"
    "    .. 'gRealXOffset=' .. tostring(gRealXOffset) .. '\\n'\n"
    "    .. 'gRealYOffset=' .. tostring(gRealYOffset) .. '\\n'\n"
    "    .. 'gTPZFlag=' .. tostring(gTPZFlag) .. '\\n'\n"
    "    .. 'gDownloadURL=' .. tostring(gDownloadURL) .. '\\n'\n"
    "  kesWriteToFile('globals.txt', text)\n"
    "  while true do WaitForMessage() end\n"
    "end\n";

TEST_F(GameProcessTest, TestScriptRecordsTheStartUpGlobalsAndQuitsThroughQuitGame) {
    ScratchGame scratch(".", "globals", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kGlobalsScript));
    const std::string globals = UserFile("globals.txt");
    const std::string quit = UserFile("quit.txt");
    DeleteFileA(globals.c_str());
    DeleteFileA(quit.c_str());

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder(), "url=http://example.com/full"));
    ASSERT_TRUE(WaitForFile(globals, game, kStartTimeout)) << "see " << UserFile("logfile.txt");

    std::map<std::string, std::string> values;
    std::istringstream lines(ReadText(globals));
    for (std::string line; std::getline(lines, line);) {
        // kesWriteToFile writes a text file: lines end in CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    EXPECT_EQ("480", values["gScreenWidth"]);
    EXPECT_EQ("360", values["gScreenHeight"]);
    EXPECT_EQ("480", values["gRealWidth"]);
    EXPECT_EQ("360", values["gRealHeight"]);
    EXPECT_EQ("0", values["gRealXOffset"]);
    EXPECT_EQ("0", values["gRealYOffset"]);
    EXPECT_EQ(0u, values["gVersionString"].rfind("version ", 0)) << values["gVersionString"];
    EXPECT_GT(values["gVersionString"].size(), 8u);
    EXPECT_EQ("nil", values["gTPZFlag"]);
    EXPECT_EQ("http://example.com/full", values["gDownloadURL"]);
    EXPECT_FALSE(Exists(quit));

    EXPECT_EQ(0u, CloseAndWait(game));
    EXPECT_EQ("QuitGame", ReadText(quit));
    EXPECT_GE(WriteTime(UserFile("prefs.dat")), mStarted);
}

// The demo's main menu, left alone in the foreground (where its timers and
// the game's redraw task run): the frames presented (the program's own
// count) once the menu is on the screen (its first frame presented and its
// shot written), after two still seconds, and once a redraw asked for has
// been presented; the repaint requests of the system (WM_PAINT, which a
// busy machine may deliver late) during the still seconds; then the game
// quits. The test writes go.txt once the window is in front.
const char kStillMenuScript[] =
    "local function WaitUntil(done)\n"
    "  local finish = GetTimer() + 120000\n"
    "  while not done() and GetTimer() < finish do Pause(50) end\n"
    "end\n"
    "return function()\n"
    "  SetMusicState('mainmenu')\n"
    "  PushModal('ui/mainmenu.lua')\n"
    "  ReadFile('ui/mainmenu.lua')\n"
    "  DoFitToChildren()\n"
    "  while kesReadFromFile('go.txt') == '' do WaitForMessage(50) end\n"
    "  WaitUntil(function() return TestFrameCount() > 0 and TestShotsPending() == 0 end)\n"
    "  local settled, paints = TestFrameCount(), TestRepaintCount()\n"
    "  Pause(2000)\n"
    "  local still = TestFrameCount()\n"
    "  paints = TestRepaintCount() - paints\n"
    "  UpdateWindow()\n"
    "  WaitUntil(function() return TestFrameCount() > still end)\n"
    "  kesWriteToFile('still.txt', 'settled=' .. settled .. '\\nstill=' .. still .. '\\npaints=' .. paints\n"
    "    .. '\\nredrawn=' .. TestFrameCount() .. '\\n')\n"
    "  PostMessage(CreateNamedMessage(kQuitNow, 'Quit'))\n"
    "end\n";

TEST_F(GameProcessTest, AStillMainMenuPresentsNoFrame) {
    ScratchGame scratch(".", "still", WindowsPath(VELM_GAME_TEST_PROGRAM), WindowsPath(VELM_DEMO_ASSET_DIR));
    ASSERT_TRUE(scratch.IsReady());
    ASSERT_TRUE(scratch.AddAsset("ui/mainloop.lua", kStillMenuScript));
    const std::string record = UserFile("still.txt");
    const std::string go = UserFile("go.txt");
    DeleteFileA(record.c_str());
    DeleteFileA(go.c_str());
    // The pointer rests off the window.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    GameProcess game;
    ASSERT_TRUE(game.Start(scratch.Program(), scratch.Folder()));
    HWND window = nullptr;
    for (DWORD start = GetTickCount(); !window && GetTickCount() - start < kStartTimeout; Sleep(50)) {
        window = game.MainWindow();
    }
    ASSERT_NE(nullptr, window) << "the program shows no window";
    SetForegroundWindow(window);
    for (DWORD start = GetTickCount(); GetForegroundWindow() != window && GetTickCount() - start < 10000;) Sleep(50);
    ASSERT_EQ(window, GetForegroundWindow()) << "the game's window did not come to the front";
    // As when the player switches away and back: whatever the game made of
    // its start-up activation, it now runs as the front window.
    PostMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
    PostMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    ASSERT_TRUE(WriteText(go, "go"));
    ASSERT_TRUE(WaitForFile(record, game, kStartTimeout)) << "see " << UserFile("logfile.txt");
    DeleteFileA(go.c_str());
    EXPECT_EQ(0u, game.Wait(kExitTimeout));

    std::map<std::string, std::string> frames = ReadRecord(record);
    const long settled = std::atol(frames["settled"].c_str());
    const long still = std::atol(frames["still"].c_str());
    EXPECT_GT(settled, 0) << "no frame presented: " << ReadText(record);
    // The menu itself presents none. A repaint request may bring two: the
    // pump makes a repaint event of the message and another of the repaint
    // flag the window procedure sets for it, and each presents a frame when
    // the two are handled more than a frame period apart (a busy machine).
    ASSERT_FALSE(frames["paints"].empty()) << ReadText(record);
    EXPECT_LE(still - settled, 2 * std::atol(frames["paints"].c_str()))
        << "the still menu presented frames of its own: " << ReadText(record);
    // The count is live: a redraw asked for is presented.
    EXPECT_GT(std::atol(frames["redrawn"].c_str()), still);
}

}  // namespace
