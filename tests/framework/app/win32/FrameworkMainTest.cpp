// FrameworkMain as a whole process: the helper program app_host.exe (built
// like the game, with the program's resources and the recording doubles)
// runs from a scratch folder of its own; the test reads the journal the
// doubles wrote and the program's exit code.
#include "tests/framework/app/win32/AppTestSupport.h"

#include <algorithm>
#include <map>

using apptest::TestHostWindow;

namespace {
const DWORD kNormalExit = 42;
// Generous bounds: a process under an emulated system can take seconds to
// start. They only keep a broken test from hanging.
const DWORD kProcessTimeout = 180000;

class FrameworkMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = apptest::CurrentFolder();
        mPublisher = apptest::UniqueName("VelmTest");
    }
    void TearDown() override {
        for (PROCESS_INFORMATION& p : mRunning) {
            TerminateProcess(p.hProcess, 1);
            CloseHandle(p.hProcess);
            CloseHandle(p.hThread);
        }
        SetCurrentDirectoryA(mSavedFolder.c_str());
        for (int csidl : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA}) {
            std::string base = apptest::ShellFolder(csidl);
            if (!base.empty()) apptest::RemoveTree(base + "\\" + mPublisher);
        }
        for (const std::string& folder : mScratch) apptest::RemoveTree(folder);
    }

    // A folder with a copy of the helper program (and, when asked, the
    // harness library and the shipped settings file).
    std::string MakeProgramFolder(const char* name, bool withHarness = false) {
        std::string folder = apptest::FullPath(mSavedFolder + "\\" + apptest::UniqueName(name));
        CreateDirectoryA(folder.c_str(), nullptr);
        mScratch.push_back(folder);
        std::string helpers = apptest::HelperFolder();
        EXPECT_TRUE(CopyFileA((helpers + "\\app_host.exe").c_str(), (folder + "\\app_host.exe").c_str(), FALSE));
        if (withHarness) {
            EXPECT_TRUE(CopyFileA((helpers + "\\qvHarness.dll").c_str(), (folder + "\\qvHarness.dll").c_str(), FALSE));
        }
        CreateDirectoryA((folder + "\\assets").c_str(), nullptr);
        return folder;
    }

    // Starts folder\app_host.exe with the arguments; the journal goes to
    // journal. Extra environment variables are set for the child only.
    PROCESS_INFORMATION Start(const std::string& folder, const std::string& arguments,
                              const std::string& journal, const char* scenario,
                              std::map<std::string, std::string> environment = {}) {
        environment["VELM_JOURNAL"] = journal;
        environment["VELM_PUBLISHER"] = mPublisher;
        environment["VELM_SCENARIO"] = scenario;
        for (const auto& e : environment) SetEnvironmentVariableA(e.first.c_str(), e.second.c_str());
        std::string program = folder + "\\app_host.exe";
        std::string commandLine = "\"" + program + "\" " + arguments;
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        STARTUPINFOA startup;
        memset(&startup, 0, sizeof(startup));
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process;
        memset(&process, 0, sizeof(process));
        BOOL ok = CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 mSavedFolder.c_str(), &startup, &process);
        for (const auto& e : environment) SetEnvironmentVariableA(e.first.c_str(), nullptr);
        EXPECT_TRUE(ok) << GetLastError();
        if (ok) mRunning.push_back(process);
        return process;
    }

    // Waits for the process to end (pumping this thread, which may own a
    // host window); returns its exit code, or 0xDEAD on time-out.
    DWORD Wait(PROCESS_INFORMATION& process) {
        DWORD start = GetTickCount();
        for (;;) {
            DWORD r = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0) break;
            apptest::PumpThreadMessages();
            if (GetTickCount() - start > kProcessTimeout) return 0xDEAD;
        }
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        Forget(process);
        return code;
    }

    void Forget(PROCESS_INFORMATION& process) {
        for (size_t i = 0; i < mRunning.size(); ++i) {
            if (mRunning[i].hProcess == process.hProcess) {
                CloseHandle(process.hProcess);
                CloseHandle(process.hThread);
                mRunning.erase(mRunning.begin() + i);
                return;
            }
        }
    }

    // Waits (pumping) until the journal holds line; false on time-out.
    bool WaitForLine(const std::string& journal, const std::string& line) {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < kProcessTimeout) {
            std::vector<std::string> lines = apptest::SplitLines(apptest::ReadFile(journal));
            if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
            apptest::PumpThreadMessages();
            Sleep(50);
        }
        return false;
    }

    std::string JournalPath(const std::string& folder, const char* name = "journal.txt") {
        return folder + "\\" + name;
    }

    static std::vector<std::string> Lines(const std::string& journal) {
        return apptest::SplitLines(apptest::ReadFile(journal));
    }

    // The value after "prefix " in the first line that starts with it.
    static std::string ValueOf(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const std::string& line : lines) {
            if (line.compare(0, prefix.size() + 1, prefix + " ") == 0) return line.substr(prefix.size() + 1);
        }
        return "(missing)";
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string mSavedFolder;
    std::string mPublisher;
    std::vector<std::string> mScratch;
    std::vector<PROCESS_INFORMATION> mRunning;
};

