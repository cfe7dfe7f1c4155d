// The script function FillRect on the real DirectDraw 7 / Direct3D 7 device
// of the test machine: it draws at once, clipped to the screen window, and
// leaves the renderer's clip as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/TTaskList.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/win32/TRendererWindowHost.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {

// Draws with the script's FillRect on a real device and reads the pixels back from the back
// buffer. The host hands the window code its manager and task list; the fixture brings up the
// display first, then installs the host, then creates the manager and script that depend on both.
// Teardown runs the other way and puts the previous host back before the display goes.
class ScriptDeviceHost : public TRendererWindowHost {
public:
    bool HasApplication() override { return true; }
    TWindowManager* GetWindowManager() override { return manager; }
    TTaskList* GetAppTaskList() override { return &tasks; }
    TWindowManager* manager = nullptr;
    TTaskList tasks;
};

class ScriptFillRectDeviceTest : public DisplayFixture {
protected:
    ScriptFillRectDeviceTest() { realDevice = true; }

    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        // The base clip for the test; its last checks expect FillRect to leave exactly this one in
        // place.
        Renderer()->PushClipRect(TRect(0, 0, 480, 360));
        previousHost = SetWindowHost(&host);
        manager = new TWindowManager();
        host.manager = manager;
        manager->SetScreen(new TScreen());
        script = new TWindowScript(nullptr);
        manager->SetScript(script);
    }
    void TearDown() override {
        delete manager;
        host.manager = nullptr;
        // The task list is still holding the script, so it is taken out before the delete.
        host.tasks.Remove(script);
        delete script;
        SetWindowHost(previousHost);
        DisplayFixture::TearDown();
    }

    void Run(const std::string& code) {
        lua_State* L = script->GetState();
        ASSERT_EQ(0, luaL_loadbuffer(L, code.data(), code.size(), "test"));
        ASSERT_EQ(0, lua_pcall(L, 0, 0, 0));
    }
    DWORD At(DWORD x, DWORD y) {
        const SurfaceShot shot = CaptureWholeSurface(Context()->GetBackBuffer());
        EXPECT_FALSE(shot.pixels.empty());
        // The value matches none of the expected colours, so a failed capture cannot pass for a
        // good pixel.
        return shot.pixels.empty() ? 0xDEADu : shot.At(int(x), int(y));
    }

    FakeAppClock clock{5000};
    ScriptDeviceHost host;
    TWindowHost* previousHost = nullptr;
    TWindowManager* manager = nullptr;
    TWindowScript* script = nullptr;
};

TEST_F(ScriptFillRectDeviceTest, FillsAtOnceInsideTheScreenOnly) {
    ASSERT_TRUE(Platform()->IsDeviceReady());
    // A white ground makes untouched pixels differ from the red, blue and green fills that follow.
    Run("FillRect({0, 0, 480, 360}, {1, 1, 1, 1})");
    ASSERT_EQ(0xFFFFFFu, At(5, 5));
    Run("FillRect({-40, -40, 60, 50}, {1, 0, 0, 1}) "
        "FillRect({400, 300, 900, 900}, {0, 0, 1, 1}) "
        "FillRect({500, 10, 600, 20}, {0, 1, 0, 1})");
    // Right and bottom edges are exclusive: red is cut from {-40, -40, 60, 50} to 0,0,60,50, so
    // 59,49 is its last pixel and 60,10 stays white. Blue starts at 400,300, which leaves 399,299
    // white.
    struct Expect {
        const char* what;
        DWORD x, y, colour;
    } expected[] = {
        {"red from the clipped corner", 0, 0, 0xFF0000},
        {"red last pixel", 59, 49, 0xFF0000},
        {"right of red", 60, 10, 0xFFFFFF},
        {"blue up to the screen's corner", 479, 359, 0x0000FF},
        {"blue starts at its own corner", 399, 299, 0xFFFFFF},
        {"the fill outside the screen drew nothing", 470, 15, 0xFFFFFF},
    };
    for (const Expect& e : expected) EXPECT_EQ(e.colour, At(e.x, e.y)) << e.what;
    // The renderer's clip is back to the screen.
    EXPECT_EQ(480, Renderer()->GetClipRect().right);
    EXPECT_EQ(0, Renderer()->GetClipRect().left);
}

}  // namespace
