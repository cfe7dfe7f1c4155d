// The application object and the framework facade in the test process:
// version block, folders and "-wd=", the application clock, the clipboard,
// the display mode, the cursor, web addresses and the settings hook.
#include "tests/framework/app/win32/AppTestSupport.h"

#include <algorithm>

#include <mmsystem.h>

#include "framework/core/files/FileSystem.h"
#include "framework/core/ProgramObjects.h"
#include "framework/core/TRandom15.h"
#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TWindowManager.h"
#include "framework/core/TTask.h"
#include "framework/core/TTaskList.h"
#include "tests/framework/core/FakeAppClock.h"

using apptest::AppFixture;
using apptest::TestHostWindow;

namespace {
class TWin32AppTest : public AppFixture {};

class NoopTask : public TTask {
public:
    bool Run() override { return true; }
};

// A pointer as the doubles' journal prints it.
std::string PointerText(const void* p) {
    char text[32];
    snprintf(text, sizeof(text), "%p", p);
    return text;
}

// Waits (pumping this thread) until path exists; false after about a minute.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1200; ++i) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            Sleep(200);  // let the writer close it
            return true;
        }
        apptest::PumpThreadMessages();
        Sleep(50);
    }
    return false;
}
}  // namespace

TEST_F(TWin32AppTest, WithoutVersionBlockTheGameHasTheDefaultName) {
    StartApp("game.exe");
    // This test program carries no version block.
    EXPECT_STREQ("Tessary Application", app->GetGameName().CStr());
    EXPECT_STREQ("", app->GetVersionText().CStr());
    EXPECT_STREQ("Tessary Application", GetSetting("gamename", "x").CStr());
    EXPECT_STREQ("", GetSetting("buildtag", "x").CStr());
    EXPECT_STREQ("Tessary Application", framework->GetGameName().CStr());
}

TEST_F(TWin32AppTest, ProgramFolderBecomesTheCurrentFolder) {
    StartApp("game.exe");
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, sizeof(module));
    std::string folder(module);
    folder = folder.substr(0, folder.rfind('\\') + 1);
    EXPECT_EQ(folder, app->GetProgramFolder());
    EXPECT_EQ(std::string(module), app->GetModulePath());
    EXPECT_EQ(folder, apptest::CurrentFolder() + "\\");
    // The folder that was current at start, in short form.
    char shortStart[MAX_PATH];
    GetShortPathNameA(mSavedFolder.c_str(), shortStart, sizeof(shortStart));
    EXPECT_STREQ(shortStart, app->GetStartupFolder());
    // The window class is named after the program's short path.
    char shortModule[MAX_PATH];
    GetShortPathNameA(module, shortModule, sizeof(shortModule));
    std::string instance;
    for (const char* p = shortModule; *p; ++p) {
        if (*p != '\\' && *p != ':') instance += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    }
    EXPECT_EQ(instance + "_WNDCLASS", GetWindowClassName().CStr());
}

TEST_F(TWin32AppTest, FoldersOfAProgramOutsideTheBrowser) {
    StartApp("game.exe");
    EXPECT_EQ(AppDataFolder(CSIDL_APPDATA), app->GetUserFolder());
    EXPECT_EQ(AppDataFolder(CSIDL_COMMON_APPDATA), app->GetCommonFolder());
    EXPECT_TRUE(apptest::FolderExists(app->GetUserFolder()));
    EXPECT_TRUE(apptest::FolderExists(app->GetCommonFolder()));
    EXPECT_EQ(apptest::ShellFolder(CSIDL_DESKTOPDIRECTORY), app->GetDesktopFolder());
    // The file system got the same folders.
    EXPECT_STREQ(app->GetUserFolder(), GetUserFolder().CStr());
    EXPECT_STREQ(app->GetCommonFolder(), GetCommonFolder().CStr());
}

