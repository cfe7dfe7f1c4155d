// The movie window on the system's control host with the player test double
// (registered by the test run's setup fixture): versions, the movie's path,
// translated texts, the input blocker, right clicks, the window manager's
// flags, the end of the film, the cursor, and shut-down.
#include <cstdio>
#include <string>

#include "framework/windows/TButton.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TWindowScript.h"
#include "tests/framework/windows/TextureTestHost.h"
#include "tests/framework/windows/win32/movie/MovieTestSupport.h"
#include "tests/framework/windows/win32/movie/flashdouble/FlashDouble.h"

namespace {

// The double's shared state, from the module the registered class loads.
TFlashDoubleState* DoubleState() {
    // A state once found is kept for the whole run; a failed lookup is tried again on the next
    // call.
    static TFlashDoubleState* state = nullptr;
    if (state) return state;
    wchar_t path[MAX_PATH] = {};
    // RegGetValueW takes the buffer size in bytes, not in characters.
    DWORD size = sizeof(path);
    const std::wstring key =
        std::wstring(L"Software\\Classes\\CLSID\\") + kFlashDoubleClsidText + L"\\InprocServer32";
    // The null value name asks for the key's default value, which is where COM keeps the path of
    // an in-process server.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    // Loading the path that COM uses gives the same module in this process, and so the same state
    // that the control writes to. The module is not freed, which keeps the returned pointer valid.
    HMODULE module = LoadLibraryW(path);
    if (module == nullptr) return nullptr;
    auto get = reinterpret_cast<TFlashDoubleStateFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, VELM_FLASH_DOUBLE_STATE_EXPORT)));
    state = get ? get() : nullptr;
    return state;
}

// A piece counts as a line once its newline has been seen: "a\nb" gives just "a".
std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    return lines;
}

// The content is a dummy, as the tests need the file to exist and not to play. A failed ASSERT
// leaves this helper but not its caller.
void WriteFile(const std::string& name) {
    FILE* file = fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr) << name;
    fputs("movie", file);
    fclose(file);
}

class PlayerTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        state = DoubleState();
        ASSERT_NE(state, nullptr) << "the player double is not registered";
        // The state lives in the double's module and outlasts each test, so the fields the tests
        // use are reset here. Version 10 is high enough to start with or without translation.
        state->version = 10;
        // A test that wants the film to end sets a count here: with 2, IsPlaying answers true
        // twice and then false.
        state->playingReads = -1;
        state->textVariableNames[0] = 0;
        state->log[0] = 0;
        state->rightButtonMessages = 0;
        state->leftButtonMessages = 0;
        state->windowless = 0;
        CreateDirectoryA("assets", nullptr);
        // This name exists both under assets and beside it, so a test can see which one wins;
        // plain.swf is written just in the working directory.
        WriteFile("assets/intro.swf");
        WriteFile("intro.swf");
        WriteFile("plain.swf");
    }

    // The log is parsed anew on each call. A test that starts several movies sets log[0] to 0 in
    // between, or it would see the earlier lines too.
    std::vector<std::string> Log() const { return Lines(state->log); }
    bool Logged(const std::string& line) const {
        for (const std::string& l : Log()) {
            if (l == line) return true;
        }
        return false;
    }
    std::string MoviePut() const {
        for (const std::string& l : Log()) {
            // The prefix is 10 characters long and the rest of the line is the path. The first
            // match wins, and an empty result means that no movie was handed to the player.
            if (l.compare(0, 10, "put Movie ") == 0) return l.substr(10);
        }
        return "";
    }
    void AddStrings(const std::string& rows) {
        const std::string book = "<Workbook>" + rows + "</Workbook>";
        host.strings.LoadFromBuffer(book.data(), static_cast<int32_t>(book.size()));
    }
    static std::string Row(const std::string& label, const std::string& text) {
        return "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
    }

    // Not owned; it points into the double's module.
    TFlashDoubleState* state = nullptr;
};

