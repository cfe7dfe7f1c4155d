// The widgets on the real DirectDraw 7 / Direct3D 7 device of the test
// machine, built by layout scripts through the real window script: image
// sizes, flips and the quarter turn read back from the back buffer, buttons
// driven by injected events with the shown picture read back per state,
// their sounds, presses and hit mask, and a screenshot of the widgets
// (artifacts/widgets.bmp). The pictures come from make_widget_fixtures.py.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/TAssetManager.h"
#include "framework/core/TEvent.h"
#include "framework/core/TTaskList.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextDrawHost.h"
#include "framework/graphics/TTexture.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/win32/TRendererWindowHost.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/framework/graphics/win32/DisplayTestSupport.h"
#include "tests/framework/graphics/win32/RendererTextHost.h"
#include "tests/framework/graphics/win32/SurfaceShot.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

namespace {

// Each colour is 0xRRGGBB, so shifts of 16, 8 and 0 pick red, green and blue. For the buttons, red
// is the normal picture, blue the hovered one, green the pressed or switched-on one, and yellow a
// switched-on toggle under the mouse.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// The colour as "r,g,b" with each channel rounded to 0 or 255 (filtering may
// blend a little of a neighbouring texel in).
std::string Rounded(uint32_t colour) {
    std::string out;
    for (int shift : {16, 8, 0}) {
        if (!out.empty()) out += ",";
        // The cut is at 128: 0xF01020 has channels 240, 16 and 32 and gives "255,0,0".
        out += ((colour >> shift) & 0xFF) >= 128 ? "255" : "0";
    }
    return out;
}

// Reports a running foreground application whatever the state of the test's own window, and passes
// texture requests straight on to TTexture, so the layouts load real picture files.
class WidgetDeviceHost : public TRendererWindowHost {
public:
    bool HasApplication() override { return true; }
    TWindowManager* GetWindowManager() override { return manager; }
    TTaskList* GetAppTaskList() override { return &tasks; }
    bool IsForeground() override { return true; }
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags) override {
        return TTexture::Get(name, flags);
    }
    std::shared_ptr<TTexture> GetTextureWithMask(str name, str mask, uint32_t flags) override {
        return TTexture::GetWithMask(name, mask, flags);
    }
    // Not owned. The fixture sets it once the manager exists and clears it after deleting the
    // manager.
    TWindowManager* manager = nullptr;
    TTaskList tasks;
};

class WidgetsRealDeviceTest : public RealDeviceFixture {
protected:

    void SetUp() override {
        RealDeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would go on without a usable renderer.
        if (HasFatalFailure()) return;
        Renderer()->PushClipRect(TRect(0, 0, 480, 360));
        // The log is shared between tests; clearing it lets the play counts start from zero.
        SoundDoubleLog().Clear();
        // The host is a member of the fixture and dies with it, so the previous one is kept for
        // TearDown to put back.
        previousHost = SetWindowHost(&host);
        manager = new TWindowManager();
        host.manager = manager;
        screen = new TScreen();
        manager->SetScreen(screen);
        script = new TWindowScript(nullptr);
        manager->SetScript(script);
    }
    void TearDown() override {
        // The manager goes first, while the script it was given still exists. Setting the script
        // on the manager does not hand over ownership, so the fixture deletes the script itself.
        delete manager;
        host.manager = nullptr;
        // The script has to leave the task list before it is deleted, or the list would keep a
        // pointer to a dead task.
        host.tasks.Remove(script);
        delete script;
        SetWindowHost(previousHost);
        RealDeviceFixture::TearDown();
    }