TEST_F(TWin32AppTest, FoldersOfAnEmbeddedProgramAreItsOwnFolder) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    std::string folder = app->GetProgramFolder();  // ends in a backslash
    EXPECT_EQ(folder.substr(0, folder.size() - 1), app->GetUserFolder());
    EXPECT_EQ(folder.substr(0, folder.size() - 1), app->GetCommonFolder());
    EXPECT_EQ(folder, app->GetDesktopFolder());
}

TEST_F(TWin32AppTest, ParentHostModeKeepsTheApplicationDataFolders) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -pq=1 -wnd=" + host.HexHandle(), options);
    EXPECT_EQ(AppDataFolder(CSIDL_APPDATA), app->GetUserFolder());
}

TEST_F(TWin32AppTest, WorkingFolderSwitch) {
    std::string spaced = ScratchFolder("h8 wd with spaces");
    std::string plain = ScratchFolder("h8wd");
    struct Case {
        std::string commandLine;
        bool embedded;
        std::string expected;  // empty: the program folder stays current
    } cases[] = {
        {"game.exe -wd=\"" + spaced + "\" -tpz", false, spaced},
        {"game.exe -wd=" + plain + " -tpz", false, plain},
        {"game.exe -wd=" + spaced, false, ""},               // cut at the space: no such folder
        {"game.exe -wd=" + std::string(300, 'x'), false, ""},  // longer than a path: ignored
        {"game.exe -wd=" + plain, true, ""},                 // a page must not move the assets
    };
    for (const Case& c : cases) {
        TestHostWindow host;
        Options options;
        if (c.embedded) options.host = host.Handle();
        StartApp(c.commandLine, options);
        std::string expected = c.expected.empty() ? std::string(app->GetProgramFolder()) : c.expected + "\\";
        EXPECT_EQ(expected, apptest::CurrentFolder() + "\\") << c.commandLine;
        StopApp();
        SetCurrentDirectoryA(mSavedFolder.c_str());
    }
}

TEST_F(TWin32AppTest, ApplicationClockLessTheHostPauses) {
    StartApp("game.exe");
    DWORD a1 = timeGetTime();
    uint32_t t1 = app->GetTime();
    DWORD b1 = timeGetTime();
    FakeHostBridge().pausedTime = 500;
    DWORD a2 = timeGetTime();
    uint32_t t2 = app->GetTime();
    DWORD b2 = timeGetTime();
    // t = timeGetTime() - start - paused, with timeGetTime() read between a
    // and b: so (t2 + 500) - t1 lies within [a2 - b1, b2 - a1].
    uint32_t span = (t2 + 500u) - t1;
    EXPECT_GE(span, static_cast<uint32_t>(a2 - b1));
    EXPECT_LE(span, static_cast<uint32_t>(b2 - a1));
    // The facade and every task read the application clock the object set.
    FakeHostBridge().pausedTime = 0;
    uint32_t viaFacade = framework->GetTime();
    uint32_t direct = app->GetTime();
    EXPECT_LE(static_cast<uint32_t>(direct - viaFacade), static_cast<uint32_t>(timeGetTime() - a1));
    // A test clock replaces it.
    FakeAppClock fake(777);
    EXPECT_EQ(777u, framework->GetTime());
}

TEST_F(TWin32AppTest, ClipboardRoundTrip) {
    StartApp("game.exe");
    std::string text = "Velmora clipboard " + apptest::UniqueName("t") + "\twith tab";
    EXPECT_TRUE(framework->SetClipboardText(text.c_str()));
    EXPECT_EQ(text, framework->GetClipboardText().CStr());
    EXPECT_TRUE(framework->SetClipboardText(""));
    EXPECT_STREQ("", framework->GetClipboardText().CStr());
    // No text on the clipboard: empty.
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_STREQ("", framework->GetClipboardText().CStr());
}