TEST_F(PlayerTest, RequiredMajorVersion) {
    // Translated texts need version 6, a plain movie version 4. Version 5 therefore fails in the
    // first case and starts in the last.
    struct Case {
        int version;
        bool translate;
        bool starts;
    } cases[] = {{5, true, false}, {6, true, true}, {3, false, false}, {4, false, true}, {5, false, true}};
    for (const Case& c : cases) {
        state->version = c.version;
        state->log[0] = 0;
        TMovieWindow movie("intro.swf");
        EXPECT_EQ(movie.Start(false, c.translate, false), c.starts) << c.version << " " << c.translate;
        EXPECT_TRUE(Logged("FlashVersion"));
        if (!c.starts) {
            EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
            // The version is checked before the player is given a movie, so a refused start leaves
            // no path in the log.
            EXPECT_EQ(MoviePut(), "");
            EXPECT_FALSE(manager->IsDrawingSuspended());
        }
        movie.Destroy();
        EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
    }
}

TEST_F(PlayerTest, MovieUnderAssetsWinsThenTheNameItself) {
    TMovieWindow first("intro.swf");
    ASSERT_TRUE(first.Start(false, false, false));
    EXPECT_NE(MoviePut().find("assets"), std::string::npos) << MoviePut();
    EXPECT_NE(MoviePut().find("intro.swf"), std::string::npos);
    first.Destroy();

    // MoviePut returns the first path in the log, so the first movie's lines have to go before the
    // second starts.
    state->log[0] = 0;
    TMovieWindow second("plain.swf");
    ASSERT_TRUE(second.Start(true, false, false));
    EXPECT_EQ(MoviePut().find("assets"), std::string::npos) << MoviePut();
    EXPECT_TRUE(Logged("put Loop 1"));
    EXPECT_FALSE(Logged("Play"));  // without translation the movie plays when set
    second.Destroy();
}

TEST_F(PlayerTest, TranslatedTextsFromTheVariableListAndFlashLabels) {
    AddStrings(Row("title", "Sweet Empire") + Row("subtitle", "A tale of toffee") +
               Row("FLASH_intro", "Once upon a time"));
    // Each name in the list must end with a semicolon to count: "title;subtitle" sets title and
    // leaves subtitle out. The FLASH_intro row is not in the list, yet it sets the variable intro.
    struct Case {
        const char* names;
        std::vector<std::string> set;
    } cases[] = {
        {"title;subtitle;",
         {"SetVariable title=Sweet Empire", "SetVariable subtitle=A tale of toffee"}},
        {"title;subtitle", {"SetVariable title=Sweet Empire"}},
    };
    for (const Case& c : cases) {
        snprintf(state->textVariableNames, sizeof(state->textVariableNames), "%s", c.names);
        state->log[0] = 0;
        TMovieWindow movie("intro.swf");
        ASSERT_TRUE(movie.Start(false, true, false)) << c.names;
        // The order matters: the film is stopped as soon as it is loaded, gets its texts, and
        // plays last, so no frame runs with untranslated text. The path is taken from the log
        // because it is not what this test checks.
        std::vector<std::string> expected{"put Movie " + MoviePut(), "put Loop 0", "Stop",
                                          "GetVariable textvarnames"};
        expected.insert(expected.end(), c.set.begin(), c.set.end());
        expected.push_back("SetVariable intro=Once upon a time");
        expected.push_back("Play");
        std::vector<std::string> calls;
        bool started = false;
        for (const std::string& line : Log()) {
            started = started || line.compare(0, 10, "put Movie ") == 0;
            // Lines before the movie is set, such as the version query, are left out, and so are
            // reads of the playing state, whose number is not part of the expected order.
            if (started && line != "get Playing") calls.push_back(line);
        }
        EXPECT_EQ(calls, expected) << c.names;
        movie.Destroy();
    }
}

