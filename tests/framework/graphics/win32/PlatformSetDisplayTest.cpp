// The display set-up: initial device state, the decision and fallback table,
// re-parenting into a host window, SetFullscreen. DirectDraw is the test
// double; the window is real.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

const char kBoxOutOfMemory[] =
    "You cannot run this application at your current screen resolution or bit depth (out of "
    "memory). Change your display settings and run again. Closing other applications might "
    "also help.";
const char kBoxPalette8[] =
    "You cannot run this application when your video mode is 8 bits or less. Change your "
    "display settings and run again.";
const char kBoxResolution[] =
    "You cannot run this application at your current screen resolution. Change your display "
    "settings and run again.";
const char kBox256[] =
    "DirectX requires that you have your screen set to 256 color mode or higher for any "
    "DirectX application to run. Please go to your control panel and select 256 color mode or "
    "install new video drivers to run this game. Exiting.";
const char kBoxWindowMemory[] =
    "Cannot run in a window: Insufficient video memory. Switching to full screen.";
const char kBoxFallbackFailed[] =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try "
    "changing the screen resolution and color depth. If that fails, then your video card does "
    "not support this game.";
const char kBoxFullscreenFailed[] =
    "Failed to initialize full screen mode. Your video card is not supported. Trying to run in "
    "a window.";
const char kBoxWindowedFailed[] = "Failed to initialize windowed mode. Trying full screen.";
const char kBoxNoDevice[] =
    "Sorry, but this product isn't compatible with your display. Try using a different display, "
    "if you have the option.";

std::string RS(int state, unsigned long value) {
    char text[64];
    snprintf(text, sizeof(text), "device.RS %d=%lu", state, value);
    return text;
}

std::string TSS(int state, unsigned long value) {
    char text[64];
    snprintf(text, sizeof(text), "device.TSS 0 %d=%lu", state, value);
    return text;
}

class PlatformSetDisplayTest : public DisplayFixture {
protected:
    // The state calls (render and stage states) after the device was made.
    std::vector<std::string> StateCallsAfterCreate() {
        std::vector<std::string> out;
        const int start = world->Find("d3d.CreateDevice");
        for (size_t i = start < 0 ? 0 : start; i < world->calls.size(); ++i) {
            const std::string& c = world->calls[i];
            if (c.compare(0, 9, "device.RS") == 0 || c.compare(0, 10, "device.TSS") == 0)
                out.push_back(c);
        }
        return out;
    }
    void ExpectBox(size_t index, HWND owner, const char* text, UINT type) {
        ASSERT_LT(index, host.boxes.size());
        EXPECT_EQ(owner, host.boxes[index].owner) << index;
        EXPECT_EQ(text, host.boxes[index].text) << index;
        EXPECT_EQ("Error", host.boxes[index].caption) << index;
        EXPECT_EQ(type, host.boxes[index].type) << index;
    }
};

