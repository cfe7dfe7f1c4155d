// TDXContext, the device half: desktop refusals, device choice, z-buffer,
// CreateDevice errors, the texture-size requirement, the identifier trace,
// the present step and the mouse mutex, over the DirectDraw test double.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

class DXContextTest : public DisplayFixture {
protected:
    bool CreateWindowed(TDXContext& context, int w = 480, int h = 360) {
        return context.Create(window, false, w, h, 32, TDXContext::kCreateAlways);
    }
    bool CreateFullScreen(TDXContext& context, int w = 640, int h = 480) {
        return context.Create(window, true, w, h, 32, TDXContext::kCreateAlways);
    }
};

TEST_F(DXContextTest, DesktopRecordDecidesWhatCanBeCreated) {
    struct Case {
        const char* what;
        int colours, desktopWidth, desktopHeight, width, height;
        bool windowed, fullScreen, palette;
    } cases[] = {
        {"true colour, larger desktop", -1, 1024, 768, 640, 480, true, true, false},
        {"desktop no larger than the window", -1, 1024, 768, 1024, 768, false, true, false},
        {"256 colours", 256, 1280, 1024, 640, 480, false, true, false},
        {"16 colours", 16, 1280, 1024, 640, 480, false, false, true},
    };
    for (const Case& c : cases) {
        host.desktopColours = c.colours;
        host.desktopWidth = c.desktopWidth;
        host.desktopHeight = c.desktopHeight;
        {
            TDXContext context;
            EXPECT_EQ(c.windowed, CreateWindowed(context, c.width, c.height)) << c.what;
            EXPECT_EQ(c.palette, context.IsPaletteDesktop()) << c.what;
        }
        {
            TDXContext context;
            EXPECT_EQ(c.fullScreen, CreateFullScreen(context, c.width, c.height)) << c.what;
            EXPECT_EQ(c.palette, context.IsPaletteDesktop()) << c.what;
        }
    }
    EXPECT_EQ(0, world->alive);
}

TEST_F(DXContextTest, EmbeddedIgnoresTheDesktopSizeAndScalesTheSurfaces) {
    HWND parent = MakeTestWindow("host", 720, 540);
    host.embedded = true;
    host.hostWindow = parent;
    host.scale = 1.5f;
    host.desktopWidth = 480;
    host.desktopHeight = 360;
    TDXContext context;
    // A full-screen request inside a host window is made windowed.
    ASSERT_TRUE(CreateFullScreen(context, 480, 360));
    EXPECT_FALSE(world->Has("dd.SetCooperativeLevel 411"));
    EXPECT_TRUE(world->Has("dd.CreateSurface back caps=2040 flags=7 720x540"));
    EXPECT_TRUE(world->Has("dd.CreateSurface zbuffer caps=24000 flags=1007 720x540"));
    context.Release();
    DestroyWindow(parent);
}

struct DeviceCase {
    const char* what;
    std::vector<FakeDeviceEntry> devices;
    bool embedded;
    DWORD screenBits;
    bool created;
    const char* device;  // journal name of the created device
    bool hardware;
};

TEST_F(DXContextTest, DeviceChoiceTable) {
    const D3DDEVICEDESC7 rgb = FakeDx::MakeDevice(kFakeRgbGuid, false, false);
    const D3DDEVICEDESC7 hal = FakeDx::MakeDevice(kFakeHalGuid, true, false);
    const D3DDEVICEDESC7 tnl = FakeDx::MakeDevice(kFakeTnlGuid, true, true);
    D3DDEVICEDESC7 halOnly32 = hal;
    halOnly32.dwDeviceRenderBitDepth = DDBD_32;
    D3DDEVICEDESC7 halFlat = hal;
    halFlat.dpcTriCaps.dwShadeCaps = 0;
    const DeviceCase cases[] = {
        {"T&L stops the search",
         {{"RGB", rgb}, {"HAL", hal}, {"T&L", tnl}, {"HAL2", hal}},
         false,
         32,
         true,
         "d3d.CreateDevice tnl",
         true},
        {"later hardware replaces earlier",
         {{"T&L", tnl}},
         false,
         32,
         true,
         "d3d.CreateDevice tnl",
         true},
        {"hardware without T&L",
         {{"HAL", hal}, {"RGB", rgb}},
         false,
         32,
         true,
         "d3d.CreateDevice hal",
         true},
        {"software only, not embedded", {{"RGB", rgb}}, false, 32, false, nullptr, false},
        {"software only, embedded", {{"RGB", rgb}}, true, 32, true, "d3d.CreateDevice rgb", false},
        {"render depth must match the display",
         {{"HAL", halOnly32}},
         false,
         16,
         false,
         nullptr,
         false},
        {"Gouraud colour shading required", {{"HAL", halFlat}}, false, 32, false, nullptr, false},
    };
    for (const DeviceCase& c : cases) {
        world->devices = c.devices;
        world->screenBits = c.screenBits;
        world->calls.clear();
        host.traces.clear();
        host.embedded = c.embedded;
        TDXContext context;
        EXPECT_EQ(c.created, CreateWindowed(context)) << c.what;
        if (c.device) {
            EXPECT_TRUE(world->Has(c.device)) << c.what;
        }
        if (c.created) {
            EXPECT_EQ(c.hardware, context.IsHardwareDevice()) << c.what;
        } else {
            EXPECT_FALSE(world->Has("d3d.CreateDevice")) << c.what;
        }
        const bool noHardware = !c.created && !c.embedded;
        EXPECT_EQ(noHardware,
                  host.HasTrace("TDXContext::Create failed! Could not find a hardware renderer."))
            << c.what;
        if (c.embedded) {
            // A software device's z-buffer lives in system memory.
            EXPECT_TRUE(world->Has("dd.CreateSurface zbuffer caps=20800")) << c.what;
        }
    }
}