TEST_F(PlayerTest, BlockerLiesInFrontOfTheControlAndDrawingIsSuspended) {
    TMovieWindow movie("intro.swf");
    ASSERT_TRUE(movie.Start(false, false, false));
    POINT centre = {240, 180};
    // ChildWindowFromPoint returns the topmost child at the point, here the middle of the 480 by
    // 360 area, so the class name tells whether the blocker lies above the control.
    HWND hit = ChildWindowFromPoint(movieHost.mainWindow, centre);
    char name[64] = {};
    GetClassNameA(hit, name, sizeof(name));
    EXPECT_STREQ(name, "QuorvaneBlockerWindowClass");
    EXPECT_EQ(ChildWindows(movieHost.mainWindow).size(), 2u);
    EXPECT_TRUE(manager->IsDrawingSuspended());
    // When input is not allowed the blocker window catches it, and the manager's own input flag
    // stays clear.
    EXPECT_FALSE(manager->IsInputBlocked());
    EXPECT_NE(state->window, nullptr);
    EXPECT_EQ(movieHost.calls, (std::vector<std::string>{"cursor off", "flip to GDI"}));
    movie.Destroy();
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
    EXPECT_FALSE(manager->IsDrawingSuspended());
}

TEST_F(PlayerTest, InputTakenRightClicksSwallowedCursorRestored) {
    const ULONG_PTR classCursor = ClassCursor();
    TMovieWindow movie("intro.swf");
    ASSERT_TRUE(movie.Start(false, false, true));
    EXPECT_EQ(ChildWindows(movieHost.mainWindow).size(), 1u);  // no blocker
    // The fixture's window class has the I-beam as its cursor, so the arrow seen here must have
    // been set by the movie, and Stop has to put the I-beam back.
    EXPECT_EQ(ClassCursor(), reinterpret_cast<ULONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
    EXPECT_TRUE(manager->IsInputBlocked());
    EXPECT_TRUE(manager->IsDrawingSuspended());
    ASSERT_NE(state->window, nullptr);
    // SendMessageA runs the window procedure before it returns, so the double's counters can be
    // checked at once.
    SendMessageA(state->window, WM_RBUTTONDOWN, 0, 0);
    SendMessageA(state->window, WM_RBUTTONUP, 0, 0);
    SendMessageA(state->window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(state->rightButtonMessages, 0);
    EXPECT_EQ(state->leftButtonMessages, 1);
    movie.Stop();
    EXPECT_EQ(ClassCursor(), classCursor);
    EXPECT_FALSE(manager->IsInputBlocked());
    EXPECT_TRUE(movieHost.cursorShown);
    movie.Stop();  // twice: harmless
    EXPECT_EQ(ClassCursor(), classCursor);
    movie.Destroy();
}

TEST_F(PlayerTest, WindowlessControlTakesInputWithoutSubclassing) {
    state->windowless = 1;
    TMovieWindow movie("intro.swf");
    ASSERT_TRUE(movie.Start(false, false, true));
    EXPECT_TRUE(manager->IsInputBlocked());
    ASSERT_EQ(ChildWindows(movieHost.mainWindow).size(), 1u);
    HWND hostWindow = ChildWindows(movieHost.mainWindow).front();
    // A windowless control makes no window inside its host, so there is no control window whose
    // right clicks could be filtered.
    EXPECT_EQ(GetWindow(hostWindow, GW_CHILD), nullptr);
    // The host keeps its own procedure.
    SendMessageA(hostWindow, WM_RBUTTONDOWN, 0, 0);
    movie.Destroy();
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
    EXPECT_FALSE(manager->IsInputBlocked());
}

TEST_F(PlayerTest, EndOfFilmStopClearsToBlackAndFramesResume) {
    state->playingReads = 2;
    TMovieWindow movie("intro.swf");
    ASSERT_TRUE(movie.Start(false, false, false));
    // The dirty mark and the advanced clock make a frame due, so the missing BeginDraw comes from
    // the suspension and not from an idle manager.
    manager->SetDirty();
    clock.Advance(50);
    manager->DrawFrame();
    EXPECT_EQ(host.CountCalls("BeginDraw"), 0);  // suspended while playing
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsPlaying());
    // Clearing the record here lets the next check compare exactly what Stop draws.
    host.calls.clear();
    movie.Stop();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"BeginDraw",
                                                   "FillRect 0,0,480,360 in 0,0,480,360 colour 0,0,0,0",
                                                   "EndDraw present"}));
    EXPECT_FALSE(movie.IsPlaying());  // no control any more
    clock.Advance(50);
    manager->DrawFrame();
    // One BeginDraw comes from Stop and one from this DrawFrame, which shows that the suspension
    // has ended.
    EXPECT_EQ(host.CountCalls("BeginDraw"), 2);
    movie.Destroy();
}

