// Vector text on the real DirectDraw 7 / Direct3D 7 of the test machine: the
// drawer's calibration, a glyph on the screen against the same glyph drawn
// in software, and a paragraph with the frame-rate overlay read back from
// the back buffer and kept as a screenshot (artifacts/text-paragraph.bmp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "framework/core/TAssetManager.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/BuiltinFont.h"
#include "framework/graphics/TFontCache.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TVecFont.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/RendererTextHost.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"

namespace {



// These split a 0xAARRGGBB pixel into channels: 0x0040C0FF gives 64, 192 and 255.
int Red(uint32_t c) { return (c >> 16) & 0xFF; }
int Green(uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(uint32_t c) { return c & 0xFF; }

// Puts the test's own text host, with its own font cache and drawer, in place for each test. The
// former host returns and the cache is emptied before the base fixture tears down, because the
// host works through the renderer.
class TextRealDeviceTest : public RealDeviceFixture {
protected:
    void SetUp() override {
        RealDeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        previous = SetTextDrawHost(&text);
        text.drawer = &drawer;
    }
    void TearDown() override {
        SetTextDrawHost(previous);
        text.cache.Clear();
        RealDeviceFixture::TearDown();
    }

    RendererTextHost text;
    TTextDrawHost* previous = nullptr;
    // The host keeps a plain pointer to this drawer, so calibrating it in a test also affects text
    // blocks drawn through the host.
    TQvMiniVecDraw drawer;
};

// A negative index means that no candidate matched. Otherwise the drawer must be using exactly the
// offsets listed for the chosen candidate, and its full batch size.
TEST_F(TextRealDeviceTest, CalibrationFindsACandidateThatLightsExactlyItsPixels) {
    drawer.Calibrate();
    const int32_t chosen = drawer.GetCalibrationCandidate();
    ASSERT_GE(chosen, 0) << "no candidate matched on this device";
    const TVecLineOffsets o = drawer.GetLineOffsets();
    EXPECT_FLOAT_EQ(CalibrationCandidateOffsets(chosen).firstX, o.firstX);
    EXPECT_FLOAT_EQ(CalibrationCandidateOffsets(chosen).secondX, o.secondX);
    EXPECT_FLOAT_EQ(CalibrationCandidateOffsets(chosen).y, o.y);
    EXPECT_EQ(kVecBatchVertices, drawer.GetBatchCapacity());
}

TEST_F(TextRealDeviceTest, ScreenGlyphMatchesTheSoftwareImage) {
    drawer.Calibrate();
    TVecFont font(std::vector<uint8_t>(kBuiltinFont, kBuiltinFont + kBuiltinFontSize));
    const int32_t g = font.FindGlyph('&');
    ASSERT_GE(g, 0);
    const float scale = 0.9f;  // about 14 pixels for the glyph's height
    // Both images come from this one routine, so only the position and the target differ between
    // them. A null target means the screen.
    auto draw = [&](float x, float y, std::shared_ptr<TTexture> target) {
        drawer.SetScale(scale, scale);
        drawer.Begin(x, y, target);
        drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
        drawer.DrawShape(font.GetGlyphPath(g), font.GetDataEnd(), 1, 2);
        drawer.End();
    };
    // On the screen at (100, 80), into a black texture at (8, 24).
    ASSERT_TRUE(Renderer()->BeginDraw());
    Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0, 0, 0, 1), nullptr);
    ASSERT_TRUE(Renderer()->Begin2d());
    Renderer()->SetBlendMode(0);
    draw(100, 80, nullptr);
    Renderer()->End2d();
    Renderer()->EndDraw(false);
    SurfaceShot screen;
    // The captured square is 32 x 32, like the texture, and puts the glyph at the same place in
    // it: 100 - 92 = 8 and 80 - 56 = 24. Pixels can then be compared one to one.
    ASSERT_TRUE(CaptureSurface(Context()->GetBackBuffer(), RECT{92, 56, 124, 88}, &screen));

