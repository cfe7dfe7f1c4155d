// Test support of the game's windows: the window script fixture with the
// game's window types registered, helpers to find windows by class and to
// make script functions.
#ifndef VELM_TESTS_GAME_GAMEWINDOWTESTSUPPORT_H
#define VELM_TESTS_GAME_GAMEWINDOWTESTSUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "framework/script/TLuaObjectWrapper.h"
#include "tests/framework/graphics/doubles/GraphicsDoubles.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

class GameWindowTest : public WindowScriptTest {
protected:
    void SetUp() override {
        WindowScriptTest::SetUp();
        gfxtest::RendererLog().Reset();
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
};

#endif  // VELM_TESTS_GAME_GAMEWINDOWTESTSUPPORT_H