// The lines of `lines` that are in `wanted`, in their order.
std::vector<std::string> Only(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) out.push_back(line);
    }
    return out;
}
}  // namespace

TEST_F(FrameworkMainTest, StartUpAndShutDownInTheirOrder) {
    std::string folder = MakeProgramFolder("h8start");
    // settings.xml: the shipped values plus a game name and a version that
    // the version block must replace.
    std::string settings = apptest::ReadFile(std::string(VELM_TEST_SOURCE_DIR) + "/game/assets/settings.xml");
    ASSERT_FALSE(settings.empty());
    settings.replace(settings.find("</settings>"), 11,
                     "<gamename>Other</gamename><version>9.9</version></settings>");
    apptest::WriteFile(folder + "\\assets\\settings.xml", settings);
    apptest::WriteFile(folder + "\\assets\\strings.xml",
                       "<Workbook><Row><Cell><Data>hello</Data></Cell><Cell><Data>Hi</Data></Cell></Row></Workbook>");
    std::string journal = JournalPath(folder);
    PROCESS_INFORMATION process =
        Start(folder, "-x --cheat C0DE options=a=1&cheatmode=1&computerid=x&vsync=1 b=two", journal, "startup");
    EXPECT_EQ(kNormalExit, Wait(process));
    std::vector<std::string> lines = Lines(journal);

    // Every call of a neighbour in its order (settings and folders between
    // them are checked below).
    const std::vector<std::string> calls = {
        "WindowManager.ctor",
        "WindowScript.ctor(null)",
        "WindowManager.SetScript(script)",
        "WindowManager.SetUseStringTable(1)",
        "SoundManager.ctor",
        "SoundManager.Init",
        "InstallProgramDisplayHost",
        "Renderer.Create",
        "Platform.SetVSync(1)",
        "GameMain framework=1 same=1",
        "Screen.ctor",
        "WindowManager.SetScreen",
        "Window.SetSize(480,360)",
        "Platform.SetDisplay(480,360,0,0,0,0)",
        "Renderer.FillRect(0,0,480,360,0,0,0,0,none)",
        "Platform.TestRenderToTexture",
        "Renderer.PopClipRect",
        "Renderer.PushClipRect(0,0,480,360)",
        "GameMain returns",
        // shut-down
        "WindowManager.dtor framework=1",
        "WindowScript.dtor framework=1",
        "Task.dtor framework=1",
        "SoundManager.dtor framework=1",
        "Renderer.Destroy framework=1",
        "RestoreListener.dtor framework=0",
        "FrameworkMain returned",
    };
    EXPECT_EQ(calls, Only(lines, calls));
    for (const std::string& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("ERROR")) << line;
    }

    // The settings map after start-up.
    EXPECT_TRUE(Has(lines, "Setting gamename=Velmora"));
    EXPECT_TRUE(Has(lines, "Setting version=1.0.0.0"));
    EXPECT_TRUE(Has(lines, "Setting buildtag=velmtwoweb"));
    EXPECT_TRUE(Has(lines, "Setting game=velmora"));
    EXPECT_TRUE(Has(lines, "Setting gameversion=dl,qv,1.0"));
    EXPECT_TRUE(Has(lines, "Setting locale=en"));
    EXPECT_TRUE(Has(lines, "Setting cheatcode=C0DE"));
    EXPECT_TRUE(Has(lines, "Setting cheatmode=0"));       // not from the command line
    EXPECT_TRUE(Has(lines, "Setting computerid has 16 characters"));
    EXPECT_TRUE(Has(lines, "Setting a=1"));
    EXPECT_TRUE(Has(lines, "Setting vsync=1"));
    EXPECT_TRUE(Has(lines, "Setting b=two"));
    EXPECT_FALSE(Has(lines, "Setting activex=1"));
    char shortFolder[MAX_PATH];
    GetShortPathNameA(folder.c_str(), shortFolder, sizeof(shortFolder));
    EXPECT_TRUE(Has(lines, "Setting installkey=" + std::string(shortFolder) + "\\"));

    // Folders, and the trace log in the user folder.
    std::string user = apptest::ShellFolder(CSIDL_APPDATA) + "\\" + mPublisher + "\\Velmora";
    EXPECT_EQ(user, ValueOf(lines, "UserFolder"));
    EXPECT_EQ(folder, ValueOf(lines, "CurrentFolder"));
    EXPECT_EQ(user + "/logfile.txt", ValueOf(lines, "LogPath"));
    // The file layer uses the system's own replace and mapping operations.
    EXPECT_EQ("win32", ValueOf(lines, "FilePlatform"));
    std::string log = apptest::ReadFile(user + "/logfile.txt");
    EXPECT_NE(std::string::npos, log.find(": Velmora, version 1.0.0.0.")) << log;
    EXPECT_NE(std::string::npos, log.find("cheatmode cannot be set from the command line")) << log;
}