    std::shared_ptr<TTexture> target = TTexture::Create(32, 32, false);
    ASSERT_TRUE(target);
    Renderer()->FillRect(TRect(0, 0, 32, 32), TVec4(0, 0, 0, 1), target);
    draw(8, 24, target);
    void* view = nullptr;
    int pitch = 0;
    ASSERT_TRUE(target->Lock(&view, &pitch));
    const uint32_t* soft = static_cast<const uint32_t*>(view);
    // lit counts the glyph's pixels in the software image, off those that differ by more than 8
    // levels, and worst is the largest difference.
    int lit = 0, off = 0, worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // White on black has equal channels, so comparing red is enough.
            const int a = Red(screen.At(x, y));
            // soft points to 32-bit words, so pitch is used here as a count of pixels, not bytes.
            const int b = Red(soft[y * pitch + x]);
            if (b > 0) ++lit;
            const int d = std::abs(a - b);
            worst = std::max(worst, d);
            if (d > 8) ++off;
        }
    }
    target->Unlock();
    // Guards against an empty glyph: two black images would pass both checks below.
    EXPECT_GT(lit, 40);
    // One lit pixel in twenty may be off, so 100 lit pixels allow 5, and none may differ by more
    // than 48.
    EXPECT_LE(off, lit / 20) << "worst difference " << worst;
    EXPECT_LE(worst, 48);
}

TEST_F(TextRealDeviceTest, ParagraphAndOverlayScreenshot) {
    drawer.Calibrate();
    // The 440 x 280 given here matches the rectangle used for drawing below: 460 - 20 and 340 -
    // 60.
    TTextBlock* block = TTextBlock::Create(
        str("<b>Velmora</b> sells <i>chocolate</i> and <u>toffee</u> in every port.<br>"
            "<font color='#40c0ff' size='26'>Blue and larger,</font> then back to white "
            "text that wraps onto the next line of the box.<br><center>Centred</center>"
            "<right>right</right>"),
        440, 280, 0, str(), 20, TVec4(1, 1, 1, 1));
    ASSERT_GE(block->GetLineCount(), 5);
    ASSERT_TRUE(Renderer()->BeginDraw());
    Renderer()->FillRect(TRect(0, 0, 480, 360), TVec4(0.15f, 0.15f, 0.15f, 1), nullptr);
    ASSERT_TRUE(Renderer()->Begin2d());
    Renderer()->SetBlendMode(0);
    block->Draw(TRect(20, 60, 460, 340), 1.0f, 0, 1.0f, nullptr);
    Renderer()->End2d();
    // The toggle returns the previous state, so false means the overlay was off until now. EndDraw
    // adds it after the paragraph, so the capture has to follow EndDraw.
    EXPECT_FALSE(Renderer()->ToggleFpsDisplay());  // the overlay on
    Renderer()->EndDraw(false);
    SurfaceShot shot;
    ASSERT_TRUE(CaptureSurface(Context()->GetBackBuffer(), RECT{0, 0, 480, 360}, &shot));
    // An output stream does not create missing folders, so the folder has to exist before the shot
    // is saved.
    std::filesystem::create_directories("../../artifacts");
    SaveShotBmp(shot, "../../artifacts/text-paragraph.bmp");
    EXPECT_TRUE(std::filesystem::exists("../../artifacts/text-paragraph.bmp"));

    // The overlay: red glyphs on the black band, nothing else in it.
    int red = 0, stray = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 300; ++x) {
            const uint32_t c = shot.At(x, y);
            // Faint glyph edges, with red at 100 or less and little green or blue, count neither
            // as red nor as stray.
            if (Red(c) > 100 && Green(c) < 40 && Blue(c) < 40) ++red;
            if (Green(c) > 40 || Blue(c) > 40) ++stray;
        }
    }
    EXPECT_GT(red, 150);
    EXPECT_EQ(0, stray);
    // The rate line's number starts at 200 pixels.
    int rateInk = 0;
    // The rate is on the second text line, so only the lower half of the band is searched. Each
    // comparison adds 0 or 1.
    for (int y = 20; y < 40; ++y)
        for (int x = 200; x < 300; ++x) rateInk += Red(shot.At(x, y)) > 100;
    EXPECT_GT(rateInk, 20);
    // The paragraph: white and blue ink inside its box, none between the
    // band and the box.
    int white = 0, blue = 0;
    for (int y = 60; y < 340; ++y) {
        for (int x = 20; x < 460; ++x) {
            const uint32_t c = shot.At(x, y);
            // The grey background, 38 in each channel, is too dark for either count. The blue text
            // #40c0ff has red 64 and green 192, so it counts as blue and not as white.
            if (Red(c) > 200 && Green(c) > 200 && Blue(c) > 200) ++white;
            if (Blue(c) > 200 && Red(c) < 100) ++blue;
        }
    }
    EXPECT_GT(white, 1000);
    EXPECT_GT(blue, 100);
    // Row 50 lies between the band's end at 40 and the box's top at 60, so it must still show the
    // fill colour: 0.15 * 255 is about 38, or 0x26, in each channel. At() has already masked off
    // the alpha byte.
    for (int x = 0; x < 480; ++x) EXPECT_EQ(0x262626u, shot.At(x, 50)) << x;
    TTextBlock::Delete(block);
}

}  // namespace
