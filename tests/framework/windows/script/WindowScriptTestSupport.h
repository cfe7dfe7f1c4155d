// Test support of the window script host: a window manager with a 480 x 360
// screen on the recording host, the real window script in the application
// task list, a fake application clock, a trace-log capture, layout files as
// memory files, and a pump that runs one turn of the main loop.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_SCRIPT_WINDOWSCRIPTTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_SCRIPT_WINDOWSCRIPTTESTSUPPORT_H

#include <set>
#include <string>

#include "framework/core/TTaskList.h"
#include "framework/core/files/TStringTable.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/windows/TWindowScript.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/windows/WindowTestSupport.h"

// A message that counts its deletions.
class CountedMessage : public TMessage {
public:
    CountedMessage(int32_t kind, const char* name) : TMessage(kind, name, nullptr) { ++Alive(); }
    ~CountedMessage() override { --Alive(); }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
};

// The recording host with textures, a string table, a clipboard and a
// record of the addresses opened.
class ScriptTestHost : public RecordingHost {
public:
    // Names in loadable load as 8 x 4 textures held in memory.
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags) override {
        textureRequests.push_back(std::string(name.CStr()) + " " + std::to_string(flags));
        if (loadable.count(name.CStr()) == 0) return std::shared_ptr<TTexture>();
        return gfxtest::MakeFakeTexture(8, 4);
    }
    void PushClipRect(const TRect& rect) override {
        calls.push_back("clip " + RectText(rect));
        RecordingHost::PushClipRect(rect);
    }
    void PopClipRect() override {
        calls.push_back("unclip");
        RecordingHost::PopClipRect();
    }
    TStringTable* GetStringTable() override { return stringTable; }
    bool OpenUrl(str url) override {
        openedUrls.push_back(url.CStr());
        return true;
    }
    bool SetClipboardText(str text) override {
        clipboard = text.CStr();
        return clipboardWorks;
    }

    gfxtest::TFakeTextureScope fakeTextures;
    std::set<std::string> loadable;
    std::vector<std::string> textureRequests;
    std::vector<std::string> openedUrls;
    TStringTable* stringTable = nullptr;
    std::string clipboard;
    bool clipboardWorks = true;
};

class WindowScriptTest : public script_test::ScriptFixture {
protected:
    void SetUp() override {
        ProbeJournal().clear();
        MovieDoubleLog().Clear();
        CountedMessage::Alive() = 0;
        script_test::FakeTime() = 1000;
        host.appTasks = &appTasks;
        manager = new TWindowManager();
        host.manager = manager;
        screen = new TProbe<TScreen>("screen");
        manager->SetScreen(screen);
        script = new TWindowScript(nullptr);
        manager->SetScript(script);
        L = script->GetState();
    }

    void TearDown() override {
        delete manager;
        host.manager = nullptr;
        if (script) {
            appTasks.Remove(script);
            delete script;
        }
    }

    // A trace line of the window system holds the text.
    bool Traced(const std::string& text) const {
        for (const std::string& line : host.traces) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // One turn of the main loop after ms of fake time: the due tasks (the
    // window script among them), then one idle event through the manager.
    void Turn(uint32_t ms = 0) {
        script_test::FakeTime() += ms;
        appTasks.RunAll(0);
        Pump(kEventIdle);
    }
    void Turns(int count) {
        for (int i = 0; i < count; ++i) Turn(1);
    }

    void Pump(int32_t type, int32_t x = 0, int32_t y = 0, int32_t param = 0) {
        TEvent event = MakeTestEvent(type, x, y, param);
        manager->HandleEvent(&event);
    }

    // Starts the main script: a function run as the coroutine.
    void StartMain(const std::string& body) {
        script->DoLuaString(("return function() " + body + " end").c_str());
    }

    // Runs script text directly on the state, never as a command of the
    // coroutine (the way native code inspects or sets up the state).
    void Run(const std::string& code) {
        ASSERT_EQ(0, luaL_loadbuffer(L, code.data(), code.size(), "test")) << lua_tostring(L, -1);
        ASSERT_EQ(0, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
    }

    // The value of a script expression as text ("nil", "true", numbers as
    // %.14g); the stack is left as it was.
    std::string Eval(const std::string& expression) {
        const std::string code = "return " + expression;
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadbuffer(L, code.data(), code.size(), "eval") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            result = std::string("error: ") + lua_tostring(L, -1);
        } else if (lua_isnil(L, -1)) {
            result = "nil";
        } else if (lua_isboolean(L, -1)) {
            result = lua_toboolean(L, -1) ? "true" : "false";
        } else if (lua_type(L, -1) == LUA_TNUMBER) {
            char text[64];
            snprintf(text, sizeof(text), "%.14g", lua_tonumber(L, -1));
            result = text;
        } else if (lua_isstring(L, -1)) {
            result = lua_tostring(L, -1);
        } else {
            result = lua_typename(L, lua_type(L, -1));
        }
        lua_settop(L, top);
        return result;
    }

    ScriptTestHost host;
    TTaskList appTasks;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
    TWindowScript* script = nullptr;
    lua_State* L = nullptr;
};

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_SCRIPT_WINDOWSCRIPTTESTSUPPORT_H