TEST_F(TWin32AppTest, DisplayModeMakesTheScreenAndDrawerOnce) {
    StartApp("game.exe");
    framework->SetDisplayMode(480, 360, false);
    EXPECT_EQ((std::vector<std::string>{
                  "Screen.ctor",
                  "WindowManager.SetScreen",
                  "Window.SetSize(480,360)",
                  "Platform.SetDisplay(480,360,0,0,0,0)",
                                      "Renderer.FillRect(0,0,480,360,0,0,0,0,none)",
                  "Platform.TestRenderToTexture",
                  "Renderer.PopClipRect",
                  "Renderer.PushClipRect(0,0,480,360)",
              }),
              JournalLines());
    // The vector drawer is made and calibrated at the first set-up; without
    // draws into textures the calibration falls back.
    TQvMiniVecDraw* drawer = app->GetVectorDrawer();
    ASSERT_NE(nullptr, drawer);
    EXPECT_FLOAT_EQ(kVecFallbackXOffset, drawer->GetLineOffsets().firstX);
    EXPECT_FLOAT_EQ(kVecFallbackYOffset, drawer->GetLineOffsets().y);
    JournalClear();
    framework->SetDisplayMode(640, 480, true);
    EXPECT_EQ(drawer, app->GetVectorDrawer());
    EXPECT_EQ((std::vector<std::string>{
                  "Platform.SetDisplay(640,480,1,0,0,0)",
                  "Platform.TestRenderToTexture",
                  "Renderer.PopClipRect",
                  "Renderer.PushClipRect(0,0,640,480)",
              }),
              JournalLines());
    EXPECT_FLOAT_EQ(1.0f, app->GetWindowScale());
    // One wake-up timer (id 0), however often the mode is set.
    EXPECT_TRUE(KillTimer(window, 0));
    EXPECT_FALSE(KillTimer(window, 0));
}

TEST_F(TWin32AppTest, EmbeddedDisplayIsScaledToTheHostAndWindowed) {
    TestHostWindow host(960, 720);
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    framework->SetDisplayMode(480, 360, true);
    EXPECT_TRUE(JournalHas("Platform.SetDisplay(480,360,0,0,0,1)"));
    float scale = 0;
    EXPECT_TRUE(app->GetEmbeddedScale(&scale));
    EXPECT_FLOAT_EQ(2.0f, scale);
}

TEST_F(TWin32AppTest, ParentHostModeAsksTheHostForFullScreen) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -pq=7 -wnd=" + host.HexHandle(), options);
    framework->SetDisplayMode(480, 360, true);
    EXPECT_TRUE(JournalHas("Platform.SetDisplay(480,360,0,0,0,1)"));
    ASSERT_EQ(1u, host.Of(WM_USER).size());
    EXPECT_EQ(1u, host.Of(WM_USER)[0].wParam);
    EXPECT_TRUE(framework->IsFullscreen());  // the host's state
    EXPECT_TRUE(framework->SetFullscreen(false));
    EXPECT_FALSE(framework->IsFullscreen());
    EXPECT_EQ(0u, host.Of(WM_USER).back().wParam);
}

// Textures use the asset registry as they go: the cursor images go at the
// start of the shut-down, with the cursor thread, while the registry exists.
TEST_F(TWin32AppTest, CursorImagesGoBeforeTheAssetRegistry) {
    StartApp("game.exe");
    framework->SetCursor(nullptr, 2, 2, false);  // loads the built-in cursor
    framework->SetCursor(TTexture::GetSimple("image/cursor"), 1, 1, false);
    JournalClear();
    StopApp();
    std::vector<std::string> lines = JournalLines();
    const std::vector<std::string> order = {
        "Texture.dtor(__systemcursor__.png) registry=1",
        "Texture.dtor(image/cursor) registry=1",
        "WindowManager.dtor framework=1",
        "SoundManager.dtor framework=1",
    };
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        if (std::find(order.begin(), order.end(), line) != order.end() || line.find("Texture.dtor") == 0) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(order, seen) << ::testing::PrintToString(lines);
}