// The working-folder switch is read before the trace log has its folder;
// what it did, or why it was refused, is logged once the log is open.
TEST_F(FrameworkMainTest, WorkingFolderSwitchIsLogged) {
    std::string folder = MakeProgramFolder("h10wd");
    std::string elsewhere = apptest::FullPath(mSavedFolder + "\\" + apptest::UniqueName("h10wdto"));
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    mScratch.push_back(elsewhere);
    struct Case {
        std::string argument;
        std::string line;
    };
    const Case cases[] = {
        {"-wd=" + std::string(300, 'x'), "Ignoring -wd=: the folder is longer than 259 characters"},
        {"-wd=\"" + elsewhere + "\"", "Switching current directory to: " + elsewhere},
    };
    std::string user = apptest::ShellFolder(CSIDL_APPDATA) + "\\" + mPublisher + "\\Velmora";
    for (const Case& c : cases) {
        std::string journal = JournalPath(folder);
        DeleteFileA(journal.c_str());
        PROCESS_INFORMATION process = Start(folder, "-x " + c.argument, journal, "startup");
        EXPECT_NE(0xDEADu, Wait(process));
        std::string log = apptest::ReadFile(user + "/logfile.txt");
        EXPECT_NE(std::string::npos, log.find(": " + c.line + "\n")) << c.argument << "\n" << log;
    }
}

TEST_F(FrameworkMainTest, SecondInstanceEndsAndBringsTheFirstForward) {
    std::string folder = MakeProgramFolder("h8single");
    std::string first = JournalPath(folder, "first.txt");
    PROCESS_INFORMATION running = Start(folder, "-x", first, "loop");
    ASSERT_TRUE(WaitForLine(first, "Ready"));
    HWND window = reinterpret_cast<HWND>(
        static_cast<uintptr_t>(strtoul(ValueOf(Lines(first), "Window").c_str(), nullptr, 16)));
    ASSERT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));  // nothing showed it yet

    // The same program file again: exit code 0, the first window shown.
    std::string second = JournalPath(folder, "second.txt");
    PROCESS_INFORMATION again = Start(folder, "-y", second, "startup");
    EXPECT_EQ(0u, Wait(again));
    std::vector<std::string> lines = Lines(second);
    EXPECT_TRUE(Has(lines, "EndProcess(0)"));
    EXPECT_FALSE(Has(lines, "GameMain framework=1 same=1"));
    EXPECT_TRUE(IsWindowVisible(window));

    // "--multiple" lets a second copy run; so does a copy in another folder.
    std::string multiple = JournalPath(folder, "multiple.txt");
    PROCESS_INFORMATION extra = Start(folder, "--multiple", multiple, "startup");
    EXPECT_EQ(kNormalExit, Wait(extra));
    std::string other = MakeProgramFolder("h8other");
    PROCESS_INFORMATION elsewhere = Start(other, "-x", JournalPath(other), "startup");
    EXPECT_EQ(kNormalExit, Wait(elsewhere));

    // The first ends when its window is asked to close.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(kNormalExit, Wait(running));
    EXPECT_TRUE(Has(Lines(first), "Loop ended by close"));
}