TEST_F(PlayerTest, ShutdownWithDialogButtonDynamicWindowAndPlayingMovieIsClean) {
    TModalWindow* dialog = new TModalWindow();
    dialog->SetSize(100, 100);
    manager->PushModal(dialog);
    TButton* button = static_cast<TButton*>(TButton::CreateButton());
    dialog->AddChild(button, true);
    TDynamicWindow* dynamic = new TDynamicWindow();
    screen->AddChild(dynamic, true);
    StyleMaker styles;
    TWindowStyle* style = styles.Make("{ ontext = true }");
    dynamic->Init(style);
    delete style;
    // The movie is on the heap so that it can outlive the manager and be destroyed after it.
    TMovieWindow* movie = new TMovieWindow("intro.swf");
    ASSERT_TRUE(movie->Start(false, false, true));
    DeleteManager();  // the framework deletes the manager first
    host.calls.clear();
    movie->Destroy();
    delete movie;
    EXPECT_TRUE(host.calls.empty());  // no frame after the screen has gone
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
    EXPECT_TRUE(movieHost.cursorShown);
}

}  // namespace

namespace {

// The window script's movie functions reach the real movie window.
TEST_F(PlayerTest, ScriptFunctionsStartPollAndStopTheMovie) {
    TWindowScript* script = new TWindowScript(nullptr);
    manager->SetScript(script);
    lua_State* L = script->GetState();
    // Runs the code and reads gResult as a truth value. Code that does not set gResult leaves the
    // earlier value in place, so the result of the StopMovie call below is not used.
    auto eval = [L](const char* code) {
        lua_dostring(L, code);
        lua_pushstring(L, "gResult");
        lua_gettable(L, LUA_GLOBALSINDEX);
        const std::string result = lua_toboolean(L, -1) ? "true" : "false";
        lua_pop(L, 1);
        return result;
    };
    state->playingReads = 1;
    EXPECT_EQ(eval("gResult = StartMovie('intro.swf', false, true)"), "true");
    EXPECT_NE(script->GetMovieWindow(), nullptr);
    EXPECT_TRUE(manager->IsInputBlocked());
    EXPECT_EQ(eval("gResult = IsMoviePlaying()"), "true");
    EXPECT_EQ(eval("gResult = IsMoviePlaying()"), "false");
    host.calls.clear();
    eval("StopMovie()");
    EXPECT_EQ(script->GetMovieWindow(), nullptr);
    // StopMovie stops, then destroys (which stops once more).
    EXPECT_EQ(host.CountCalls("FillRect 0,0,480,360 in 0,0,480,360 colour 0,0,0,0"), 2);
    EXPECT_FALSE(manager->IsInputBlocked());
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());

    state->version = 5;
    // Version 5 would do for a movie without translation, so this failure shows that the script's
    // start asks for translated texts. A failed start leaves the script without a movie window.
    EXPECT_EQ(eval("gResult = StartMovie('intro.swf', true, false)"), "false");
    EXPECT_EQ(script->GetMovieWindow(), nullptr);
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());

    // A movie still playing when the script goes is stopped with it.
    state->version = 10;
    EXPECT_EQ(eval("gResult = StartMovie('intro.swf', false, false)"), "true");
    DeleteManager();
    // The script must be out of the task list before it is deleted. Its deletion then ends the
    // movie with the manager already gone, and the cursor still has to come back.
    appTasks.Remove(script);
    delete script;
    EXPECT_TRUE(ChildWindows(movieHost.mainWindow).empty());
    EXPECT_TRUE(movieHost.cursorShown);
}

}  // namespace
