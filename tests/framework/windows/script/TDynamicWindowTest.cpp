// Dynamic windows on the real window script: children built from a layout
// file or a script text, rebuilt by UpdateDynamicContent and by typing
// messages through the updater, and the updater's life against the
// window's and the manager's.
#include "framework/script/TMessage.h"
#include "framework/windows/DynamicWindowFunctions.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

namespace {

class TDynamicWindowTest : public WindowScriptTest {
protected:
    void SetUp() override {
        WindowScriptTest::SetUp();
        script->AddWindowType("DynamicWindow", &TDynamicWindow::Create);
        // Each build makes one child named after the build's number, wider
        // each time.
        AddFile("dyn/list.lua",
                "gBuilds = (gBuilds or 0) + 1 "
                "MakeDialog({ Window({ name = 'item' .. gBuilds, x = 0, y = 0, w = 30 * gBuilds, h = 20 }) })");
    }

    TDynamicWindow* Dynamic(const char* name) {
        return TDynamicWindow::Cast(screen->FindChild(name, -1));
    }

    std::vector<std::string> ChildNames(TWindow* window) const {
        std::vector<std::string> names;
        for (TWindow* child : window->GetChildren()) names.push_back(child->GetName().CStr());
        return names;
    }

    void PostTyping() {
        manager->DeliverMessage(new TMessage(kDynamicUpdate, "field", nullptr));
    }
};

TEST_F(TDynamicWindowTest, BuildsFromTheContentsFileAndRebuildsToOneSetOfChildren) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua' }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(ChildNames(dyn), std::vector<std::string>{"item1"});
    EXPECT_EQ(dyn->GetWidth(), 30);  // fitted to the children
    EXPECT_EQ(dyn->GetHeight(), 20);
    TWindow* first = dyn->FindChild("item1", 1);

    UpdateDynamicContent("dyn");
    UpdateDynamicContent("dyn");
    EXPECT_EQ(ChildNames(dyn), std::vector<std::string>{"item3"});
    EXPECT_EQ(dyn->GetWidth(), 90);
    EXPECT_TRUE(manager->IsDeletionPending(first));
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(screen->FindChild("item2", -1), nullptr);
    EXPECT_EQ(script->GetCurrentWindow(), screen);  // the window stack is as before
}

TEST_F(TDynamicWindowTest, InitFalseWaitsForARebuild) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua', init = false }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    EXPECT_TRUE(dyn->GetChildren().empty());
    EXPECT_EQ("nil", Eval("gBuilds"));
    UpdateDynamicContent("dyn");
    EXPECT_EQ(ChildNames(dyn), std::vector<std::string>{"item1"});
}

TEST_F(TDynamicWindowTest, TypingRebuildsThroughTheUpdaterAndTheMessageGoesOn) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua', init = false,"
        " ontext = true }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    EXPECT_TRUE(dyn->HasUpdater());
    manager->DeliverMessage(new TMessage(kButtonPress, "button", nullptr));
    EXPECT_TRUE(dyn->GetChildren().empty());  // other kinds: nothing
    PostTyping();
    EXPECT_EQ(ChildNames(dyn), std::vector<std::string>{"item1"});

    // The updater never consumes a message.
    TDynamicWindow::AutoUpdater updater(dyn, std::make_shared<bool>(false));
    TMessage typing(kDynamicUpdate, "field", nullptr);
    EXPECT_FALSE(updater.OnMessage(&typing));
    EXPECT_EQ(ChildNames(dyn), std::vector<std::string>{"item2"});
    TMessage other(kCloseWindow, "x", nullptr);
    EXPECT_FALSE(updater.OnMessage(&other));
}

TEST_F(TDynamicWindowTest, WithoutOntextTypingDoesNothing) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua', init = false }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    EXPECT_FALSE(dyn->HasUpdater());
    PostTyping();
    EXPECT_TRUE(dyn->GetChildren().empty());
}

