// The software and hardware cursor of the device context on the real
// DirectDraw 7 of the test machine, with the clock and the cursor position
// injected through the test host: the periodic and event calls, the mouse
// mutex, drawing into the present step, moving with the overlap fix, and a
// screenshot with a texture and the cursor (artifacts/texture-cursor.bmp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "framework/core/SystemCursor.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTexture.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {

const uint32_t kCursorRed = 0xFF0000;
const uint32_t kBackground = 0x0000BF;  // 0.75 of 255

// 16 x 16: a red 8 x 8 square in the top-left corner, magenta (the colour
// key) elsewhere.
imagefix::Bytes CursorPng(uint32_t side) {
    imagefix::PngSpec spec;
    spec.width = spec.height = side;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    for (uint32_t y = 0; y < side; ++y) {
        imagefix::Bytes row;
        for (uint32_t x = 0; x < side; ++x) {
            const bool red = x < 8 && y < 8;
            row.push_back(255);
            row.push_back(0);
            row.push_back(red ? 0 : 255);
        }
        spec.rows.push_back(row);
    }
    return imagefix::MakePng(spec);
}


class CursorRealDeviceTest : public DisplayFixture {
protected:
    CursorRealDeviceTest() { realDevice = true; }
    void SetUp() override {
        DisplayFixture::SetUp();
        ResetFileSystem();
        assets.reset(new TAssetManager());
        SetAssetManager(assets.get());
        ShowWindow(window, SW_SHOWNORMAL);
        PumpMessages();
        SetUpWindowed();
        ASSERT_TRUE(Platform()->IsDeviceReady());
        files.Add("img/cursor.png", CursorPng(16));
        files.Add("img/big.png", CursorPng(64));
        image = TTexture::GetSimple("img/cursor");
        ASSERT_TRUE(image);
        Paint();
    }
    void TearDown() override {
        if (Renderer()) Context()->SetMouseImage(nullptr, 0, 0, false);
        image.reset();
        SetAssetManager(nullptr);
        assets.reset();
        DisplayFixture::TearDown();
        ResetFileSystem();
    }
    // A presented frame of background colour (the cursor goes in with it
    // once an image is set).
    void Paint() {
        ASSERT_TRUE(Renderer()->BeginDraw());
        Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0.75f, 1), nullptr);
        Renderer()->EndDraw(true);
    }
    // Puts the system cursor at client point (x, y).
    void MoveTo(int x, int y) {
        POINT p = {x, y};
        ClientToScreen(window, &p);
        host.cursor = p;
    }
    // The front buffer around client point (x, y), 24 x 24.
    SurfaceShot Front(int x, int y) {
        POINT p = {x, y};
        ClientToScreen(window, &p);
        SurfaceShot s;
        CaptureSurface(Context()->GetPrimary(), RECT{p.x, p.y, p.x + 24, p.y + 24}, &s);
        return s;
    }
    std::unique_ptr<TAssetManager> assets;
    imagefix::MemoryFiles files;
    TTexturePtr image;
};

TEST_F(CursorRealDeviceTest, PeriodicAndEventCallsFollowTheStateMachine) {
    MoveTo(100, 80);
    ASSERT_TRUE(Context()->SetMouseImage(image, 0, 0, false));
    EXPECT_EQ(image, Context()->GetMouseImage());
    // Nothing tracked yet: the cursor thread's call reports (-1, -1).
    TPoint p = Context()->UpdateMouse(-1, -1, false);
    EXPECT_EQ(-1, p.x);
    EXPECT_EQ(-1, p.y);
    EXPECT_FALSE(Context()->IsMouseDrawn());
    // An event call tracks and draws.
    p = Context()->UpdateMouse(100, 80, false);
    EXPECT_EQ(100, p.x);
    EXPECT_EQ(80, p.y);
    ASSERT_TRUE(Context()->IsMouseDrawn());
    EXPECT_EQ(kCursorRed, Front(100, 80).At(2, 2));
    EXPECT_EQ(kBackground, Front(100, 80).At(12, 12));  // the colour key
    // Moved, but 10 ms later: the periodic call returns without drawing.
    MoveTo(130, 80);
    host.now += 10;
    p = Context()->UpdateMouse(-1, -1, false);
    EXPECT_EQ(100, p.x);
    EXPECT_EQ(100, Context()->GetSavedPosition().x);
    EXPECT_EQ(kCursorRed, Front(100, 80).At(2, 2));
    // 16 ms after the last draw it draws; the old spot is background again.
    host.now += 6;
    Context()->UpdateMouse(-1, -1, false);
    EXPECT_EQ(130, Context()->GetSavedPosition().x);
    EXPECT_EQ(kBackground, Front(100, 80).At(2, 2));
    EXPECT_EQ(kCursorRed, Front(130, 80).At(2, 2));
    // On Vista and later an event call in a window leaves the drawing to
    // the next frame.
    host.vista = true;
    const int dirtyVista = host.dirty;
    Context()->UpdateMouse(130, 80, false);
    EXPECT_EQ(dirtyVista + 1, host.dirty);
    host.vista = false;
    // Outside the window the cursor is taken off the screen; partly off the
    // desktop it is not drawn directly: the next frame draws it.
    POINT edge = {host.desktopWidth - 4, 100};
    host.cursor = edge;
    host.now += 20;
    Context()->UpdateMouse(-1, -1, false);
    EXPECT_FALSE(Context()->IsMouseDrawn());
    EXPECT_EQ(kBackground, Front(130, 80).At(2, 2));
    const int dirtyBefore = host.dirty;
    Context()->UpdateMouse(5, 5, false);
    EXPECT_EQ(dirtyBefore + 1, host.dirty);
    EXPECT_FALSE(Context()->IsMouseDrawn());
}

