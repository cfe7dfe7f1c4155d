// CDisplay: full-screen device attempts, the 16 MiB rule, the depth choice,
// the windowed set-up and Present, over the DirectDraw test double.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/win32/CDisplay.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

const char kBoxNoDevice[] =
    "Sorry, but this product isn't compatible with your display. Try using a different display, "
    "if you have the option.";

class DisplayDeviceTest : public DisplayFixture {
protected:
    uint32_t Attempt(uint32_t n) { return n << CDisplay::kAttemptShift; }
};

TEST_F(DisplayDeviceTest, DefaultDeviceFailingTheModeEndsWithoutAnotherDevice) {
    CDisplay display;
    world->Inject("dd.SetDisplayMode", DDERR_INVALIDMODE);
    EXPECT_EQ(E_FAIL, display.CreateFullScreen(window, 800, 600, 32, 1));
    EXPECT_TRUE(host.HasTrace("Failed to create screen at 32 bpp."));
    EXPECT_TRUE(host.HasTrace("Failed to create a DirectDraw device after trying all GUIDs"));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(kBoxNoDevice, host.boxes[0].text);
    EXPECT_EQ("Error", host.boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), host.boxes[0].type);
    EXPECT_EQ(nullptr, CDisplay::GetChosenDevice());
    EXPECT_EQ(nullptr, display.GetDirectDraw());

    // After one display was made, the same failure shows no box.
    ASSERT_EQ(0, display.CreateFullScreen(window, 800, 600, 32, 1));
    world->Inject("dd.SetDisplayMode", DDERR_INVALIDMODE);
    EXPECT_EQ(E_FAIL, display.CreateFullScreen(window, 800, 600, 32, 1));
    EXPECT_EQ(1u, host.boxes.size());
    EXPECT_EQ(2, host.CountTrace("Failed to create a DirectDraw device after trying all GUIDs"));
}