TEST_F(PlatformSetDisplayTest, WindowedSetUpPutsTheDeviceInItsInitialState) {
    SetUpWindowed();
    ASSERT_TRUE(Platform()->IsDeviceReady());
    EXPECT_FALSE(Platform()->IsFullscreen());
    // Normal and multithreaded: the cursor thread blits while frames render.
    EXPECT_TRUE(world->Has("dd.SetCooperativeLevel 408"));
    EXPECT_TRUE(world->Has("dd.CreateSurface back caps=2040 flags=7 480x360"));
    EXPECT_TRUE(world->Has("dd.CreateSurface zbuffer caps=24000 flags=1007 480x360"));
    EXPECT_TRUE(world->Has("d3d.CreateDevice tnl"));

    const std::vector<std::string> expected = {
        RS(D3DRENDERSTATE_AMBIENT, 0xFFFFFFFF),
        RS(D3DRENDERSTATE_ZENABLE, 1),
        RS(D3DRENDERSTATE_ZWRITEENABLE, 1),
        RS(D3DRENDERSTATE_COLORVERTEX, 1),
        RS(D3DRENDERSTATE_LIGHTING, 1),
        RS(D3DRENDERSTATE_NORMALIZENORMALS, 1),
        RS(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, 0),
        RS(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, 0),
        RS(D3DRENDERSTATE_SPECULARMATERIALSOURCE, 0),
        RS(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, 0),
        RS(D3DRENDERSTATE_SRCBLEND, 5),
        RS(D3DRENDERSTATE_DESTBLEND, 6),
        RS(D3DRENDERSTATE_ALPHABLENDENABLE, 1),
        RS(D3DRENDERSTATE_WRAP0, 0),
        TSS(D3DTSS_MAGFILTER, 2),
        TSS(D3DTSS_MINFILTER, 2),
        TSS(D3DTSS_MIPFILTER, 3),
        TSS(D3DTSS_COLORARG1, 2),
        TSS(D3DTSS_COLORARG2, 1),
        TSS(D3DTSS_COLOROP, 4),
        TSS(D3DTSS_ALPHAARG1, 2),
        TSS(D3DTSS_ALPHAARG2, 1),
        TSS(D3DTSS_ALPHAOP, 4),
        RS(D3DRENDERSTATE_ALPHATESTENABLE, 1),
        RS(D3DRENDERSTATE_ALPHAREF, 1),
        RS(D3DRENDERSTATE_ALPHAFUNC, 7),
        RS(D3DRENDERSTATE_SHADEMODE, 2),
        // Step 27, ambient light (1, 1, 1, 1), is the value the first entry
        // set: the device state cache does not send it again.
    };
    EXPECT_EQ(expected, StateCallsAfterCreate());

    // World, view and projection set; the perspective of a 480 x 360
    // display: m00 = cot(pi/8) * 0.75, m11 = cot(pi/8), m22 = 1000/999.9.
    ASSERT_EQ(1u, world->transforms.count(D3DTRANSFORMSTATE_PROJECTION));
    const D3DMATRIX& p = world->transforms[D3DTRANSFORMSTATE_PROJECTION];
    EXPECT_NEAR(2.4142136 * 0.75, p._11, 1e-5);
    EXPECT_NEAR(2.4142136, p._22, 1e-5);
    EXPECT_NEAR(1000.0 / 999.9, p._33, 1e-5);
    EXPECT_EQ(1.0f, p._34);
    EXPECT_NEAR(-0.1 * 1000.0 / 999.9, p._43, 1e-5);
    EXPECT_EQ(1.0f, world->transforms[D3DTRANSFORMSTATE_WORLD]._11);
    EXPECT_EQ(1.0f, world->transforms[D3DTRANSFORMSTATE_VIEW]._44);
    // The material.
    EXPECT_EQ(1.0f, world->material.diffuse.r);
    EXPECT_EQ(0.5f, world->material.ambient.g);
    EXPECT_EQ(1.0f, world->material.ambient.a);
    EXPECT_EQ(1.0f, world->material.specular.b);
    EXPECT_EQ(0.0f, world->material.emissive.r);
    EXPECT_EQ(1.0f, world->material.emissive.a);
    EXPECT_EQ(1.0f, world->material.power);

    // One present step with whatever the back buffer held, then the asset
    // restore and the listeners.
    EXPECT_TRUE(world->Has("front.Blt"));
    EXPECT_EQ(1, host.releaseWalks);
    EXPECT_EQ(1, host.restoreWalks);
    EXPECT_EQ(1, host.restoreListenerRuns);
    EXPECT_EQ(1, host.displayChanged);
    EXPECT_EQ(1, host.defaultCursors);
    EXPECT_GE(host.dirty, 1);
    EXPECT_EQ(world->back, Data()->mRenderTarget);
    EXPECT_EQ(world->back, Data()->mScreenTarget);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.exits.empty());

    // The window: windowed frame without maximise box, client 480 x 360,
    // shown, centred on its monitor.
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(0x00CE0000, style & 0x00CE0000);
    EXPECT_EQ(0, style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(480, client.right);
    EXPECT_EQ(360, client.bottom);
    RECT wr;
    GetWindowRect(window, &wr);
    MONITORINFO info;
    info.cbSize = sizeof(info);
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    const int monitorWidth = info.rcMonitor.right - info.rcMonitor.left;
    EXPECT_EQ(info.rcMonitor.left + (monitorWidth - (wr.right - wr.left)) / 2, wr.left);
}