TEST_F(TWin32AppTest, CursorImages) {
    StartApp("game.exe");
    // No image: the built-in cursor, registered and loaded once.
    framework->SetCursor(nullptr, 2, 2, false);
    framework->SetCursor(nullptr, 2, 2, false);
    std::vector<std::string> lines = JournalLines();
    ASSERT_EQ(3u, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ("Texture.GetSimple(__systemcursor__.png)", lines[0]);
    EXPECT_EQ(0u, lines[1].find("Platform.SetMouseImage("));
    EXPECT_EQ(std::string::npos, lines[1].find("(" + PointerText(nullptr)));  // an image went
    EXPECT_EQ(",2,2,0)", lines[1].substr(lines[1].size() - 7));
    EXPECT_EQ(lines[1], lines[2]);  // the same image again, not loaded again
    auto entry = GetFileNameMap().find("__systemcursor__.png");
    ASSERT_NE(GetFileNameMap().end(), entry);
    EXPECT_EQ('&', entry->second.CharAt(0));
    EXPECT_EQ(0u, GetClassLongPtrA(window, GCLP_HCURSOR));

    // The game's own image is stored and passed on.
    JournalClear();
    std::shared_ptr<TTexture> image = TTexture::GetSimple("image/cursor");
    framework->SetCursor(image, 1, 1, false);
    EXPECT_TRUE(JournalHas("Platform.SetMouseImage(" + PointerText(image.get()) + ",1,1,0)"));

    // With the system cursor hidden the image is only stored.
    JournalClear();
    framework->ShowSystemCursor(false);
    framework->ShowSystemCursor(false);
    framework->SetCursor(image, 1, 1, false);
    EXPECT_EQ((std::vector<std::string>{"Platform.ShowHardwareCursor(0)"}), JournalLines());
    // A direct image goes to the display as it is.
    JournalClear();
    framework->SetCursor(nullptr, 3, 4, true);
    EXPECT_TRUE(JournalHas("Platform.SetMouseImage(" + PointerText(nullptr) + ",3,4,1)"));
}

TEST_F(TWin32AppTest, SettingsReachTheApplicationWhileTheFrameworkExists) {
    StartApp("game.exe");
    SetSetting("vsync", "1");
    SetSetting("vsync", "0");
    SetSetting("other", "1");
    EXPECT_EQ((std::vector<std::string>{"Platform.SetVSync(1)", "Platform.SetVSync(0)"}), JournalLines());
    StopApp();
    JournalClear();
    SetSetting("vsync", "1");  // no framework: only the map changes
    EXPECT_TRUE(JournalLines().empty());
    EXPECT_STREQ("1", GetSetting("vsync", "").CStr());
}

TEST_F(TWin32AppTest, OpenUrlRefusesAnythingButWebAddresses) {
    StartApp("game.exe");
    std::string logFolder = ScratchFolder("h8log");
    SetLogFolder(logFolder.c_str());
    for (const char* url : {"file:///c:/windows/win.ini", "calc.exe", "javascript:alert(1)",
                            "http://x\" -evil"}) {
        EXPECT_LE(framework->OpenUrl(url), 32) << url;
    }
    std::string log = apptest::ReadFile(logFolder + "\\logfile.txt");
    EXPECT_NE(std::string::npos,
              log.find("OpenUrl refused an address that is not a web address: calc.exe"));
}

TEST_F(TWin32AppTest, OpenUrlInAHostWindowStartsTheHostProgram) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    std::string record = ScratchFolder("h8url") + "\\record.txt";
    SetEnvironmentVariableA("VELM_URL_RECORD", record.c_str());
    std::string recorder = apptest::HelperFolder() + "\\url_recorder.exe";
    StartApp("game.exe -wnd=" + host.HexHandle() + " -host=" + recorder + " -tpz", options);
    const char* url = "http://example.com/a b?c=1&d=2";
    EXPECT_GT(framework->OpenUrl(url), 32);
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ((std::vector<std::string>{"2", url}), apptest::SplitLines(apptest::ReadFile(record)));
    SetEnvironmentVariableA("VELM_URL_RECORD", nullptr);
}