TEST_F(DisplayDeviceTest, LaterAttemptsWalkTheEnumeratedDevices) {
    CDisplay display;
    world->displayDevices = {&kFakeMonitorGuid, nullptr};
    world->Inject("dd.SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET);
    ASSERT_EQ(0, display.CreateFullScreen(window, 640, 480, 32, 1));
    ASSERT_NE(nullptr, CDisplay::GetChosenDevice());
    EXPECT_TRUE(IsEqualGUID(kFakeMonitorGuid, *CDisplay::GetChosenDevice()));
    const int first = world->Find("DirectDrawCreateEx default");
    const int second = world->Find("DirectDrawCreateEx device", first);
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_TRUE(world->Has("dd.SetDisplayMode 640x480x32"));

    // Attempt 2 reaches the default device (no GUID): the search ends empty.
    EXPECT_EQ(E_FAIL, display.CreateFullScreen(window, 640, 480, 32, 1 | Attempt(2)));
    EXPECT_EQ(nullptr, CDisplay::GetChosenDevice());
}

TEST_F(DisplayDeviceTest, LowVideoMemoryDropsToSixteenBits) {
    CDisplay display;
    world->vidMemFree = 8u << 20;
    ASSERT_EQ(0, display.CreateFullScreen(window, 800, 600, 32, 1));
    EXPECT_TRUE(world->Has("dd.SetDisplayMode 800x600x16"));
    EXPECT_TRUE(host.HasTrace("Created screen at 16 bpp."));
    // 16 MiB is enough.
    world->vidMemFree = 16u << 20;
    ASSERT_EQ(0, display.CreateFullScreen(window, 800, 600, 32, 1));
    EXPECT_TRUE(world->Has("dd.SetDisplayMode 800x600x32"));
}

struct DepthCase {
    const char* what;
    std::vector<FakeMode> modes;
    int wanted;
    const char* expectedMode;
    const char* expectedTrace;
};

TEST_F(DisplayDeviceTest, DepthChoiceTable) {
    const DepthCase cases[] = {
        {"first fitting taken, a later 16-bit mode replaces it",
         {{800, 600, 32}, {800, 600, 16}},
         24,
         "dd.SetDisplayMode 800x600x16",
         "Created screen at 24 bpp."},
        {"the wanted depth stops the search",
         {{800, 600, 16}, {800, 600, 32}, {800, 600, 24}},
         32,
         "dd.SetDisplayMode 800x600x32",
         "Created screen at 32 bpp."},
        {"other depths after the first are ignored",
         {{800, 600, 24}, {800, 600, 32}},
         16,
         "dd.SetDisplayMode 800x600x24",
         "Created screen at 16 bpp."},
        {"no fitting mode keeps the wanted depth",
         {{800, 600, 8}, {640, 480, 32}, {800, 601, 32}},
         32,
         "dd.SetDisplayMode 800x600x32",
         "Created screen at 32 bpp."},
    };
    for (const DepthCase& c : cases) {
        world->modes = c.modes;
        world->calls.clear();
        host.traces.clear();
        CDisplay display;
        ASSERT_EQ(0, display.CreateFullScreen(window, 800, 600, c.wanted, 1)) << c.what;
        EXPECT_TRUE(world->Has(c.expectedMode)) << c.what;
        EXPECT_TRUE(host.HasTrace(c.expectedTrace)) << c.what;
    }
}

TEST_F(DisplayDeviceTest, FullScreenBuildsAFlipChain) {
    CDisplay display;
    ASSERT_EQ(0, display.CreateFullScreen(window, 640, 480, 32, 1));
    EXPECT_TRUE(world->Has("dd.SetCooperativeLevel 411"));
    EXPECT_TRUE(world->Has("dd.CreateSurface front caps=2218 flags=21"));
    EXPECT_EQ(world->back, display.GetBackBuffer());
    EXPECT_FALSE(display.IsWindowed());
    EXPECT_TRUE(display.WasCreatedOnce());
    // Both buffers cleared, back buffer first, without waiting.
    const int backFill = world->Find("back.Blt");
    const int frontFill = world->Find("front.Blt");
    EXPECT_GE(backFill, 0);
    EXPECT_GT(frontFill, backFill);
    EXPECT_NE(std::string::npos, world->calls[frontFill].find("flags=400"));
    const RECT& r = display.GetScreenRect();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.bottom);
    display.Release();
    EXPECT_EQ(0, world->alive);
    EXPECT_EQ(DDSCL_NORMAL, world->cooperativeFlags);
}

TEST_F(DisplayDeviceTest, FrontBufferRefusedTwiceTriesTheNextDevice) {
    CDisplay display;
    world->displayDevices = {nullptr};
    world->Inject("dd.CreateSurface", E_FAIL, 2);
    EXPECT_EQ(E_FAIL, display.CreateFullScreen(window, 640, 480, 32, 1));
    EXPECT_EQ(1, host.CountTrace("FAILED to create front buffer with DDSCAPS2_ENABLEALPHACHANNEL"));
    EXPECT_TRUE(world->Has("DirectDrawEnumerateEx"));

    // Refused once: the second try succeeds on the same device.
    world->Inject("dd.CreateSurface", E_FAIL, 1);
    EXPECT_EQ(0, display.CreateFullScreen(window, 640, 480, 32, 1));
}

TEST_F(DisplayDeviceTest, MissingBackBufferTriesTheNextDevice) {
    CDisplay display;
    world->displayDevices = {nullptr};
    world->Inject("front.GetAttachedSurface", DDERR_NOTFOUND);
    EXPECT_EQ(E_FAIL, display.CreateFullScreen(window, 640, 480, 32, 1));
    EXPECT_EQ(nullptr, display.GetBackBuffer());
}