TEST_F(PlatformSetDisplayTest, SameModeChangesNothingUnlessForced) {
    SetUpWindowed();
    const size_t calls = world->calls.size();
    Platform()->SetDisplay(480, 360, false, false, false, false);
    EXPECT_EQ(calls, world->calls.size());
    EXPECT_EQ(1, host.releaseWalks);
    EXPECT_EQ(1, world->directDrawCreated);

    Platform()->SetDisplay(480, 360, false, true, false, false);
    EXPECT_EQ(2, world->directDrawCreated);
    EXPECT_EQ(2, host.releaseWalks);
    EXPECT_TRUE(Platform()->IsDeviceReady());
    // The default cursor is offered by the first set-up only.
    EXPECT_EQ(1, host.defaultCursors);
}

TEST_F(PlatformSetDisplayTest, ReentryOnlySleeps) {
    MakeRenderer();
    Data()->mInSetDisplay = true;
    Platform()->SetDisplay(480, 360, false, true, false, false);
    EXPECT_EQ(std::vector<uint32_t>{50}, host.sleeps);
    EXPECT_EQ(0, world->directDrawCreated);
    EXPECT_TRUE(Data()->mInSetDisplay);
    Data()->mInSetDisplay = false;
}

TEST_F(PlatformSetDisplayTest, RefusalsBeforeAnyDevice) {
    MakeRenderer();
    host.hasApplication = false;
    Platform()->SetDisplay(480, 360, false, true, false, false);
    EXPECT_FALSE(Data()->mInSetDisplay);
    host.hasApplication = true;

    host.minimised = true;
    Platform()->SetDisplay(480, 360, false, true, false, false);
    EXPECT_EQ(std::vector<uint32_t>{100}, host.sleeps);
    host.minimised = false;

    host.visible = false;
    Platform()->SetDisplay(480, 360, false, false, false, false);
    EXPECT_EQ(0, world->directDrawCreated);
    // Forced, an unusable window is set up anyway.
    Platform()->SetDisplay(480, 360, false, true, false, false);
    EXPECT_EQ(1, world->directDrawCreated);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PlatformSetDisplayTest, LowMemoryVideoForcesSixteenBitFullScreen) {
    MakeRenderer();
    Data()->mLowMemoryVideo = true;
    Platform()->SetDisplay(480, 360, false, false, false, false);
    EXPECT_TRUE(host.HasTrace("SetDisplay Forcing Fullscreen (MEMORY)"));
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_TRUE(world->Has("dd.SetCooperativeLevel 411"));
    EXPECT_TRUE(world->Has("dd.SetDisplayMode 480x360x16"));
    EXPECT_TRUE(host.HasTrace("Created screen at 16 bpp."));
    EXPECT_TRUE(Data()->mFullscreenWorked);
    EXPECT_FALSE(Platform()->SetFullscreen(false));
}

TEST_F(PlatformSetDisplayTest, LowMemoryVideoInParentHostModeEndsTheProcess) {
    MakeRenderer();
    Data()->mLowMemoryVideo = true;
    host.parentHostMode = true;
    Platform()->SetDisplay(480, 360, false, false, false, false);
    ExpectBox(0, nullptr, kBoxOutOfMemory, 0x30);
    EXPECT_EQ(std::vector<int>{-1}, host.exits);
    EXPECT_EQ(0, world->directDrawCreated);
    EXPECT_FALSE(Data()->mInSetDisplay);
}

TEST_F(PlatformSetDisplayTest, PaletteDesktopGoesFullScreenWithoutABox) {
    host.desktopColours = 256;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, false, false, false, false);
    EXPECT_TRUE(host.HasTrace("SetDisplay Forcing Fullscreen (PALLETTED)"));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_TRUE(Platform()->IsDeviceReady());
    EXPECT_FALSE(Platform()->SetFullscreen(false));
}