TEST_F(DXContextTest, ZBufferFormatAndColourKey) {
    TDXContext context;
    ASSERT_TRUE(CreateWindowed(context));
    // The first format that is only a z-buffer, at least 16 bits: the 32-bit
    // format with stencil is skipped.
    ASSERT_NE(nullptr, world->back);
    ASSERT_NE(nullptr, world->back->zBuffer);
    DDSURFACEDESC2 z;
    z.dwSize = sizeof(z);
    world->back->zBuffer->GetSurfaceDesc(&z);
    EXPECT_EQ(static_cast<DWORD>(DDPF_ZBUFFER), z.ddpfPixelFormat.dwFlags);
    EXPECT_EQ(16u, z.ddpfPixelFormat.dwZBufferBitDepth);
    // The back buffer holds the only reference to the z-buffer.
    EXPECT_EQ(1u, static_cast<FakeSurface*>(world->back->zBuffer)->RefCount());
    // Red, blue and alpha masks of the 32-bit back buffer.
    EXPECT_EQ(0xFF00FFu, context.GetColourKey());
}

TEST_F(DXContextTest, WindowedZBufferOutOfMemoryMarksTheContext) {
    TDXContext context;
    world->Inject("dd.CreateSurface", S_OK, 2);
    world->Inject("dd.CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(CreateWindowed(context));
    EXPECT_TRUE(context.IsOutOfVideoMemory());
    EXPECT_EQ(1, host.memoryReports);
    // From now on a windowed display is refused without trying.
    const int made = world->directDrawCreated;
    EXPECT_FALSE(CreateWindowed(context));
    EXPECT_EQ(made, world->directDrawCreated);
    EXPECT_TRUE(CreateFullScreen(context));
}

TEST_F(DXContextTest, CreateDeviceErrorsSetTheFlags) {
    TDXContext context;
    world->Inject("d3d.CreateDevice", static_cast<HRESULT>(0x887602EB));
    EXPECT_FALSE(CreateWindowed(context));
    EXPECT_TRUE(context.IsBackBufferInVideoMemory());
    ASSERT_TRUE(CreateWindowed(context));
    EXPECT_TRUE(world->Has("dd.CreateSurface back caps=6040"));

    world->Inject("d3d.CreateDevice", static_cast<HRESULT>(0x8876023C));
    EXPECT_FALSE(CreateWindowed(context));
    EXPECT_EQ(32, context.GetDesktopColours());
    // The next Create reads the desktop again.
    EXPECT_TRUE(CreateWindowed(context));
    EXPECT_EQ(-1, context.GetDesktopColours());
}

TEST_F(DXContextTest, SmallTextureLimitFails) {
    world->deviceCaps.dwMaxTextureWidth = 512;
    TDXContext context;
    EXPECT_FALSE(CreateWindowed(context));
    EXPECT_TRUE(host.HasTrace(
        "TDXContext::Create - context does not support 1024x1024 textures! Failing!"));
    EXPECT_EQ(nullptr, context.GetDevice());
    EXPECT_EQ(nullptr, context.GetDirectDraw());
    EXPECT_EQ(0, world->alive);
}

TEST_F(DXContextTest, DeviceIdentifierTrace) {
    TDXContext context;
    ASSERT_TRUE(CreateWindowed(context));
    const char* expected =
        "Device identifier:  \n  Driver: 'fake.drv'\n  Description: 'Fake Adapter'\n"
        "  Version: 60014:a0bcd\n  Vendor ID: 10de (4318)\n  Device ID: 110 (272)\n"
        "  SubSys:  : 1234 (4660)\n  Revision:  a1 (161)\n"
        "  GUID:      44444444:44444444:4040404:4040404\n";
    EXPECT_TRUE(host.HasTrace(expected));
}

TEST_F(DXContextTest, MouseMutexIsNamedAfterANewGuid) {
    TDXContext a;
    TDXContext b;
    const std::string name = a.GetMutexName();
    unsigned w0, w1, w2, w3;
    char tail;
    ASSERT_EQ(
        4, sscanf(name.c_str(), "TDXContextMouseMutex:%x:%x:%x:%x%c", &w0, &w1, &w2, &w3, &tail));
    EXPECT_NE(name, std::string(b.GetMutexName()));
    HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(nullptr, existing);
    if (existing) CloseHandle(existing);
}

TEST_F(DXContextTest, PresentStepAndFrameStart) {
    TDXContext context;
    ASSERT_TRUE(CreateWindowed(context));
    EXPECT_TRUE(context.IsFlipDone());
    EXPECT_TRUE(context.PrepareBackBuffer());
    world->calls.clear();
    ASSERT_EQ(DD_OK, context.UpdateFrame());
    EXPECT_FALSE(world->Has("dd.WaitForVerticalBlank"));
    EXPECT_EQ(1, world->Count("front.Blt"));
    context.SetVSync(true);
    world->calls.clear();
    ASSERT_EQ(DD_OK, context.UpdateFrame());
    const int wait = world->Find("dd.WaitForVerticalBlank 1");
    ASSERT_GE(wait, 0);
    EXPECT_GT(world->Find("front.Blt"), wait);
    world->Inject("front.Blt", DDERR_SURFACELOST);
    EXPECT_EQ(DDERR_SURFACELOST, context.UpdateFrame());

    world->calls.clear();
    context.Clear(D3DCLEAR_ZBUFFER);
    EXPECT_TRUE(world->Has("device.Clear 0 2 1"));

    // Full screen: the frame starts from the picture on screen, and a
    // pending flip is reported.
    ASSERT_TRUE(CreateFullScreen(context));
    world->calls.clear();
    EXPECT_TRUE(context.PrepareBackBuffer());
    EXPECT_TRUE(world->Has("back.BltFast 0,0 flags=10"));
    world->Inject("back.BltFast", DDERR_SURFACELOST);
    EXPECT_FALSE(context.PrepareBackBuffer());
    world->Inject("back.GetFlipStatus", DDERR_WASSTILLDRAWING);
    EXPECT_FALSE(context.IsFlipDone());
    EXPECT_TRUE(context.IsFlipDone());
    ASSERT_EQ(DD_OK, context.UpdateFrame());
    EXPECT_TRUE(world->Has("front.Flip"));
}

TEST_F(DXContextTest, CursorPositionBeforeAnImage) {
    TDXContext context;
    ASSERT_TRUE(CreateWindowed(context));
    // The cursor thread's call before any mouse event: nothing is known yet.
    const TPoint none = context.UpdateMouse(-1, -1, false);
    EXPECT_EQ(-1, none.x);
    EXPECT_EQ(-1, none.y);
    const TPoint origin = context.GetScreenOrigin();
    host.cursor = {origin.x + 30, origin.y + 40};
    TPoint p = context.GetMousePosition();
    EXPECT_EQ(30, p.x);
    EXPECT_EQ(40, p.y);
    host.scale = 2.0f;
    p = context.GetMousePosition();
    EXPECT_EQ(15, p.x);
    EXPECT_EQ(20, p.y);
    // A mouse event in a window on Vista or later leaves the cursor to the
    // next frame's present step; otherwise, without a cursor image, the
    // event's own coordinates come back.
    host.scale = 1.0f;
    const int dirty = host.dirty;
    host.vista = true;
    p = context.UpdateMouse(5, 6, false);
    EXPECT_EQ(dirty + 1, host.dirty);
    EXPECT_EQ(30, p.x);
    EXPECT_EQ(40, p.y);
    host.vista = false;
    p = context.UpdateMouse(5, 6, false);
    EXPECT_EQ(5, p.x);
    EXPECT_EQ(6, p.y);
    EXPECT_TRUE(context.SetMouseImage(std::shared_ptr<TTexture>(), 1, 1, false));
    EXPECT_FALSE(context.GetMouseImage());
}

}  // namespace
