// End to end: a package built with the project's package tool holds a main
// script (source) and a module precompiled by the chunk tool; the main
// function runs as the script's coroutine on a real task list.
#include <gtest/gtest.h>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TFileMapHandler.h"
#include "framework/core/TTaskList.h"
#include "framework/script/TScript.h"
#include "ScriptTestSupport.h"

using namespace script_test;

namespace {

class ScriptPackageTest : public ScriptFixture {
protected:
    ScriptPackageTest() { MountPackage(GetFileNameMap(), "::script_e2e.qvp"); }
    ~ScriptPackageTest() override { ResetFileSystem(); }
};

TEST_F(ScriptPackageTest, MainFunctionFromAPackageYieldsAndResumesPerTick) {
    ASSERT_TRUE(FileExists("e2e/main.lua")) << "script_e2e.qvp missing or not mounted";
    ASSERT_TRUE(FileExists("e2e/counter.luc"));
    EXPECT_FALSE(GetFileSource("e2e/main.lua").IsEmpty());

    TTaskList tasks;
    TScript* script = new TScript;
    tasks.Add(script);
    lua_State* L = script->GetState();

    ASSERT_TRUE(script->RunScript("e2e/main.lua")) << Log();
    EXPECT_EQ(LUA_TTABLE, GlobalType(L, "Counter"));  // the precompiled module ran
    EXPECT_TRUE(script->IsScheduled());
    EXPECT_TRUE(script->IsYielded());
    EXPECT_EQ(1, GlobalNumber(L, "gTicks"));

    for (int tick = 2; tick <= 5; ++tick) {
        FakeTime() += 16;
        tasks.RunAll(0);
        EXPECT_EQ(tick, GlobalNumber(L, "gTicks"));
        EXPECT_TRUE(script->IsYielded());
    }
    EXPECT_EQ(LUA_TNIL, GlobalType(L, "gWaited"));

    // The same file by its "assets/" name, in a second script of its own.
    TScript second;
    ASSERT_TRUE(second.RunScript("assets/e2e/main.lua"));
    EXPECT_EQ(1, GlobalNumber(second.GetState(), "gTicks"));
    EXPECT_EQ("", Log());
}

}  // namespace