TEST_F(TWin32AppTest, FacadeForwardsToTheApplication) {
    StartApp("game.exe");
    framework->SetWindowTitle("Velmora test");
    char title[64];
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ("Velmora test", title);
    EXPECT_EQ(framework->GetWindowManager(), TWindowManager::Instance());
    EXPECT_NE(nullptr, framework->GetSoundManager());
    // Starting the sound manager tells the audio classes how to find it and
    // the main window, and gives the host page's volume commands its master
    // volume.
    ASSERT_NE(nullptr, FakeAudio().services.soundManager);
    EXPECT_EQ(framework->GetSoundManager(), FakeAudio().services.soundManager());
    EXPECT_EQ(static_cast<void*>(window), FakeAudio().services.mainWindow());
    ASSERT_NE(nullptr, FakeHostBridge().volumeGetter);
    ASSERT_NE(nullptr, FakeHostBridge().volumeSetter);
    FakeAudio().masterVolume = 0.25f;
    float volume = 0.0f;
    EXPECT_TRUE(FakeHostBridge().volumeGetter(&volume));
    EXPECT_FLOAT_EQ(0.25f, volume);
    FakeHostBridge().volumeSetter(0.0f);
    EXPECT_FLOAT_EQ(0.0f, FakeAudio().masterVolume);
    // Tasks: added, removed (not deleted), owned by the list.
    NoopTask* task = new NoopTask();
    framework->AddTask(task);
    EXPECT_TRUE(framework->GetTaskList()->Contains(task));
    EXPECT_TRUE(framework->RemoveTask(task));
    EXPECT_FALSE(framework->RemoveTask(task));
    delete task;
    NoopTask* listener = new NoopTask();
    framework->AddRestoreListener(listener);
    EXPECT_TRUE(framework->GetRestoreListeners()->Contains(listener));
    framework->ReportOutOfVideoMemory();
    EXPECT_TRUE(JournalHas("Platform.OutOfVideoMemory"));
    framework->PostQuit(3);
    EXPECT_EQ(kEventQuit, Pump().type);
}

TEST_F(TWin32AppTest, RandomGeneratorIsSeededFromTheProcessGenerator) {
    // The framework seeds by array from twelve 15-bit draws, each word
    // (r1 * 8) * r2 + (r3 >> 3) modulo 2^32. Seeded with 1234 the process
    // generator gives 4068 213 12761, 8758 23056 7717, 15274 24508 4056,
    // 13304 19945 16918; the words, worked out by hand:
    //   4068 * 8 * 213 + 12761 / 8      = 6933467     = 0x0069CBDB
    //   8758 * 8 * 23056 + 7717 / 8     = 1615396548  = 0x6048FEC4
    //   15274 * 8 * 24508 + 4056 / 8    = 2994682043  = 0xB27F38BB
    //   13304 * 8 * 19945 + 16918 / 8   = 2122788354  = 0x7E872E02
    const uint32_t key[4] = {0x0069CBDBu, 0x6048FEC4u, 0xB27F38BBu, 0x7E872E02u};
    TMersenneTwister expected;
    expected.SeedByArray(key, 4);
    // CreateApp seeds the generator from the clock; construct the framework
    // by hand after seeding it ourselves.
    SetSetting("publisher", mPublisher.c_str());
    mCommandLine = "game.exe";
    app = new TWin32App(GetModuleHandleA(nullptr), nullptr, mCommandLine.c_str(), SW_SHOWNORMAL, true);
    app->InitFolders("VelmTest");
    SeedRandom15(1234);
    framework = new TFramework(app);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(expected.Next(), framework->Random());
}

TEST_F(TWin32AppTest, TestModeMakesTheOwnWindowTheHost) {
    Options options;
    options.testMode = true;
    StartApp("game.exe --axtest", options);
    EXPECT_TRUE(app->IsEmbedded());
    EXPECT_EQ(window, app->GetExternalWindowParent());
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(480, client.right);
    EXPECT_EQ(360, client.bottom);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(TWin32AppTest, ScriptTriggersGoToTheHost) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    EXPECT_EQ(77, TriggerAdOnHost());  // the host's answer
    EXPECT_EQ(77, TriggerOfferOnHost());
    std::vector<TestHostWindow::Received> triggers = host.Of(WM_USER + 1);
    ASSERT_EQ(2u, triggers.size());
    EXPECT_EQ(1u, triggers[0].wParam);
    EXPECT_EQ(2u, triggers[1].wParam);
    EXPECT_EQ(0, triggers[1].lParam);
}