TEST_F(PlatformSetDisplayTest, SmallDesktopGoesFullScreen) {
    host.desktopWidth = 480;
    host.desktopHeight = 360;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, false, false, false, false);
    EXPECT_TRUE(host.HasTrace("SetDisplay Forcing Fullscreen (SMALL)"));
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_FALSE(Platform()->SetFullscreen(false));
    EXPECT_TRUE(host.boxes.empty());
}

struct HostRefusal {
    const char* what;
    int colours, width, height;
    bool outOfMemory;
    const char* box;
};

TEST_F(PlatformSetDisplayTest, InAHostWindowAnUnfitDesktopEndsTheProcess) {
    const HostRefusal cases[] = {
        {"palette", 256, 1024, 768, false, kBoxPalette8},
        {"too small", -1, 480, 360, false, kBoxResolution},
        {"out of video memory", -1, 1024, 768, true, kBoxOutOfMemory},
    };
    HWND parent = MakeTestWindow("host", 480, 360);
    MakeRenderer();
    for (const HostRefusal& c : cases) {
        host.boxes.clear();
        host.exits.clear();
        host.hostWindow = parent;
        host.desktopColours = c.colours;
        host.desktopWidth = c.width;
        host.desktopHeight = c.height;
        Platform()->UpdateDesktopMode();
        // The flag as a failed windowed display leaves it.
        world->Inject("dd.CreateSurface", DDERR_OUTOFVIDEOMEMORY, c.outOfMemory ? 1 : 0);
        if (c.outOfMemory) {
            host.hostWindow = nullptr;
            host.foreground = HWND(1);  // background: no fallback
            Platform()->SetDisplay(480, 360, false, true, true, false);
            host.foreground = nullptr;
            ASSERT_TRUE(Context()->IsOutOfVideoMemory()) << c.what;
            host.hostWindow = parent;
            host.now += 1000;  // past the host window's retry interval
        }
        const int made = world->directDrawCreated;
        Platform()->SetDisplay(480, 360, false, true, false, true);
        ASSERT_EQ(1u, host.boxes.size()) << c.what;
        ExpectBox(0, nullptr, c.box, 0x30);
        EXPECT_EQ(std::vector<int>{-1}, host.exits) << c.what;
        EXPECT_EQ(made, world->directDrawCreated) << c.what;
    }
    DestroyWindow(parent);
}

TEST_F(PlatformSetDisplayTest, SixteenColourDesktopIsFatal) {
    host.desktopColours = 16;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, true, false, false, false);
    ExpectBox(0, nullptr, kBox256, 0);
    EXPECT_EQ(std::vector<int>{-1}, host.exits);
    EXPECT_TRUE(Data()->mBroken);
    // Any later set-up ends the process at once.
    Platform()->SetDisplay(640, 480, true, true, false, false);
    EXPECT_EQ((std::vector<int>{-1, -1}), host.exits);
    EXPECT_EQ(1u, host.boxes.size());
}

TEST_F(PlatformSetDisplayTest, BackgroundFailureMarksForRestore) {
    host.foreground = HWND(1);
    MakeRenderer();
    world->Inject("DirectDrawCreateEx", E_FAIL);
    Platform()->SetDisplay(480, 360, false, false, false, false);
    EXPECT_TRUE(host.HasTrace("SetDisplay marking DirectX Broken: ACTIVE, BACKGROUND"));
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_EQ(host.now, Data()->mRestoreMarkTime);
    EXPECT_TRUE(host.boxes.empty());

    host.activationChanged = true;
    host.active = false;
    world->Inject("DirectDrawCreateEx", E_FAIL);
    Platform()->SetDisplay(480, 360, false, true, false, false);
    EXPECT_TRUE(host.HasTrace("SetDisplay marking DirectX Broken: INACTIVE, BACKGROUND"));
}

