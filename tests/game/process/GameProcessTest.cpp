// The game program's test build as a whole process under the system (Wine and
// a virtual display in CI), started in a scratch folder beside a copy of the
// demo asset folder:
//  - the demo's main menu: the screenshot TestShot takes of its first frame
//    shows the background, the buttons and the title's glyphs where the
//    layout puts them; a WM_CLOSE ends the program with exit code 0 and the
//    preferences written;
//  - a test main script (a loose assets\ui\mainloop.lua, which replaces the
//    package's) records the start-up globals with kesWriteToFile; the
//    WM_CLOSE then reaches its QuitGame, which marks the file and quits.
// Both runs use the one user folder of the program, so they hold a lock.
#include "tests/game/process/GameProcess.h"
#include "tests/game/process/UserFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using namespace gameprocess;

namespace {

// Generous bounds: a program under an emulated system can take many seconds
// to start. They only keep a broken run from hanging.
const DWORD kStartTimeout = 180000;
const DWORD kExitTimeout = 60000;

// The demo's layout and pictures (game/assets/ui/mainmenu.lua,
// tools/make_demo_images.py).
const uint32_t kButtonFill = 0xC83C5A;      // 200, 60, 90
const uint32_t kButtonFillOver = 0xE8607C;  // the hover picture
const uint32_t kTitleColour = 0xFFD700;     // 255, 215, 0
const RECT kTitleBox = {20, 24, 460, 104};
// Buttons: 160 x 40, centred, rows from y 180 every 60 pixels.
const int kButtonLeft = (kScreenWidth - 160) / 2;
const int kButtonTops[] = {180, 240};

// The background picture's pixel (vertical gradient, darker diagonal stripes).
uint32_t BackgroundAt(int x, int y) {
    const int top[3] = {92, 48, 30};
    const int bottom[3] = {44, 22, 14};
    const double t = y / double(kScreenHeight - 1);
    uint32_t colour = 0;
    for (int i = 0; i < 3; ++i) {
        double c = top[i] + (bottom[i] - top[i]) * t;
        if ((x + y) % 24 < 6) c = std::floor(c + 0.5) * 0.8;
        colour = colour << 8 | uint32_t(std::floor(c + 0.5));
    }
    return colour;
}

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
    ASSERT_TRUE(ReadBmp(shot, &picture));
    ASSERT_EQ(kScreenWidth, picture.width);
    ASSERT_EQ(kScreenHeight, picture.height);

    // Background: the corners and the strip between the buttons, where the
    // layout puts nothing else.
    const int points[][2] = {{4, 350}, {470, 6}, {6, 6}, {120, 230}, {360, 300}, {30, 200}};
    for (const auto& p : points) {
        EXPECT_TRUE(Near(BackgroundAt(p[0], p[1]), picture.At(p[0], p[1]), kTolerance))
            << "background at " << p[0] << "," << p[1] << ": " << std::hex << picture.At(p[0], p[1]);
    }
    // Buttons: their fill just inside the left edge (the pointer may rest on
    // one of them, which shows the hover picture).
    for (int top : kButtonTops) {
        const uint32_t seen = picture.At(kButtonLeft + 10, top + 6);
        EXPECT_TRUE(Near(kButtonFill, seen, kTolerance) || Near(kButtonFillOver, seen, kTolerance))
            << "button at y " << top << ": " << std::hex << seen;
        // Just outside the button: background again.
        EXPECT_TRUE(Near(BackgroundAt(kButtonLeft - 4, top + 6), picture.At(kButtonLeft - 4, top + 6), kTolerance));
    }
    // Title: its glyphs in the title colour, inside the title's box only.
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!Near(kTitleColour, picture.At(x, y), 24)) continue;
            const bool inBox = x >= kTitleBox.left && x < kTitleBox.right && y >= kTitleBox.top && y < kTitleBox.bottom;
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

}  // namespace