TEST_F(TDynamicWindowTest, ScriptTextBuildsInTheScriptsCurrentWindow) {
    // At set-up the window itself is current, so the text's windows are its
    // children; later runs place them in whatever window is current.
    Run("MakeDialog({ DynamicWindow({ name = 'dyn',"
        " script = \"gTexts = (gTexts or 0) + 1 MakeDialog({ Window({ name = 'text' .. gTexts,"
        " w = 12, h = 7 }) })\" }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(ChildNames(dyn), std::vector<std::string>{"text1"});
    EXPECT_EQ(dyn->GetWidth(), 12);
    UpdateDynamicContent("dyn");
    EXPECT_TRUE(dyn->GetChildren().empty());
    EXPECT_NE(screen->FindChild("text2", 1), nullptr);
}

TEST_F(TDynamicWindowTest, MissingContentsFileLeavesNoChildrenAndStillFits) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/absent.lua', w = 5, h = 6 }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    EXPECT_TRUE(dyn->GetChildren().empty());
    EXPECT_EQ(dyn->GetWidth(), 5);
    EXPECT_EQ(dyn->GetHeight(), 6);
}

TEST_F(TDynamicWindowTest, UpdateDynamicContentIgnoresUnknownNamesAndOtherKinds) {
    Run("MakeDialog({ Window({ name = 'plain' }),"
        " DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua' }) })");
    UpdateDynamicContent("plain");
    UpdateDynamicContent("nobody");
    EXPECT_EQ("1", Eval("gBuilds"));
    EXPECT_EQ(TDynamicWindow::Cast(nullptr), nullptr);
    EXPECT_EQ(TDynamicWindow::Cast(screen->FindChild("plain", 1)), nullptr);
    TWindow* dyn = screen->FindChild("dyn", 1);
    EXPECT_EQ(TDynamicWindow::Cast(dyn), dyn);
    EXPECT_STREQ(dyn->GetClassName(), "TDynamicWindow");
    EXPECT_EQ(TDynamicWindow::ClassId(), MakeClassId(&TDynamicWindow::Create));
}

TEST_F(TDynamicWindowTest, SecondInitReplacesTheUpdater) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua', init = false,"
        " ontext = true }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    Run("gStyleUnderTest = { contents = 'dyn/list.lua', ontext = true }");
    lua_pushstring(L, "gStyleUnderTest");
    lua_gettable(L, LUA_GLOBALSINDEX);
    TWindowStyle style(L);
    dyn->Init(&style);
    PostTyping();
    EXPECT_EQ("1", Eval("gBuilds"));  // one updater rebuilt once
}

TEST_F(TDynamicWindowTest, WindowDestroyedFirstTakesItsUpdaterAlong) {
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua', ontext = true }) })");
    TDynamicWindow* dyn = Dynamic("dyn");
    ASSERT_NE(dyn, nullptr);
    screen->RemoveChild(dyn);
    delete dyn;
    PostTyping();  // reaches no updater (a stale one would touch freed memory)
    EXPECT_EQ("1", Eval("gBuilds"));
}

TEST_F(TDynamicWindowTest, ManagerDestroyedFirstLeavesTheUpdaterToIt) {
    // One window in the tree, one outside it that outlives the manager.
    Run("MakeDialog({ DynamicWindow({ name = 'dyn', contents = 'dyn/list.lua', ontext = true }) })");
    TDynamicWindow* loose = new TDynamicWindow();
    Run("gStyleUnderTest = { ontext = true }");
    lua_pushstring(L, "gStyleUnderTest");
    lua_gettable(L, LUA_GLOBALSINDEX);
    {
        TWindowStyle style(L);
        loose->Init(&style);
    }
    EXPECT_TRUE(loose->HasUpdater());
    delete manager;  // deletes both updaters, then the tree
    manager = nullptr;
    host.manager = nullptr;
    EXPECT_FALSE(loose->HasUpdater());
    delete loose;  // must not touch the deleted updater
    manager = new TWindowManager();  // for TearDown
    host.manager = manager;
}

}  // namespace