TEST_F(PlatformSetDisplayTest, WindowedFailureFallsBackToFullScreenThenGivesUp) {
    MakeRenderer();
    // No DirectDraw at all: the window fails, then full screen fails on the
    // default device and finds no other.
    world->displayDevices = {nullptr};
    world->Inject("DirectDrawCreateEx", E_FAIL, 2);
    Platform()->SetDisplay(480, 360, false, false, false, false);
    ASSERT_EQ(3u, host.boxes.size());
    ExpectBox(0, nullptr, kBoxWindowedFailed, 0);
    ExpectBox(1, nullptr, kBoxNoDevice, MB_ICONERROR);
    ExpectBox(2, window, kBoxFallbackFailed, 0x10);
    EXPECT_TRUE(host.HasTrace("Failed to create a DirectDraw device after trying all GUIDs"));
    EXPECT_TRUE(host.HasTrace("ERROR FALLBACK FAILED"));
    EXPECT_EQ(std::vector<int>{0}, host.quits);
    EXPECT_TRUE(Data()->mBroken);
    EXPECT_TRUE(host.exits.empty());
    EXPECT_FALSE(Data()->mInSetDisplay);
}

TEST_F(PlatformSetDisplayTest, QuietFallbackShowsNoWindowedBox) {
    MakeRenderer();
    world->Inject("DirectDrawCreateEx", E_FAIL);  // the window only
    Platform()->SetDisplay(480, 360, false, false, true, false);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_TRUE(Platform()->IsDeviceReady());
    EXPECT_FALSE(Data()->mInFallback);
}

TEST_F(PlatformSetDisplayTest, FullScreenFailureFallsBackToAWindow) {
    MakeRenderer();
    world->displayDevices = {nullptr};
    world->Inject("dd.SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET);
    Platform()->SetDisplay(480, 360, true, false, false, false);
    ASSERT_EQ(2u, host.boxes.size());
    ExpectBox(0, nullptr, kBoxNoDevice, MB_ICONERROR);
    // Shown after the windowed set-up has returned.
    ExpectBox(1, nullptr, kBoxFullscreenFailed, 0);
    EXPECT_FALSE(Platform()->IsFullscreen());
    EXPECT_TRUE(Platform()->IsDeviceReady());
    EXPECT_FALSE(Data()->mInFallback);
}

TEST_F(PlatformSetDisplayTest, OutOfVideoMemoryInAWindowSwitchesToFullScreen) {
    MakeRenderer();
    world->Inject("dd.CreateSurface", DDERR_OUTOFVIDEOMEMORY);  // the primary surface
    Platform()->SetDisplay(480, 360, false, false, false, false);
    ASSERT_EQ(1u, host.boxes.size());
    ExpectBox(0, nullptr, kBoxWindowMemory, 0);
    EXPECT_TRUE(Context()->IsOutOfVideoMemory());
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_TRUE(Platform()->IsDeviceReady());
    // From now on a windowed request is forced to full screen with a trace.
    Platform()->SetDisplay(640, 480, false, false, false, false);
    EXPECT_TRUE(host.HasTrace("SetDisplay Forcing Fullscreen (MEMORY)"));
    EXPECT_FALSE(Platform()->SetFullscreen(false));
}

TEST_F(PlatformSetDisplayTest, FullScreenFailureAfterItWorkedWaitsForRestore) {
    MakeRenderer();
    Platform()->SetDisplay(640, 480, true, false, false, false);
    ASSERT_TRUE(Data()->mFullscreenWorked);
    host.sleeps.clear();
    world->Inject("DirectDrawCreateEx", E_FAIL);
    world->displayDevices = {nullptr};
    Platform()->SetDisplay(640, 480, true, true, false, false);
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_EQ(std::vector<uint32_t>{150}, host.sleeps);
    // The first set-up made a display, so no box about the display device.
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PlatformSetDisplayTest, VantroModeIsAlwaysWindowedAndQuiet) {
    host.vantro = true;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, true, false, false, false);
    EXPECT_FALSE(Platform()->IsFullscreen());
    EXPECT_TRUE(Platform()->IsDeviceReady());
    world->Inject("DirectDrawCreateEx", E_FAIL);
    Platform()->SetDisplay(480, 360, true, true, false, false);
    // The windowed failure falls back without its box; the full-screen
    // request of the fallback becomes windowed again and succeeds.
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(Platform()->IsFullscreen());
    EXPECT_TRUE(Platform()->IsDeviceReady());
}