TEST_F(DisplayDeviceTest, WindowedRestylesAndSizesTheWindow) {
    SetWindowLongA(window, GWL_STYLE, WS_POPUP | WS_SYSMENU);
    CDisplay display;
    ASSERT_EQ(0, display.CreateWindowed(window, nullptr, 480, 360, false, 1));
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(0, style & WS_POPUP);
    EXPECT_EQ(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_SYSMENU,
              style & (WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_SYSMENU | WS_MAXIMIZEBOX));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(480, client.right);
    EXPECT_EQ(360, client.bottom);
    EXPECT_TRUE(display.IsWindowed());
    EXPECT_TRUE(world->Has("dd.CreateSurface front caps=200 flags=1"));
    EXPECT_TRUE(world->Has("dd.CreateSurface back caps=2040 flags=7 480x360"));
    // The clipper follows the display window and belongs to the front buffer.
    ASSERT_NE(nullptr, world->front->clipper);
    EXPECT_EQ(window, static_cast<FakeClipper*>(world->front->clipper)->window);
    EXPECT_EQ(1u, static_cast<FakeClipper*>(world->front->clipper)->RefCount());
    // The screen rectangle is the client area on the screen.
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, display.GetScreenOrigin().x);
    EXPECT_EQ(origin.y, display.GetScreenOrigin().y);
}

TEST_F(DisplayDeviceTest, WindowedWithKeepFlagLeavesTheWindowAlone) {
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    RECT before;
    GetWindowRect(window, &before);
    HWND clip = MakeTestWindow("clip", 10, 10);
    CDisplay display;
    ASSERT_EQ(0, display.CreateWindowed(window, clip, 480, 360, true, 1 | 2));
    RECT after;
    GetWindowRect(window, &after);
    EXPECT_EQ(style, GetWindowLongA(window, GWL_STYLE));
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(world->Has("dd.CreateSurface back caps=6040 flags=7 480x360"));
    EXPECT_EQ(clip, static_cast<FakeClipper*>(world->front->clipper)->window);
    display.Release();
    DestroyWindow(clip);
}