    void Run(const std::string& code) {
        lua_State* L = script->GetState();
        // A failed ASSERT here leaves Run but not the test that called it. The last argument is
        // the chunk name that Lua puts in its error messages.
        ASSERT_EQ(0, luaL_loadbuffer(L, code.data(), code.size(), "layout"));
        ASSERT_EQ(0, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
    }
    std::string Global(const char* name) {
        lua_State* L = script->GetState();
        lua_pushstring(L, name);
        lua_gettable(L, LUA_GLOBALSINDEX);
        // Numbers also pass lua_isstring and come back as text; nil and other types give an empty
        // string. The text is copied before the pop, because Lua may free the string once it is
        // off the stack.
        const std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return value;
    }
    // The names of the messages queued for the scripts, ";"-separated.
    std::string Queued() {
        // The queue is read but not emptied, so a second call would list the earlier messages
        // again, in the order they were queued.
        Run("gQueued = '' for i, m in ipairs(gMessageQueue) do gQueued = gQueued .. m.name .. ';' end");
        return Global("gQueued");
    }
    void Event(int32_t type, int32_t x, int32_t y) {
        TEvent event;
        MakeEvent(event, type, x, y, 0, 0);
        // The event goes straight to the manager, so neither the system's mouse nor a message loop
        // takes part.
        manager->HandleEvent(&event);
    }
    // Draws a frame and reads the back buffer.
    SurfaceShot Frame() {
        // The manager draws on an idle event. Moving the clock on and marking the frame dirty
        // first make a new picture due even when no window has changed.
        clock.Advance(50);
        manager->SetDirty();
        Event(kEventIdle, 0, 0);
        return CaptureWholeSurface(Context()->GetBackBuffer());
    }
    TWindow* Find(const char* name) { return screen->FindChild(name, -1); }

    FakeAppClock clock{5000};
    WidgetDeviceHost host;
    TWindowHost* previousHost = nullptr;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
    TWindowScript* script = nullptr;
};

// The tests rely on these positions. For example, the masked button is 40 pixels wide from x =
// 360, so its halves meet at x = 380: a click at 365 hits the dark half and one at 390 the light
// half.
const char kLayout[] =
    "MakeDialog({"
    " Bitmap({name = 'asym', x = 10, y = 10, image = '::widgets/asym.png', scale = 20}),"
    " Bitmap({name = 'hflip', x = 60, y = 10, image = '::widgets/asym.png', scale = 20,"
    "   hflip = true}),"
    " Bitmap({name = 'turned', x = 110, y = 10, image = '::widgets/asym.png', scale = 20,"
    "   rotate = true}),"
    " Bitmap({name = 'wide', x = 150, y = 10, image = '::widgets/wide.png', scale = 0.5}),"
    " Bitmap({name = 'wideturned', x = 210, y = 10, image = '::widgets/wide.png', scale = 0.5,"
    "   rotate = true}),"
    " Bitmap({name = 'tiny', x = 250, y = 10, image = '::widgets/tiny.png', scale = 0.5}),"
    " Bitmap({name = 'missing', x = 260, y = 10, image = '::widgets/none.png', w = 30, h = 20}),"
    " Bitmap({name = 'sized', x = 300, y = 10, image = '::widgets/tiny.png', w = 30, h = 20}),"
    " Bitmap({name = 'faded', x = 340, y = 10, image = '::widgets/tiny.png', alpha = true}),"
    " Button({name = 'push', x = 300, y = 100, scale = 10, sound = 'click',"
    "   rolloversound = 'roll', command = function() gRan = 'push' end,"
    "   graphics = {'::widgets/state0.png', '::widgets/state1.png', '::widgets/state2.png'}}),"
    " Button({name = 'toggle', type = 1, x = 300, y = 200, scale = 10,"
    "   graphics = {'::widgets/state0.png', '::widgets/state1.png', '::widgets/state2.png',"
    "     '::widgets/state3.png'}}),"
    " Button({name = 'masked', x = 360, y = 100, scale = 10, mask = '::widgets/mask.png',"
    "   graphics = {'::widgets/state0.png', '::widgets/state1.png', '::widgets/state2.png'}}),"
    "})";

TEST_F(WidgetsRealDeviceTest, ImagesAndButtonsDrawnFromALayoutScript) {
    // The pictures are looked up relative to the working directory. Stopping here gives one clear
    // failure instead of a wrong size for each image.
    ASSERT_TRUE(std::filesystem::exists("widgets/asym.png")) << "fixtures missing";
    Run(kLayout);
    // The expected sizes follow from picture and scale: 'asym' at scale 20 is 40 by 20, and
    // turning it swaps the sides to 20 by 40. 'tiny' is 3 by 3, and half of that, 1.5, becomes 2.
    // The layout's w and h count for 'missing', which has no picture, but not for 'sized', which
    // has one.
    struct Size {
        const char* name;
        int width, height;
        bool texture, opaque;
    } sizes[] = {
        {"asym", 40, 20, true, true},       {"turned", 20, 40, true, true},
        {"wide", 50, 25, true, true},       {"wideturned", 25, 50, true, true},
        {"tiny", 2, 2, true, true},         {"missing", 30, 20, false, true},
        {"sized", 3, 3, true, true},        {"faded", 3, 3, true, false},
        {"push", 40, 40, false, false},
    };
    for (const Size& s : sizes) {
        TWindow* window = Find(s.name);
        ASSERT_NE(nullptr, window) << s.name;
        EXPECT_EQ(s.width, window->GetWidth()) << s.name;
        EXPECT_EQ(s.height, window->GetHeight()) << s.name;
        // The texture and opaque columns are compared just for windows that cast to an image.
        if (TImage* image = TImage::Cast(window)) {
            EXPECT_EQ(s.texture, image->GetTexture() != nullptr) << s.name;
            EXPECT_EQ(s.opaque, image->HasFlags(kWindowOpaque)) << s.name;
        }
    }

    SurfaceShot shot = Frame();
    // The fixed coordinates below assume this width, so a back buffer of another size stops the
    // test.
    ASSERT_EQ(480, shot.width);
    // The points lie well inside each half, away from the seam where filtering mixes colours.
    // 'asym' covers x from 10 to 49, so 20 is in its left half and 40 in its right.
    struct Pixel {
        const char* what;
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {"image: left half red", 20, 20, kRed},
        {"image: right half blue", 40, 20, kBlue},
        {"mirrored: left half blue", 70, 20, kBlue},
        {"mirrored: right half red", 90, 20, kRed},
        {"turned: the top red", 120, 20, kRed},
        {"turned: the bottom blue", 120, 40, kBlue},
        {"button: normal picture", 320, 120, kRed},
        {"toggle: off picture", 320, 220, kRed},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(Rounded(p.colour), Rounded(shot.At(p.x, p.y))) << p.what;

    // The push button through injected events: hover, press, release.
    struct Step {
        const char* what;
        int32_t event;
        int x, y;
        // Kept apart from the mouse position, so that a button's picture can still be read after
        // the mouse has moved off it.
        int px, py;  // where its picture is read
        uint32_t colour;
    } steps[] = {
        {"hover", kEventMouseMove, 320, 120, 320, 120, kBlue},
        {"press", kEventLeftDown, 320, 120, 320, 120, kGreen},
        {"release", kEventLeftUp, 320, 120, 320, 120, kBlue},
        {"away", kEventMouseMove, 10, 300, 320, 120, kRed},
        {"press again", kEventLeftDown, 320, 120, 320, 120, kGreen},
        {"dragged outside", kEventMouseMove, 10, 300, 320, 120, kRed},
        {"released outside", kEventLeftUp, 10, 300, 320, 120, kRed},
        {"toggle hover off", kEventMouseMove, 320, 220, 320, 220, kBlue},
        {"toggle pressed", kEventLeftDown, 320, 220, 320, 220, kGreen},
        {"toggle on, hover", kEventLeftUp, 320, 220, 320, 220, kYellow},
        {"toggle on", kEventMouseMove, 10, 300, 320, 220, kGreen},
        {"press on the mask's dark half", kEventLeftDown, 365, 120, 365, 120, kRed},
        {"release there", kEventLeftUp, 365, 120, 365, 120, kRed},
        {"press on the mask's light half", kEventLeftDown, 390, 120, 390, 120, kGreen},
        {"release there", kEventLeftUp, 390, 120, 390, 120, kBlue},
    };
    // The steps build on each other and must stay in this order. The toggle, for instance, shows
    // yellow on release because that click switched it on, and green once the mouse has left.
    for (const Step& s : steps) {
        Event(s.event, s.x, s.y);
        EXPECT_EQ(Rounded(s.colour), Rounded(Frame().At(s.px, s.py))) << s.what;
    }
    // One click each: the action's message before the press message; the
    // release outside pressed nothing (the screen's own "mouse:up" follows it).
    EXPECT_EQ("LuaAction:push;push;mouse:up;toggle;masked;", Queued());
    // The push button was pressed twice, but the second press was released outside, so the sound
    // belongs to the completed click and not to the press.
    EXPECT_EQ(1, SoundDoubleLog().Plays("click"));
    EXPECT_EQ(2, SoundDoubleLog().Plays("roll"));  // hover, and back to hover after the click
    EXPECT_TRUE(TButton::Cast(Find("toggle"))->GetToggleState());

    // The screenshot of the widgets, the push button hovered (the first move
    // only makes the masked button, which still tracks the mouse, leave).
    Event(kEventMouseMove, 320, 120);
    Event(kEventMouseMove, 320, 120);
    const SurfaceShot last = Frame();
    EXPECT_EQ(Rounded(kBlue), Rounded(last.At(320, 120)));
    std::filesystem::create_directories("../../artifacts");
    ASSERT_TRUE(SaveShotBmp(last, "../../artifacts/widgets.bmp"));
    // A bitmap file has 14 bytes of file header and 40 of info header, then 4 bytes per pixel
    // without row padding: 54 + 691200 = 691254 bytes.
    EXPECT_EQ(54u + 480u * 4u * 360u, std::filesystem::file_size("../../artifacts/widgets.bmp"));
}

// Lit pixels of a rectangle whose colour is mostly the given channel
// (16 red, 8 green, 0 blue) and little of the other two.
int CountChannelPixels(const SurfaceShot& shot, const RECT& r, int shift) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = shot.At(x, y);
            int own = 0, other = 0;
            for (int s : {16, 8, 0}) {
                const int v = int((c >> s) & 0xFF);
                if (s == shift) own = v; else other = std::max(other, v);
            }
            // With shift 8, 0x20C010 counts, since green is 192 and the larger of the others is
            // 32. White fails on the other channels, and a dim glyph edge such as 0x006000 fails
            // on its own.
            if (own >= 128 && other < 64) ++count;
        }
    return count;
}

