// The software cursor of the device context on the DirectX doubles with
// pixel memory, for what the test machine's display cannot show: a 16-bit
// display (the program's own arrow over a known background, drawn straight
// onto the screen and by the present step), blits that meet lost surfaces,
// and a restore of the cursor image entered again while one runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/SystemCursor.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/win32/TDxTextureData.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"

namespace {

// The texture formats a desktop driver offers.
std::vector<DDPIXELFORMAT> DriverFormats() {
    return {Format(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF), Format(32, 0, 0xFF0000, 0xFF00, 0xFF),
            Format(16, 0x8000, 0x7C00, 0x03E0, 0x001F), Format(16, 0xF000, 0x0F00, 0x00F0, 0x000F),
            Format(16, 0, 0xF800, 0x07E0, 0x001F)};
}

const DWORD kBackground = 0x204080;  // exact in 5-6-5 too
const DWORD kFrameBackground = 0x408020;

class CursorFakeDxTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        ResetFileSystem();
        assets.reset(new TAssetManager());
        SetAssetManager(assets.get());
        RegisterMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
        ShowWindow(window, SW_SHOWNORMAL);
        PumpMessages();
    }
    void TearDown() override {
        arrow.reset();
        if (Renderer()) Context()->SetMouseImage(nullptr, 0, 0, false);
        TRenderer::Destroy();
        RegisterMemoryFile(kSystemCursorName, nullptr, 0);
        SetAssetManager(nullptr);
        assets.reset();
        DisplayFixture::TearDown();
        ResetFileSystem();
    }
    // A windowed display of the given depth whose surfaces keep pixels, the
    // program's arrow loaded as the application loads it and installed with
    // its hot spot at the tip (2, 2).
    void SetUpDepth(DWORD bits) {
        world->screenBits = bits;
        world->keepPixels = true;
        world->textureFormats = DriverFormats();
        SetUpWindowed();
        ASSERT_TRUE(Platform()->IsDeviceReady());
        arrow = TTexture::GetSimple(kSystemCursorName);
        ASSERT_TRUE(arrow);
        world->front->FillRaw(nullptr, world->front->FromArgb(0xFF000000u | kBackground));
        MoveTo(100, 80);
        ASSERT_TRUE(Context()->SetMouseImage(arrow, 2, 2, false));
    }
    POINT Screen(int x, int y) {
        POINT p = {x, y};
        ClientToScreen(window, &p);
        return p;
    }
    void MoveTo(int x, int y) { host.cursor = Screen(x, y); }
    // The front buffer's colour at pixel (x, y) of the cursor image drawn
    // for the pointer at client point (px, py).
    DWORD FrontAt(int px, int py, int x, int y) {
        const POINT p = Screen(px - 2 + x, py - 2 + y);
        return world->front->Rgb(p.x, p.y);
    }
    DWORD Quantised(DWORD rgb) { return world->front->Quantised(rgb); }
    // The arrow's tip, outline, body and the background around it, for the
    // pointer at (px, py) over background.
    void ExpectArrow(int px, int py, DWORD background, const char* how) {
        struct Probe {
            int x, y;
            DWORD colour;
        } probes[] = {
            {0, 0, background},  {1, 1, background}, {31, 31, background}, {20, 3, background},
            {5, 20, background}, {2, 2, 0x000000},   {2, 8, 0x000000},     {3, 8, 0xFFFFFF},
            {5, 9, 0xFFFFFF},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(Quantised(p.colour), FrontAt(px, py, p.x, p.y))
                << how << ": image pixel " << p.x << "," << p.y;
        int key = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) key += FrontAt(px, py, x, y) == Quantised(0xFF00FF);
        EXPECT_EQ(0, key) << how << ": pixels of the key colour on screen";
    }

    std::unique_ptr<TAssetManager> assets;
    TTexturePtr arrow;
};

TEST_F(CursorFakeDxTest, TheBuiltInArrowShowsTheBackgroundAroundItAtEveryDepth) {
    for (DWORD bits : {16u, 32u}) {
        SCOPED_TRACE(bits);
        SetUpDepth(bits);
        // The arrow's texture takes the back buffer's format, the one the
        // colour key is given in.
        DDPIXELFORMAT pf;
        pf.dwSize = sizeof(pf);
        static_cast<TDxTextureData*>(arrow->GetData())->GetSurface()->GetPixelFormat(&pf);
        EXPECT_EQ(bits, pf.dwRGBBitCount);
        EXPECT_EQ(0u, pf.dwRGBAlphaBitMask);
        // Between frames: straight onto the screen.
        Context()->UpdateMouse(100, 80, false);
        ASSERT_TRUE(Context()->IsMouseDrawn());
        ExpectArrow(100, 80, kBackground, "between frames");
        // The present step: into the frame, which is then shown.
        world->back->FillRaw(nullptr, world->back->FromArgb(0xFF000000u | kFrameBackground));
        MoveTo(300, 200);
        ASSERT_EQ(DD_OK, Context()->UpdateFrame());
        ExpectArrow(300, 200, kFrameBackground, "present step");
        // The back buffer starts the next frame without the cursor.
        EXPECT_EQ(world->back->Quantised(kFrameBackground), world->back->Rgb(299, 199));
        arrow.reset();
        Context()->SetMouseImage(nullptr, 0, 0, false);
        TRenderer::Destroy();
    }
}

