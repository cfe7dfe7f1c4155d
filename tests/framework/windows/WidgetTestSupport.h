// Test support of the widgets: a window manager with a 480 x 360 screen and
// the window-script double on a recording host that also answers textures
// by name (held in memory), a string table and a clipboard; the text
// layout's host with the test font; the recording renderer's 2D section
// opened by the host; and windows made from descriptions the way the window
// script makes them (attach, Init, PostInit).
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_WIDGETTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_WIDGETTESTSUPPORT_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/script/lua/lauxlib.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/graphics/TextTestSupport.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"
#include "tests/framework/windows/WindowTestSupport.h"

class WidgetHost : public RecordingHost {
public:
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags) override {
        requests.push_back(std::string("get ") + name.CStr() + " " + std::to_string(flags));
        return Find(name);
    }
    std::shared_ptr<TTexture> GetTextureWithMask(str name, str mask, uint32_t flags) override {
        requests.push_back(std::string("mask ") + name.CStr() + " " + mask.CStr() + " " +
                           std::to_string(flags));
        return Find(name);
    }
    TStringTable* GetStringTable() override { return stringTable; }
    str GetClipboardText() override { return str(clipboard.c_str()); }
    bool Begin2d() override {
        calls.push_back("Begin2d");
        gfxtest::RendererLog().in2d = true;
        return true;
    }
    void End2d() override {
        calls.push_back("End2d");
        gfxtest::RendererLog().in2d = false;
    }

    // A width x height texture in memory under name, every pixel fill
    // (0xAARRGGBB).
    std::shared_ptr<TTexture> AddTexture(const std::string& name, uint32_t width, uint32_t height,
                                         uint32_t fill = 0xFFFFFFFF) {
        std::shared_ptr<TTexture> texture = gfxtest::MakeFakeTexture(width, height);
        std::vector<uint32_t>& pixels = Pixels(texture);
        std::fill(pixels.begin(), pixels.end(), fill);
        textures[name] = texture;
        return texture;
    }
    static std::vector<uint32_t>& Pixels(const std::shared_ptr<TTexture>& texture) {
        return static_cast<gfxtest::TFakeTextureData*>(texture->GetData())->pixels;
    }

    std::map<std::string, std::shared_ptr<TTexture>> textures;
    std::vector<std::string> requests;
    TStringTable* stringTable = nullptr;
    std::string clipboard;

private:
    std::shared_ptr<TTexture> Find(str name) {
        auto found = textures.find(name.CStr());
        return found == textures.end() ? std::shared_ptr<TTexture>() : found->second;
    }
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeJournal().clear();
        ScriptDoubleLog().Clear();
        SoundDoubleLog().Clear();
        gfxtest::RendererLog().Reset();
        files.Add("fonts/test.mvec", textfix::TestFontBytes());
        host.appTasks = &appTasks;
        manager = new TWindowManager();
        host.manager = manager;
        screen = new TProbe<TScreen>("screen");
        manager->SetScreen(screen);
        script = new TWindowScript(nullptr);
        manager->SetScript(script);
        appTasks.Remove(script);
        ProbeJournal().clear();
    }
    void TearDown() override {
        delete manager;
        manager = nullptr;
        host.manager = nullptr;
        delete script;
        script = nullptr;
        textHost.cache.Clear();
    }

    // Attaches window to parent, then initialises it from the description (a
    // script table constructor) as the window script does; children, when
    // given, makes the window's children between Init and PostInit.
    template <class T>
    T* Make(TWindow* parent, T* window, const std::string& description,
            std::function<void(T*)> children = nullptr) {
        parent->AddChild(window, true);
        lua_State* L = script->GetState();
        const std::string code = "return " + description;
        if (luaL_loadbuffer(L, code.data(), code.size(), "description") != 0 ||
            lua_pcall(L, 0, 1, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return window;
        }
        TWindowStyle style(L);
        window->Init(&style);
        if (children) children(window);
        window->PostInit(&style);
        return window;
    }

    void Pump(int32_t type, int32_t x = 0, int32_t y = 0, int32_t param = 0, int32_t extra = 0) {
        TEvent event = MakeTestEvent(type, x, y, param, extra);
        manager->HandleEvent(&event);
    }
    // Draws a frame when one is due, which clears the dirty mark.
    void DrawFrame() {
        clock.Advance(100);
        Pump(kEventIdle);
    }
    ProbeModal* PushDialog(const char* name, int x, int y, int w, int h) {
        ProbeModal* dialog = new ProbeModal(name);
        dialog->SetPosition(x, y);
        dialog->SetSize(w, h);
        manager->PushModal(dialog);
        return dialog;
    }
    // A trace line of the window system holds the text.
    bool Traced(const std::string& text) const {
        for (const std::string& line : host.traces) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    FakeAppClock clock{1000};
    gfxtest::TFakeTextureScope fakeTextures;
    textfix::MemoryFiles files;
    textfix::TestTextHost textHost;
    WidgetHost host;
    TTaskList appTasks;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
    TWindowScript* script = nullptr;
};

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_WIDGETTESTSUPPORT_H