TEST_F(WidgetsRealDeviceTest, TextWindowsDrawTheirLabelsWithTheirFonts) {
    RendererTextHost text;
    TQvMiniVecDraw drawer;
    text.drawer = &drawer;
    // The host and its drawer are locals, so the previous host must be back before the test
    // returns. The checks below are EXPECTs, which do not leave the function early; a failed
    // ASSERT would skip the restoring call.
    TTextDrawHost* previous = SetTextDrawHost(&text);
    drawer.Calibrate();
    // The default font is opaque green; the second names its own colour.
    Run("MakeDialog({"
        " Text({name = 'plain', x = 20, y = 200, w = 200, h = 40, label = 'Velmora'}),"
        " Text({name = 'red', x = 240, y = 200, w = 200, h = 40, label = 'Harbour',"
        "   font = {'__DEFAULT', 24, {1, 0, 0, 1}}}),"
        " Text({name = 'empty', x = 20, y = 280, w = 200, h = 40, label = ''}),"
        "})");
    SurfaceShot shot = Frame();
    // These repeat the layout's rectangles as left, top, right and bottom: x = 20 with w = 200
    // ends at 220, which is itself outside.
    const RECT plain{20, 200, 220, 240}, red{240, 200, 440, 240}, empty{20, 280, 220, 320};
    // Glyph shapes and blended edges make an exact count brittle, so a minimum of lit pixels shows
    // that text is there, and a zero in the other channel shows that the font's colour was used.
    EXPECT_GT(CountChannelPixels(shot, plain, 8), 20);
    EXPECT_EQ(0, CountChannelPixels(shot, plain, 16));
    EXPECT_GT(CountChannelPixels(shot, red, 16), 20);
    EXPECT_EQ(0, CountChannelPixels(shot, red, 8));
    EXPECT_EQ(0, CountChannelPixels(shot, empty, 8));
    // A label set later shows without anything else marking the frame dirty.
    Run("SetLabel('empty', 'Later')");
    // Frame() is not used here because it marks the manager dirty itself, which would hide a label
    // change that failed to ask for a redraw.
    clock.Advance(50);
    Event(kEventIdle, 0, 0);
    shot = CaptureWholeSurface(Context()->GetBackBuffer());
    EXPECT_GT(CountChannelPixels(shot, empty, 8), 10);
    std::filesystem::create_directories("../../artifacts");
    EXPECT_TRUE(SaveShotBmp(shot, "../../artifacts/widgets-text.bmp"));
    SetTextDrawHost(previous);
}

}  // namespace