TEST_F(PlatformSetDisplayTest, HostWindowRetriesAtMostOnceASecond) {
    HWND parent = MakeTestWindow("host", 480, 360);
    host.embedded = true;
    host.hostWindow = parent;
    MakeRenderer();
    world->Inject("DirectDrawCreateEx", E_FAIL);
    Platform()->SetDisplay(480, 360, false, false, false, true);
    EXPECT_TRUE(Data()->mNeedsRestore);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(1, world->Count("DirectDrawCreateEx"));
    // The pump's retry right away, and 999 ms later: nothing.
    Platform()->Restore();
    host.now += 999;
    Platform()->Restore();
    EXPECT_EQ(1, world->Count("DirectDrawCreateEx"));
    host.now += 1;
    Platform()->Restore();
    EXPECT_EQ(2, world->Count("DirectDrawCreateEx"));
    EXPECT_TRUE(Platform()->IsDeviceReady());
    DestroyWindow(parent);
}

TEST_F(PlatformSetDisplayTest, EmbeddedSetUpReparentsAndScales) {
    HWND parent = MakeTestWindow("host", 720, 540);
    ShowWindow(parent, SW_SHOW);
    host.embedded = true;
    host.hostWindow = parent;
    host.scale = 1.5f;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, false, false, false, true);
    ASSERT_TRUE(Platform()->IsDeviceReady());
    EXPECT_EQ(parent, GetParent(window));
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(WS_CHILD | WS_VISIBLE, style & (WS_CHILD | WS_VISIBLE | WS_POPUP | WS_CAPTION));
    EXPECT_EQ(0, GetWindowLongA(window, GWL_EXSTYLE));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(720, client.right);
    EXPECT_EQ(540, client.bottom);
    EXPECT_EQ(window, Context()->GetClipWindow());
    // Back buffer and z-buffer at the host's scale; the window keeps its
    // placement (flag 2).
    EXPECT_TRUE(world->Has("dd.CreateSurface back caps=2040 flags=7 720x540"));
    EXPECT_TRUE(world->Has("dd.CreateSurface zbuffer caps=24000 flags=1007 720x540"));
    EXPECT_EQ(style, GetWindowLongA(window, GWL_STYLE));
    // The device viewport of the whole play area is the whole back buffer.
    Platform()->SetViewport(0, 0, 480, 360);
    EXPECT_EQ(0u, world->viewport.dwX);
    EXPECT_EQ(720u, world->viewport.dwWidth);
    EXPECT_EQ(540u, world->viewport.dwHeight);
    SetParent(window, nullptr);
    DestroyWindow(parent);
}

TEST_F(PlatformSetDisplayTest, LostHostWindowEndsTheProcess) {
    HWND parent = MakeTestWindow("host", 480, 360);
    DestroyWindow(parent);
    host.embedded = true;
    host.hostWindow = parent;
    MakeRenderer();
    Platform()->SetDisplay(480, 360, false, false, false, true);
    EXPECT_TRUE(host.HasTrace("Error: mExternalWindowParent is lost, exiting!"));
    EXPECT_EQ(std::vector<int>{-1}, host.exits);
    EXPECT_EQ(0, world->directDrawCreated);
}

TEST_F(PlatformSetDisplayTest, SetFullscreenSwitchesBothWays) {
    SetUpWindowed();
    EXPECT_TRUE(Platform()->SetFullscreen(true));
    EXPECT_TRUE(Platform()->IsFullscreen());
    EXPECT_TRUE(world->Has("dd.SetDisplayMode 480x360x32"));
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(Platform()->SetFullscreen(false));
    EXPECT_FALSE(Platform()->IsFullscreen());
    int w = 0, h = 0;
    bool full = true;
    Platform()->GetDisplaySize(&w, &h, &full);
    EXPECT_EQ(480, w);
    EXPECT_EQ(360, h);
    EXPECT_FALSE(full);
}

TEST_F(PlatformSetDisplayTest, WindowAwayFromTheCornerIsNotMoved) {
    SetWindowPos(window, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetUpWindowed();
    RECT wr;
    GetWindowRect(window, &wr);
    EXPECT_EQ(37, wr.left);
    EXPECT_EQ(41, wr.top);
}

}  // namespace
