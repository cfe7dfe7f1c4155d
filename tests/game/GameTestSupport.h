// Support of the game's portable tests: a recording game host with a real
// script state, and a fixture that runs each test in a scratch folder with
// its own user/common folders, settings and trace log.
#ifndef VELM_TESTS_GAME_GAMETESTSUPPORT_H
#define VELM_TESTS_GAME_GAMETESTSUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/Settings.h"
#include "framework/core/TEvent.h"
#include "framework/core/TTaskList.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/FileSystem.h"
#include "framework/script/TScript.h"
#include "framework/script/lua/lauxlib.h"
#include "game/program/TGameHost.h"
#include "tests/framework/core/ScratchFiles.h"

// Installs itself as the game host; answers from its fields and records
// every request as one line of text (the browser's and the page's in
// systemCalls). It makes a script of its own unless the test hands it the
// window manager's (UseScript), where the game's windows and scripts meet.
class RecordingGameHost : public TGameHost {
public:
    RecordingGameHost() : script(new TScript()), mOwnScript(script), mPrevious(SetGameHost(this)) {}
    ~RecordingGameHost() override {
        SetGameHost(mPrevious);
        delete mOwnScript;
    }

    // Answers other (not owned) as the script from now on.
    void UseScript(TScript* other) { script = other; }

    TScript* GetScript() override { return script; }
    TTaskList* GetTaskList() override { return &tasks; }
    TStringTable* GetStringTable() override { return strings; }
    void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) override {
        Record("SetDisplayMode " + std::to_string(width) + "x" + std::to_string(height) +
               (fullscreen ? " full" : " windowed"));
    }
    bool IsFullscreen() override { return fullscreen; }
    bool SetFullscreen(bool on) override {
        Record(std::string("SetFullscreen ") + (on ? "1" : "0"));
        if (!switchWorks) return false;
        fullscreen = on;
        return true;
    }
    bool IsForeground() override { return foreground; }
    void PostMessage(int32_t kind, str name) override {
        Record("PostMessage " + std::to_string(kind) + " " + name.CStr());
    }
    void HandleEvent(const TEvent& event) override { Record("HandleEvent " + std::to_string(event.type)); }
    void PauseTopModalClock(bool pause) override { Record(pause ? "PauseClock" : "ResumeClock"); }
    void PopModalsToScreen() override { Record("PopModalsToScreen"); }
    void SetFrameDirty() override { Record("SetFrameDirty"); }
    void AddWindowType(str name, TWindowCreateFunction) override {
        Record(std::string("AddWindowType ") + name.CStr());
    }
    bool OpenUrl(str address) override {
        systemCalls.push_back(std::string("open ") + address.CStr());
        return true;
    }
    void TriggerAd() override { systemCalls.push_back("ad"); }
    void TriggerOffer() override { systemCalls.push_back("offer"); }

    // The value of a script expression as text ("nil" for nil).
    std::string Eval(const std::string& expression) {
        lua_State* L = script->GetState();
        const std::string code = "return tostring(" + expression + ")";
        const int top = lua_gettop(L);
        std::string result = "error";
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") == 0 && lua_pcall(L, 0, 1, 0) == 0)
            result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return result;
    }
    // Runs script text; true when it ran without error.
    bool Run(const std::string& code) { return script->DoLuaString(str(code.c_str())) == 0; }

    void Record(const std::string& line) { calls.push_back(line); }

    TScript* script;
    TTaskList tasks;
    TStringTable* strings = nullptr;
    bool fullscreen = false;
    bool switchWorks = true;
    bool foreground = true;
    std::vector<std::string> calls;
    std::vector<std::string> systemCalls;

private:
    TScript* mOwnScript;
    TGameHost* mPrevious;
};

// A scratch folder of the test's own as the current folder while it runs,
// with "user", "common" and "desktop" folders, empty settings and the trace
// log in "log". Leave returns to the folder the test started in and removes
// the scratch folder.
class GameFolder {
public:
    void Enter() {
        mHome = std::filesystem::current_path();
        mFolder = mHome / scratch::UniqueName("gamefolder");
        std::filesystem::create_directory(mFolder);
        std::filesystem::current_path(mFolder);
        ResetFileSystem();
        ClearSettings();
        SetLogFolder("log");
        for (const char* name : {"user", "common", "desktop"}) std::filesystem::create_directories(name);
        SetFileFolders(str("user"), str("common"), str("desktop"));
    }

    void Leave() {
        SetLogFolder(nullptr);
        ResetFileSystem();
        ClearSettings();
        std::filesystem::current_path(mHome);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // The folder the test program started in.
    const std::filesystem::path& Home() const { return mHome; }

private:
    std::filesystem::path mHome;
    std::filesystem::path mFolder;
};

// Each test in a game folder of its own (GameFolder).
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override { mGameFolder.Enter(); }
    void TearDown() override { mGameFolder.Leave(); }

    // Writes a file below the scratch folder, making its folders.
    static void Put(const std::string& path, const std::string& data) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(scratch::WriteAll(path, data)) << path;
    }

    // Writes an asset (below "assets") and scans the asset folder again, so
    // the name resolves as the program's assets do.
    static void PutAsset(const std::string& name, const std::string& data) {
        Put("assets/" + name, data);
        InitFileSystem();
    }
    // Copies a file as an asset.
    static void CopyAsset(const std::filesystem::path& from, const std::string& name) {
        PutAsset(name, scratch::ReadAll(from.string(), true));
    }

    // The folder the test program started in.
    const std::filesystem::path& Home() const { return mGameFolder.Home(); }

private:
    GameFolder mGameFolder;
};

#endif  // VELM_TESTS_GAME_GAMETESTSUPPORT_H