// Each cursor blit that meets a lost surface stops cursor work: later moves
// draw nothing until the next present step installs the image again and
// draws the cursor into the frame.
TEST_F(CursorFakeDxTest, ALostSurfaceStopsCursorWorkUntilThePresentStep) {
    struct Case {
        const char* what;
        const char* call;  // the blit that meets the lost surface
        bool drawnFirst;   // the cursor is on screen before the failing move
    } cases[] = {
        {"saving the background", "offscreen.Blt", false},
        {"drawing the image", "front.Blt", false},
        {"restoring the old background", "front.Blt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpDepth(32);
        host.now = 5000;
        if (c.drawnFirst) {
            Context()->UpdateMouse(100, 80, false);
            ASSERT_TRUE(Context()->IsMouseDrawn());
            MoveTo(140, 80);
            host.now += 20;
        }
        world->Inject(c.call, DDERR_SURFACELOST);
        Context()->UpdateMouse(c.drawnFirst ? -1 : 100, 80, false);
        EXPECT_TRUE(Context()->IsSurfaceLost());
        EXPECT_FALSE(Context()->IsMouseDrawn());
        // Moves now do nothing at all.
        MoveTo(200, 120);
        host.now += 50;
        const size_t before = world->calls.size();
        Context()->UpdateMouse(-1, -1, false);
        Context()->UpdateMouse(200, 120, false);
        EXPECT_EQ(before, world->calls.size());
        EXPECT_FALSE(Context()->IsMouseDrawn());
        // The present step installs the image again (new save surfaces and
        // key) and draws the cursor into the frame.
        world->back->FillRaw(nullptr, world->back->FromArgb(0xFF000000u | kFrameBackground));
        ASSERT_EQ(DD_OK, Context()->UpdateFrame());
        EXPECT_FALSE(Context()->IsSurfaceLost());
        EXPECT_GE(world->Find("offscreen.SetColorKey", static_cast<int>(before)), 0);
        EXPECT_TRUE(Context()->IsMouseDrawn());
        ExpectArrow(200, 120, kFrameBackground, "after the present step");
        arrow.reset();
        Context()->SetMouseImage(nullptr, 0, 0, false);
        TRenderer::Destroy();
    }
}

// A restore of the cursor image that is entered again while it runs (here
// from inside DirectDraw's surface creation) is traced and does nothing;
// the outer restore completes, and a later one runs normally.
TEST_F(CursorFakeDxTest, ASecondConcurrentRestoreOfTheImageIsRefused) {
    SetUpDepth(32);
    Context()->UpdateMouse(100, 80, false);
    int inner = 0;
    size_t creationsInside = 0;
    world->onCreateSurface = [&] {
        if (inner++ > 0) return;
        const size_t before = static_cast<size_t>(world->Count("dd.CreateSurface"));
        Context()->RestoreMouseImage();
        creationsInside = static_cast<size_t>(world->Count("dd.CreateSurface")) - before;
    };
    const int created = world->Count("dd.CreateSurface");
    Context()->RestoreMouseImage();
    world->onCreateSurface = nullptr;
    EXPECT_TRUE(host.HasTrace("Second concurrent call to RestoreMouseImage"));
    EXPECT_EQ(0u, creationsInside);
    // The outer restore made both save surfaces and keyed the image.
    EXPECT_EQ(created + 2, world->Count("dd.CreateSurface"));
    EXPECT_EQ(arrow, Context()->GetMouseImage());
    // The mark is cleared again: the next restore runs and is not traced.
    host.traces.clear();
    Context()->RestoreMouseImage();
    EXPECT_FALSE(host.HasTrace("Second concurrent call to RestoreMouseImage"));
    EXPECT_EQ(created + 4, world->Count("dd.CreateSurface"));
    Context()->UpdateMouse(100, 80, false);
    ExpectArrow(100, 80, kBackground, "after the restores");
}

}  // namespace