TEST_F(DisplayDeviceTest, WindowedFailuresReturnTheirResult) {
    CDisplay display;
    world->Inject("DirectDrawCreateEx", DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(DDERR_NODIRECTDRAWHW, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    world->Inject("dd.SetCooperativeLevel", DDERR_INVALIDPARAMS);
    EXPECT_EQ(E_FAIL, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    world->Inject("dd.CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(DDERR_OUTOFVIDEOMEMORY, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    EXPECT_EQ(1, host.memoryReports);
    world->Inject("clipper.SetHWnd", DDERR_INVALIDOBJECT);
    EXPECT_EQ(DDERR_INVALIDOBJECT, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    EXPECT_FALSE(display.WasCreatedOnce());
    display.Release();
    EXPECT_EQ(0, world->alive);
}

TEST_F(DisplayDeviceTest, PresentRepeatsWhileStillDrawing) {
    CDisplay display;
    ASSERT_EQ(0, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    world->calls.clear();
    world->Inject("front.Blt", DDERR_WASSTILLDRAWING, 3);
    world->Inject("front.Blt", DDERR_GENERIC);
    EXPECT_EQ(DDERR_GENERIC, display.Present());
    EXPECT_EQ(4, world->Count("front.Blt"));
    // DDBLT_WAIT | DDBLT_DDFX, from the back buffer into the screen rectangle.
    EXPECT_NE(std::string::npos, world->calls[0].find("flags=1000800 from surface"));
    EXPECT_EQ(3u, host.sleeps.size());

    world->calls.clear();
    world->Inject("front.Blt", DDERR_SURFACELOST);
    EXPECT_EQ(DDERR_SURFACELOST, display.Present());
    EXPECT_TRUE(world->Has("front.Restore"));
    EXPECT_TRUE(world->Has("back.Restore"));
}

TEST_F(DisplayDeviceTest, PresentDropsAFrameThatNeverFinishes) {
    CDisplay display;
    ASSERT_EQ(0, display.CreateFullScreen(window, 640, 480, 32, 1));
    world->calls.clear();
    host.sleeps.clear();
    world->Inject("front.Flip", DDERR_WASSTILLDRAWING, CDisplay::kPresentRetryLimit + 5);
    EXPECT_EQ(S_FALSE, display.Present());
    EXPECT_EQ(CDisplay::kPresentRetryLimit + 1, world->Count("front.Flip"));
    EXPECT_EQ(static_cast<size_t>(CDisplay::kPresentRetryLimit), host.sleeps.size());
}

TEST_F(DisplayDeviceTest, PresentGivesUpAfterAFewSecondsOfSlowSleeps) {
    CDisplay display;
    ASSERT_EQ(0, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    world->calls.clear();
    host.sleeps.clear();
    // Every 1 ms sleep lasts 16 ms: 188 sleeps reach 3008 ms >= 3000 ms,
    // 187 (2992 ms) do not.
    host.sleepOverrun = 15;
    world->Inject("front.Blt", DDERR_WASSTILLDRAWING, CDisplay::kPresentRetryLimit + 5);
    const uint32_t before = host.now;
    EXPECT_EQ(S_FALSE, display.Present());
    EXPECT_EQ(189, world->Count("front.Blt"));
    EXPECT_EQ(188u, host.sleeps.size());
    EXPECT_EQ(before + 3008u, host.now);
}

// A host that pauses the game stops the application clock; the bound still
// counts the real time the sleeps took.
TEST_F(DisplayDeviceTest, PresentBoundCountsRealTimeWhileTheApplicationClockStands) {
    CDisplay display;
    ASSERT_EQ(0, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    host.sleeps.clear();
    host.sleepOverrun = 15;
    host.appClockPaused = true;
    world->Inject("front.Blt", DDERR_WASSTILLDRAWING, CDisplay::kPresentRetryLimit + 5);
    const uint32_t before = host.now;
    EXPECT_EQ(S_FALSE, display.Present());
    EXPECT_EQ(188u, host.sleeps.size());
    EXPECT_EQ(before, host.now);
}

TEST_F(DisplayDeviceTest, CreateSurfaceChecksItsArguments) {
    CDisplay display;
    CDisplaySurface* surface = nullptr;
    EXPECT_EQ(E_POINTER, display.CreateSurface(&surface, 8, 8, nullptr, nullptr));
    ASSERT_EQ(0, display.CreateWindowed(window, nullptr, 480, 360, false, 3));
    EXPECT_EQ(E_INVALIDARG, display.CreateSurface(nullptr, 8, 8, nullptr, nullptr));
    world->Inject("dd.CreateSurface", DDERR_OUTOFMEMORY);
    EXPECT_EQ(DDERR_OUTOFMEMORY, display.CreateSurface(&surface, 8, 8, nullptr, nullptr));
    EXPECT_EQ(nullptr, surface);
    ASSERT_EQ(0, display.CreateSurface(&surface, 16, 8, nullptr, nullptr));
    ASSERT_NE(nullptr, surface);
    EXPECT_TRUE(world->Has("dd.CreateSurface offscreen caps=40 flags=7 16x8"));
    EXPECT_EQ(16u, surface->GetDesc().dwWidth);
    delete surface;
    DDPIXELFORMAT format = FakeDx::MakeRgbFormat(16);
    DDSCAPS2 caps = {DDSCAPS_TEXTURE, 0, 0, {0}};
    ASSERT_EQ(0, display.CreateSurface(&surface, 4, 4, &format, &caps));
    EXPECT_TRUE(world->Has("dd.CreateSurface texture caps=1000 flags=1007 4x4"));
    EXPECT_EQ(16u, surface->GetDesc().ddpfPixelFormat.dwRGBBitCount);
    delete surface;
}

}  // namespace
