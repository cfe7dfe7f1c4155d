// The window core on the real DirectDraw 7 / Direct3D 7 device of the test
// machine: frames drawn by the window manager through the renderer and read
// back from the back buffer (the black screen, clipping to parents, a dialog
// over the screen).
#include "framework/core/win32/NoClassNameMacro.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/TEvent.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/win32/TRendererWindowHost.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {

// A running application on the real renderer.
class DeviceWindowHost : public TRendererWindowHost {
public:
    bool HasApplication() override { return true; }
    TWindowManager* GetWindowManager() override { return manager; }
    bool IsForeground() override { return true; }
    TWindowManager* manager = nullptr;
};

// Fills its whole area with one colour.
class FillWindow : public TWindow {
public:
    FillWindow(int x, int y, int w, int h, TVec4 colour) : mColour(colour) {
        SetPosition(x, y);
        SetSize(w, h);
    }
    void Draw() override {
        TRect client;
        GetClientRect(&client);
        GetWindowHost()->FillRect(client, mColour, std::shared_ptr<TTexture>());
    }

private:
    TVec4 mColour;
};

const DWORD kBlack = 0x000000;
const DWORD kRed = 0xFF0000;
const DWORD kBlue = 0x0000FF;
const DWORD kGreen = 0x00FF00;
const DWORD kWhite = 0xFFFFFF;

class RealDeviceWindowsTest : public DisplayFixture {
protected:
    RealDeviceWindowsTest() { realDevice = true; }

    void SetUp() override {
        DisplayFixture::SetUp();
        SetUpWindowed();
        // As the framework does when it sets the display mode.
        Renderer()->PushClipRect(TRect(0, 0, 480, 360));
        previousHost = SetWindowHost(&windowHost);
        manager = new TWindowManager();
        windowHost.manager = manager;
        screen = new TScreen();
        manager->SetScreen(screen);
    }
    void TearDown() override {
        delete manager;
        windowHost.manager = nullptr;
        SetWindowHost(previousHost);
        DisplayFixture::TearDown();
    }

    // White over everything, outside any frame, so the frame's own black
    // shows.
    void PaintWhite() {
        Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(1, 1, 1, 1), nullptr);
    }
    void Idle() {
        clock.Advance(20);
        TEvent event;
        MakeEvent(event, kEventIdle, 0, 0, 0, 0);
        manager->HandleEvent(&event);
    }
    SurfaceShot Read() {
        SurfaceShot p = CaptureWholeSurface(Context()->GetBackBuffer());
        EXPECT_FALSE(p.pixels.empty());
        return p;
    }

    FakeAppClock clock{5000};
    DeviceWindowHost windowHost;
    TWindowHost* previousHost = nullptr;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
};

TEST_F(RealDeviceWindowsTest, FirstIdleDrawsBlackScreenWindowsAndClipping) {
    ASSERT_TRUE(Platform()->IsDeviceReady());
    screen->AddChild(new FillWindow(20, 20, 100, 100, TVec4(1, 0, 0, 1)), true);
    TWindow* panel = new TWindow();  // draws nothing itself
    panel->SetPosition(200, 20);
    panel->SetSize(100, 100);
    screen->AddChild(panel, true);
    // Reaches beyond the panel: only the part inside it is drawn.
    panel->AddChild(new FillWindow(50, 50, 150, 150, TVec4(0, 0, 1, 1)), true);
    PaintWhite();
    ASSERT_EQ(Read().At(5, 5), kWhite);
    Idle();
    const SurfaceShot p = Read();
    ASSERT_EQ(p.width, 480);
    struct Expect {
        const char* what;
        DWORD x, y, colour;
    } expected[] = {
        {"screen cleared to black", 5, 5, kBlack},
        {"screen cleared far corner", 470, 350, kBlack},
        {"red window", 50, 50, kRed},
        {"red window last pixel", 119, 119, kRed},
        {"right of red window", 120, 50, kBlack},
        {"blue inside the panel", 275, 100, kBlue},
        {"blue cut at the panel's right", 350, 100, kBlack},
        {"blue cut at the panel's bottom", 275, 150, kBlack},
    };
    for (const Expect& e : expected) EXPECT_EQ(p.At(e.x, e.y), e.colour) << e.what;
}

TEST_F(RealDeviceWindowsTest, DialogDrawsOverTheScreen) {
    screen->AddChild(new FillWindow(20, 20, 200, 200, TVec4(1, 0, 0, 1)), true);
    Idle();
    TModalWindow* dialog = new TModalWindow();
    dialog->SetPosition(100, 100);
    dialog->SetSize(200, 150);
    manager->PushModal(dialog);
    dialog->AddChild(new FillWindow(0, 0, 200, 150, TVec4(0, 1, 0, 1)), true);
    PaintWhite();
    Idle();
    const SurfaceShot p = Read();
    struct Expect {
        const char* what;
        DWORD x, y, colour;
    } expected[] = {
        {"screen's window under the dialog's corner", 50, 50, kRed},
        {"dialog over the red window", 150, 150, kGreen},
        {"dialog beyond the red window", 250, 200, kGreen},
        // Under a dialog the screen draws nothing of its own.
        {"screen not cleared under a dialog", 400, 320, kWhite},
    };
    for (const Expect& e : expected) EXPECT_EQ(p.At(e.x, e.y), e.colour) << e.what;
}

}  // namespace