// The framework's foreground answer, read while host stays in front. Other
// programs on the same desktop may take the foreground: a reading counts only
// when host was in front before and after it. False when that never happened.
bool ForegroundWithHostInFront(TFramework* framework, HWND host, bool* foreground) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        SetForegroundWindow(host);
        HWND before = GetForegroundWindow();
        *foreground = framework->IsForeground();
        if (before == host && GetForegroundWindow() == before) return true;
    }
    return false;
}

TEST_F(TWin32AppTest, ForegroundInParentHostModeIncludesTheAncestors) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -pq=1 -wnd=" + host.HexHandle(), options);
    bool foreground = false;
    if (!ForegroundWithHostInFront(framework, host.Handle(), &foreground)) {
        GTEST_SKIP() << "the host window never stayed in front";
    }
    EXPECT_TRUE(foreground);
}

TEST_F(TWin32AppTest, ForegroundInAHostWindowIsOnlyTheOwnWindow) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    bool foreground = true;
    if (!ForegroundWithHostInFront(framework, host.Handle(), &foreground)) {
        GTEST_SKIP() << "the host window never stayed in front";
    }
    EXPECT_FALSE(foreground);  // the host in front does not count
}

TEST_F(TWin32AppTest, FullScreenIdleKeepsTheWindowInFront) {
    StartApp("game.exe");
    std::string logFolder = ScratchFolder("h8front");
    SetLogFolder(logFolder.c_str());
    SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(IsWindowVisible(window));
    FakeDisplay().fullscreen = true;
    EXPECT_EQ(kEventIdle, Pump().type);
    // Not at (0, 0): shown normally; and the missing topmost style is logged.
    EXPECT_TRUE(IsWindowVisible(window));
    std::string log = apptest::ReadFile(logFolder + "\\logfile.txt");
    EXPECT_NE(std::string::npos, log.find("Window does NOT have topmost style")) << log;
}

TEST_F(TWin32AppTest, OpenUrlFromAFullScreenParentHostMinimisesTheHost) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    std::string record = ScratchFolder("h8urlpq") + "\\record.txt";
    SetEnvironmentVariableA("VELM_URL_RECORD", record.c_str());
    std::string recorder = apptest::HelperFolder() + "\\url_recorder.exe";
    StartApp("game.exe -pq=1 -wnd=" + host.HexHandle() + " -host=" + recorder, options);
    EXPECT_TRUE(framework->SetFullscreen(true));  // asks the host
    EXPECT_FALSE(IsIconic(host.Handle()));
    EXPECT_GT(framework->OpenUrl("HTTPS://example.com/"), 32);
    EXPECT_TRUE(IsIconic(host.Handle()));
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ((std::vector<std::string>{"2", "HTTPS://example.com/"}),
              apptest::SplitLines(apptest::ReadFile(record)));
    SetEnvironmentVariableA("VELM_URL_RECORD", nullptr);
}

// The application's text host serves its font cache and drawer while the
// application exists; ClearFontCache empties that cache.
TEST_F(TWin32AppTest, TextHostServesTheApplicationsFontCache) {
    StartApp("game.exe");
    EXPECT_EQ(app->GetFontCache(), GetTextDrawHost()->GetFontCache());
    ASSERT_NE(nullptr, app->GetFontCache()->GetFont(str("__DEFAULT")));
    EXPECT_EQ(1u, app->GetFontCache()->GetCount());
    ClearFontCache();
    EXPECT_EQ(0u, app->GetFontCache()->GetCount());
    StopApp();
    EXPECT_EQ(nullptr, GetTextDrawHost()->GetFontCache());
}