TEST_F(CursorRealDeviceTest, APeriodicCallSkipsItsTurnWhileTheMutexIsHeld) {
    MoveTo(100, 80);
    ASSERT_TRUE(Context()->SetMouseImage(image, 0, 0, false));
    Context()->UpdateMouse(100, 80, false);
    ASSERT_TRUE(Context()->IsMouseDrawn());
    MoveTo(150, 100);
    host.now += 100;
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE mutex = Context()->GetMouseMutex();
    std::thread holder([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(taken);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
    });
    WaitForSingleObject(taken, INFINITE);
    Context()->UpdateMouse(-1, -1, false);
    EXPECT_EQ(100, Context()->GetSavedPosition().x);  // not drawn
    SetEvent(release);
    holder.join();
    Context()->UpdateMouse(-1, -1, false);
    EXPECT_EQ(150, Context()->GetSavedPosition().x);
    CloseHandle(taken);
    CloseHandle(release);
}

TEST_F(CursorRealDeviceTest, MovingByAFewPixelsSavesNoCursorPixels) {
    MoveTo(100, 80);
    ASSERT_TRUE(Context()->SetMouseImage(image, 0, 0, false));
    Context()->UpdateMouse(100, 80, false);
    for (int step = 1; step <= 3; ++step) {
        MoveTo(100 + 3 * step, 80 + 2 * step);
        host.now += 20;
        Context()->UpdateMouse(-1, -1, false);
        ASSERT_EQ(100 + 3 * step, Context()->GetSavedPosition().x);
        // The save surface in use holds the background under the cursor.
        SurfaceShot saved;
        ASSERT_TRUE(CaptureSurface(Context()->GetSaveSurface(Context()->GetSaveIndex()),
                            RECT{0, 0, 16, 16}, &saved));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(kBackground, saved.At(x, y)) << "step " << step << " at " << x << "," << y;
    }
    // Hiding puts the background back.
    Context()->HideMouse();
    EXPECT_EQ(kBackground, Front(109, 86).At(2, 2));
}

TEST_F(CursorRealDeviceTest, ThePresentStepDrawsTheCursorIntoTheFrame) {
    files.Add("img/tile.png", imagefix::MakeRgbaPng(32, 32, [](uint32_t x, uint32_t y) {
                  return ((x / 8 + y / 8) & 1) ? 0xFFFFFF00u : 0xFF00A000u;
              }));
    TTexturePtr tile = TTexture::Get("img/tile", 0);
    ASSERT_TRUE(tile);
    MoveTo(200, 150);
    ASSERT_TRUE(Context()->SetMouseImage(image, 0, 0, false));
    Context()->UpdateMouse(200, 150, false);
    ASSERT_TRUE(Renderer()->BeginDraw());
    Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0.75f, 1), nullptr);
    ASSERT_TRUE(Renderer()->Begin2d());
    tile->Draw(TDrawParams(TVec2(180, 130), 1.0f, 1.0f, TDrawParams::kUseOrigin));
    Renderer()->End2d();
    Renderer()->EndDraw(true);
    SurfaceShot at = Front(200, 150);
    EXPECT_EQ(kCursorRed, at.At(1, 1));
    EXPECT_TRUE(Context()->IsMouseDrawn());
    // The back buffer does not keep it for the next frame.
    SurfaceShot back;
    ASSERT_TRUE(CaptureSurface(Context()->GetBackBuffer(), RECT{200, 150, 216, 166}, &back));
    EXPECT_NE(kCursorRed, back.At(1, 1));
    // Moved: gone from its old spot, drawn at the new one.
    MoveTo(260, 150);
    host.now += 50;
    Context()->UpdateMouse(-1, -1, false);
    EXPECT_NE(kCursorRed, Front(200, 150).At(1, 1));
    EXPECT_EQ(kCursorRed, Front(260, 150).At(1, 1));

    // The screenshot: the client area with the texture and the cursor.
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    SurfaceShot shot;
    ASSERT_TRUE(CaptureSurface(Context()->GetPrimary(),
                        RECT{origin.x, origin.y, origin.x + 480, origin.y + 360}, &shot));
    std::filesystem::create_directories("../../artifacts");
    SaveShotBmp(shot, "../../artifacts/texture-cursor.bmp");
    EXPECT_TRUE(std::filesystem::exists("../../artifacts/texture-cursor.bmp"));
}

