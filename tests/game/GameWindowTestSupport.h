// Test support of the game's windows: the window script fixture with the
// game's window types registered, helpers to find windows by class and to
// make script functions.
#ifndef VELM_TESTS_GAME_GAMEWINDOWTESTSUPPORT_H
#define VELM_TESTS_GAME_GAMEWINDOWTESTSUPPORT_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/script/TLuaObjectWrapper.h"
#include "framework/windows/TText.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

// The script test host whose textures are real textures of fake data: a
// name in sizes loads with that size (the same object on every load).
class FakeDataTextureHost : public ScriptTestHost {
public:
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags) override {
        textureRequests.push_back(std::string(name.CStr()) + " " + std::to_string(flags));
        auto size = sizes.find(name.CStr());
        if (size == sizes.end()) return std::shared_ptr<TTexture>();
        std::shared_ptr<TTexture>& texture = loaded[name.CStr()];
        if (!texture) texture = gfxtest::MakeFakeTexture(size->second.x, size->second.y);
        return texture;
    }

    std::map<std::string, TPoint> sizes;
    std::map<std::string, std::shared_ptr<TTexture>> loaded;
};

// What a player reads of the window named name below root: whether it shows
// (false when there is none) and the label of the text window of that name
// ("(none)" when there is none).
inline bool ChildVisible(TWindow* root, const char* name) {
    TWindow* child = root->FindChild(name, -1);
    return child != nullptr && child->HasFlags(kWindowVisible);
}
inline std::string ChildText(TWindow* root, const char* name) {
    TText* text = FindTextWindow(root, name);
    return text ? text->GetLabel().CStr() : "(none)";
}

class GameWindowTest : public WindowScriptTest {
protected:
    // The texture host replaces the fixture's host for the whole test (it
    // is made after it, so it is the current window host; a fixture that
    // derives from this one may put its own host over it the same way).
    void SetUp() override {
        WindowScriptTest::SetUp();
        textureHost.appTasks = &appTasks;
        textureHost.manager = manager;
        gfxtest::RendererLog().Reset();
    }
    void TearDown() override {
        WindowScriptTest::TearDown();
        textureHost.manager = nullptr;
    }

    // The children of parent that are of class T, front to back.
    template <class T>
    static std::vector<T*> ChildrenOf(TWindow* parent) {
        std::vector<T*> out;
        for (TWindow* child : parent->GetChildren()) {
            if (T* t = KindCast<T>(child)) out.push_back(t);
        }
        return out;
    }

    // A function made from script text ("function() ... end").
    std::shared_ptr<TLuaFunction> Function(const std::string& text) {
        const std::string code = "return " + text;
        EXPECT_EQ(0, luaL_loadbuffer(L, code.data(), code.size(), "function"));
        EXPECT_EQ(0, lua_pcall(L, 0, 1, 0));
        return std::shared_ptr<TLuaFunction>(new TLuaFunction(L));
    }

    gfxtest::TFakeTextureScope fakeTextures;
    FakeDataTextureHost textureHost;
};

#endif  // VELM_TESTS_GAME_GAMEWINDOWTESTSUPPORT_H