TEST_F(FrameworkMainTest, InvalidHostWindowEndsWithMinusOne) {
    std::string folder = MakeProgramFolder("h8wnd");
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    char dead[32];
    snprintf(dead, sizeof(dead), "-wnd=%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(gone)));
    for (std::string arguments : {std::string("-wnd=0"), std::string(dead)}) {
        std::string journal = JournalPath(folder, "wnd.txt");
        DeleteFileA(journal.c_str());
        PROCESS_INFORMATION process = Start(folder, arguments, journal, "startup");
        EXPECT_EQ(static_cast<DWORD>(-1), Wait(process)) << arguments;
        std::vector<std::string> lines = Lines(journal);
        EXPECT_TRUE(Has(lines, "EndProcess(-1)")) << arguments;
        EXPECT_FALSE(Has(lines, "WindowScript.ctor(null)")) << arguments;  // no framework
    }
}

TEST_F(FrameworkMainTest, EmbeddedInAHostWindow) {
    std::string folder = MakeProgramFolder("h8embed");
    TestHostWindow host;
    std::string journal = JournalPath(folder);
    PROCESS_INFORMATION process = Start(folder, "-wnd=" + host.HexHandle(), journal, "loop");
    ASSERT_TRUE(WaitForLine(journal, "Ready"));
    std::vector<std::string> lines = Lines(journal);
    EXPECT_EQ("1", ValueOf(lines, "Embedded"));
    EXPECT_EQ("", ValueOf(lines, "LogPath"));  // no trace log inside the browser
    EXPECT_EQ(folder, ValueOf(lines, "UserFolder"));
    EXPECT_EQ(folder + "\\", ValueOf(lines, "DesktopFolder"));

    HWND child = GetWindow(host.Handle(), GW_CHILD);
    ASSERT_NE(nullptr, child);
    DWORD owner = 0;
    GetWindowThreadProcessId(child, &owner);
    EXPECT_EQ(process.dwProcessId, owner);
    EXPECT_EQ(host.Handle(), GetParent(child));
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD);

    // WM_USER+2 goes to the game and on, unchanged, to its host.
    EXPECT_EQ(1, SendMessageA(child, WM_USER + 2, 0xABC, 0xDEF));
    std::vector<TestHostWindow::Received> forwarded = host.Of(WM_USER + 2);
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(0xABCu, forwarded[0].wParam);
    EXPECT_EQ(0xDEF, forwarded[0].lParam);
    EXPECT_EQ(1, SendMessageA(child, WM_USER + 100, 0, 0));

    PostMessageA(child, WM_CLOSE, 0, 0);
    EXPECT_EQ(kNormalExit, Wait(process));
    EXPECT_FALSE(apptest::FolderExists(apptest::ShellFolder(CSIDL_APPDATA) + "\\" + mPublisher));
}

TEST_F(FrameworkMainTest, HarnessReplacesTheCommandLineAndGetsTheQuit) {
    std::string folder = MakeProgramFolder("h8harness", true);
    std::string journal = JournalPath(folder);
    std::string record = folder + "\\harness.txt";
    PROCESS_INFORMATION process =
        Start(folder, "original words", journal, "startup",
              {{"QVHARNESS_COMMANDLINE", "replaced -tpz options=h=1"},
               {"VELM_HARNESS_RECORD", record}});
    EXPECT_EQ(kNormalExit, Wait(process));
    std::vector<std::string> lines = Lines(journal);
    EXPECT_EQ("replaced -tpz options=h=1", ValueOf(lines, "CommandLine"));
    EXPECT_TRUE(Has(lines, "SetTPZMode"));
    EXPECT_TRUE(Has(lines, "Setting h=1"));
    EXPECT_TRUE(Has(lines, "Harness quit=1"));
    std::vector<std::string> harness = apptest::SplitLines(apptest::ReadFile(record));
    ASSERT_EQ(2u, harness.size());
    EXPECT_EQ("TestHook original words", harness[0]);
    EXPECT_EQ("WM_QUIT ", harness[1]);
}