// The program's own arrow, loaded as the application loads it, over a known
// background: around the arrow the background shows (the image's key colour
// is not drawn), the outline is black and the body white. Both ways the
// cursor reaches the screen: drawn straight onto it between frames, and
// drawn into the frame by the present step.
TEST_F(CursorRealDeviceTest, TheBuiltInArrowShowsTheBackgroundAroundIt) {
    RegisterMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
    TTexturePtr arrow = TTexture::GetSimple(kSystemCursorName);
    ASSERT_TRUE(arrow);
    struct Probe {
        int x, y;  // in the 32 x 32 image
        uint32_t colour;
    } probes[] = {
        {0, 0, kBackground},  {1, 1, kBackground}, {31, 31, kBackground}, {20, 3, kBackground},
        {5, 20, kBackground}, {2, 2, 0x000000},    {2, 8, 0x000000},      {3, 8, 0xFFFFFF},
        {5, 9, 0xFFFFFF},
    };
    // The hot spot is the arrow's tip (2, 2): the image's corner lies 2
    // pixels up and left of the pointer.
    auto check = [&](int px, int py, const char* how) {
        POINT p = {px - 2, py - 2};
        ClientToScreen(window, &p);
        SurfaceShot s;
        ASSERT_TRUE(CaptureSurface(Context()->GetPrimary(), RECT{p.x, p.y, p.x + 32, p.y + 32}, &s));
        for (const Probe& probe : probes)
            EXPECT_EQ(probe.colour, s.At(probe.x, probe.y))
                << how << ": image pixel " << probe.x << "," << probe.y;
        // The whole 32 x 32 square is never the key colour.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_NE(0xFF00FFu, s.At(x, y)) << how << " " << x << "," << y;
    };
    MoveTo(100, 80);
    ASSERT_TRUE(Context()->SetMouseImage(arrow, 2, 2, false));
    Context()->UpdateMouse(100, 80, false);
    ASSERT_TRUE(Context()->IsMouseDrawn());
    check(100, 80, "between frames");
    MoveTo(240, 200);
    Paint();
    check(240, 200, "present step");
    Context()->SetMouseImage(nullptr, 0, 0, false);
    RegisterMemoryFile(kSystemCursorName, nullptr, 0);
}

TEST_F(CursorRealDeviceTest, HardwareCursorsAreBuiltFromTheImage) {
    TTexturePtr big = TTexture::GetSimple("img/big");
    ASSERT_TRUE(big);
    // A 64 x 64 image: its top-left 32 x 32 make the cursor.
    ASSERT_TRUE(Context()->SetMouseImage(big, 3, 4, true));
    HCURSOR cursor = Context()->GetHardwareCursor();
    ASSERT_NE(nullptr, cursor);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(3u, info.xHotspot);
    EXPECT_EQ(4u, info.yHotspot);
    BITMAP colour;
    ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof(colour), &colour));
    EXPECT_EQ(32, colour.bmWidth);
    EXPECT_EQ(32, colour.bmHeight);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Before Windows XP there is none.
    host.xp = false;
    EXPECT_FALSE(Context()->SetMouseImage(big, 0, 0, true));
    host.xp = true;
    // An empty software image removes the software cursor.
    EXPECT_TRUE(Context()->SetMouseImage(nullptr, 0, 0, false));
    EXPECT_FALSE(Context()->GetMouseImage());
}

}  // namespace
