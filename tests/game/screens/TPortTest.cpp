#include "game/screens/TPort.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/core/TRandom15.h"
#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TSprite.h"
#include "framework/script/TMessage.h"
#include "framework/script/TScript.h"
#include "game/screens/TCurve.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

using gfxtest::RendererLog;

// A firework effect that counts its updates and keeps one particle alive.
const char kFireworkEffect[] =
    "SetNumParticles(16)\n"
    "function Update(seconds) gUpdates = (gUpdates or 0) + 1 CreateParticles(1) end\n";

class TPortTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("Port", &TPort::Create);
        textureHost.sizes["temp/error"] = TPoint(8, 8);
        textureHost.sizes["house"] = TPoint(40, 20);
        AddFile("glitz/firework.lua", kFireworkEffect);
        SeedRandom15(7);
        // The pause dialog is recorded instead of opened.
        Run("gPauses = 0 function OpenDialog(file) gPauses = gPauses + 1 gDialog = file end");
    }

    // A port of 640 x 480 at (x, y) on the screen, with a labels window.
    TPort* Make(int x = 0, int y = 0, const std::string& fields = "") {
        manager->DoLuaString(screen, ("MakeDialog{ Port{ x = " + std::to_string(x) + ", y = " +
                                      std::to_string(y) + ", w = 640, h = 480, " + fields +
                                      " Window{ name = 'buildinglabels', x = 0, y = 0, w = 10, h = 10 } } }")
                                         .c_str());
        std::vector<TPort*> ports = ChildrenOf<TPort>(screen);
        EXPECT_EQ(1u, ports.size());
        return ports.empty() ? nullptr : ports.front();
    }

    std::vector<TPopupWindow*> Popups(TPort* port) { return ChildrenOf<TPopupWindow>(port); }

    const TPortSprite& Record(TPort* port, size_t i) {
        auto it = port->GetSprites().begin();
        std::advance(it, i);
        return *it;
    }

    double SystemGlobal(TFirework* firework, const char* name) {
        lua_State* S = firework->GetSystem()->GetScript()->GetState();
        lua_pushstring(S, name);
        lua_gettable(S, LUA_GLOBALSINDEX);
        double v = lua_isnumber(S, -1) ? lua_tonumber(S, -1) : -1;
        lua_pop(S, 1);
        return v;
    }
};

TEST_F(TPortTest, RecordDefaultsAndKeys) {
    TPort* port = Make(0, 0, "xOffset = 10, yOffset = 20,");
    Run("kesAddSprite{}");
    Run("kesAddSprite{ x = 5.7, y = 6, w = 30.9, h = -4, time = 500, hold = 100, bounce = true,"
        " scale = 2, farscale = 0.5, near = 300, far = 50, alpha = 0.5, htile = true, hflip = true,"
        " labelx = 11, labely = 12, contents = 'x = 1', command = function() end,"
        " path = { {0, 0}, {1, 0}, {2, 0}, {3, 0} } }");
    ASSERT_EQ(2u, port->GetSprites().size());
    const TPortSprite& plain = Record(port, 0);
    EXPECT_EQ(10, plain.x);
    EXPECT_EQ(20, plain.y);
    EXPECT_EQ(0u, plain.w);
    EXPECT_EQ(10000u, plain.time);
    EXPECT_EQ(0u, plain.hold);
    EXPECT_FALSE(plain.bounce);
    EXPECT_EQ(400, plain.nearY);
    EXPECT_EQ(0, plain.farY);
    EXPECT_EQ(1, plain.nearscale);
    EXPECT_EQ(1, plain.farscale);
    EXPECT_EQ(1, plain.alpha);
    EXPECT_EQ(-1000, plain.labelx);
    EXPECT_EQ(-1000, plain.labely);
    EXPECT_FALSE(plain.command);
    EXPECT_FALSE(plain.path);
    EXPECT_FALSE(plain.sprite);
    EXPECT_LT(plain.phase, 10000u);
    const TPortSprite& full = Record(port, 1);
    EXPECT_FLOAT_EQ(15.7f, full.x);
    EXPECT_EQ(30u, full.w);
    EXPECT_EQ(0u, full.h);  // negative counts as 0
    EXPECT_EQ(500u, full.time);
    EXPECT_EQ(100u, full.hold);
    EXPECT_LT(full.phase, 600u);
    EXPECT_TRUE(full.bounce && full.htile && full.hflip);
    EXPECT_EQ(2, full.nearscale);  // from "scale"
    EXPECT_EQ(0.5f, full.farscale);
    EXPECT_EQ(300, full.nearY);
    EXPECT_EQ(50, full.farY);
    EXPECT_EQ(11, full.labelx);
    EXPECT_TRUE(full.command);
    EXPECT_STREQ("x = 1", full.contents.CStr());
    ASSERT_TRUE(full.path);
    EXPECT_EQ(10, full.path->GetPoints()[0].x);  // moved by the offsets
    EXPECT_EQ(20, full.path->GetPoints()[0].y);
}

// The phase is a draw of the shared generator modulo time + hold; a record
// without a cycle keeps phase 0.
TEST_F(TPortTest, PhaseFromTheSharedGenerator) {
    TPort* port = Make();
    SeedRandom15(99);
    TRandom15 expected(99);
    Run("kesAddSprite{ time = 700, hold = 300 } kesAddSprite{ time = 0, hold = 0 }");
    EXPECT_EQ(uint32_t(expected.Next()) % 1000u, Record(port, 0).phase);
    EXPECT_EQ(0u, Record(port, 1).phase);
}

// Rectangle records: empty contents and zero sizes never hit; the point is
// a screen point, converted into the port.
TEST_F(TPortTest, RectangleHitTests) {
    TPort* port = Make(100, 50);
    Run("kesAddSprite{ x = 10, y = 20, w = 30, h = 40, contents = 'a = 1' }"
        " kesAddSprite{ x = 10, y = 20, w = 30, h = 40 }"
        " kesAddSprite{ x = 10, y = 20, w = 0, h = 40, contents = 'a = 1' }");
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{110, 70, true}, {139, 109, true}, {140, 70, false}, {110, 110, false}, {109, 70, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, port->HitTest(Record(port, 0), TPoint(c.x, c.y))) << c.x << "," << c.y;
        EXPECT_FALSE(port->HitTest(Record(port, 1), TPoint(c.x, c.y)));
        EXPECT_FALSE(port->HitTest(Record(port, 2), TPoint(c.x, c.y)));
    }
}

// The popup opens at the record's label when both label coordinates are at
// least -500, else at the mouse; it closes once the mouse leaves the record.
TEST_F(TPortTest, PopupPlacementAndHover) {
    TPort* port = Make();
    Run("kesAddSprite{ x = 10, y = 10, w = 50, h = 50, contents = 'a = 1', labelx = 300, labely = -500,"
        "  command = function() end }"
        " kesAddSprite{ x = 100, y = 10, w = 50, h = 50, contents = 'a = 1', labelx = 300, labely = -501,"
        "  command = function() end }"
        " kesAddSprite{ x = 200, y = 10, w = 50, h = 50, contents = 'a = 1', labelx = 5, labely = 5 }");
    Pump(kEventMouseMove, 20, 20);
    ASSERT_EQ(1u, Popups(port).size());
    EXPECT_EQ(300, Popups(port)[0]->GetLeft());
    EXPECT_EQ(-500, Popups(port)[0]->GetTop());
    EXPECT_EQ(&Record(port, 0), port->GetHovered());
    Pump(kEventMouseMove, 70, 20);  // off the record: the popup closes
    EXPECT_TRUE(Popups(port).empty());
    Pump(kEventMouseMove, 80, 20);  // over no record
    EXPECT_EQ(nullptr, port->GetHovered());
    Pump(kEventMouseMove, 110, 20);  // label -501: at the mouse
    ASSERT_EQ(1u, Popups(port).size());
    EXPECT_EQ(110, Popups(port)[0]->GetLeft());
    // One jump onto a record without a command: at the mouse, not at the
    // label of the record still hovered from before.
    Pump(kEventMouseMove, 210, 20);
    ASSERT_EQ(1u, Popups(port).size());
    EXPECT_EQ(210, Popups(port)[0]->GetLeft());
    EXPECT_EQ(&Record(port, 1), port->GetHovered());
}

// The pointer jumps in one move: from a building onto another, the first's
// popup closes and the second's opens on that move, the second hovered; from
// a building onto no building, nothing stays hovered.
TEST_F(TPortTest, AJumpLeavesOneBuildingAndEntersTheNext) {
    TPort* port = Make();
    Run("kesAddSprite{ x = 10, y = 10, w = 50, h = 50, contents = 'a = 1', command = function() end }"
        " kesAddSprite{ x = 100, y = 10, w = 50, h = 50, contents = 'a = 1', command = function() end }");
    Pump(kEventMouseMove, 20, 20);
    ASSERT_EQ(1u, Popups(port).size());
    TPopupWindow* first = Popups(port)[0];
    Pump(kEventMouseMove, 120, 30);
    ASSERT_EQ(1u, Popups(port).size()) << "the second building's popup on the jump's move";
    EXPECT_NE(first, Popups(port)[0]);
    EXPECT_EQ(120, Popups(port)[0]->GetLeft());
    EXPECT_EQ(&Record(port, 1), port->GetHovered());
    EXPECT_EQ(Popups(port)[0], manager->GetTrackedWindows().front());
    EXPECT_EQ(1u, manager->GetTrackedWindows().size());
    Pump(kEventMouseMove, 300, 300);
    EXPECT_TRUE(Popups(port).empty());
    EXPECT_EQ(nullptr, port->GetHovered()) << "the building left in one jump stays hovered";
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
}

TEST_F(TPortTest, NoPopupWhileABuildingIsOpen) {
    TPort* port = Make();
    Run("kesAddSprite{ x = 10, y = 10, w = 50, h = 50, contents = 'a = 1', command = function() end }");
    Pump(kEventMouseMove, 20, 20);
    ASSERT_EQ(&Record(port, 0), port->GetHovered());
    Pump(kEventMouseMove, 200, 200);
    Run("gActiveBuilding = {}");
    Pump(kEventMouseMove, 20, 20);
    EXPECT_TRUE(Popups(port).empty());
    EXPECT_EQ(nullptr, port->GetHovered());
}

// The labels are hidden at the 98th tick (elapsed 3880 -> 3920).
TEST_F(TPortTest, LabelsHiddenAtTick98) {
    TPort* port = Make();
    TWindow* labels = port->FindChild("buildinglabels", -1);
    ASSERT_NE(nullptr, labels);
    for (int tick = 1; tick <= 97; ++tick) ASSERT_TRUE(port->OnTaskAnimate());
    EXPECT_TRUE(labels->HasFlags(kWindowVisible));
    EXPECT_TRUE(port->IsPulsing());
    port->OnTaskAnimate();
    EXPECT_EQ(3920u, port->GetElapsed());
    EXPECT_FALSE(labels->HasFlags(kWindowVisible));
    EXPECT_FALSE(port->IsPulsing());
    // A later StopPulsing hides them again.
    WindowShow(labels);
    Run("StopPulsing()");
    EXPECT_FALSE(labels->HasFlags(kWindowVisible));
}

TEST_F(TPortTest, KeysAnsweredFalse) {
    TPort* port = Make();
    EXPECT_EQ(port, screen->GetFocusWindow());
    EXPECT_FALSE(port->OnKeyDown(65, 0));
    EXPECT_EQ("0", Eval("gPauses"));
    EXPECT_FALSE(port->OnKeyDown(27, 0));
    EXPECT_EQ("1", Eval("gPauses"));
    EXPECT_EQ("ui/pausedialog.lua", Eval("gDialog"));
}

// Two shows make ten fireworks; each waits its own 0..999 ms, launches,
// burns 28 steps of its effect and rests 250..749 ms.
TEST_F(TPortTest, FireworksCycle) {
    TPort* port = Make();
    Run("kesAddSprite{} kesAddSprite{}");
    Run("StartFireworks()");
    EXPECT_EQ(2, port->GetFireworksLayer());
    Run("kesAddSprite{} StartFireworks()");
    EXPECT_EQ(3, port->GetFireworksLayer());
    ASSERT_EQ(10u, port->GetFireworks().size());
    for (TFirework* f : port->GetFireworks()) {
        EXPECT_EQ(TFirework::kWaiting, f->GetState());
        EXPECT_LT(f->GetTimer(), 1000u);
    }
    TFirework* firework = port->GetFireworks()[0];
    int waitTicks = 0;
    while (firework->GetState() == TFirework::kWaiting && waitTicks < 100) {
        firework->Step();
        ++waitTicks;
    }
    ASSERT_EQ(TFirework::kLaunching, firework->GetState());
    firework->Step();  // launch
    ASSERT_EQ(TFirework::kBurning, firework->GetState());
    EXPECT_GE(firework->GetX(), 100);
    EXPECT_LT(firework->GetX(), 700);
    EXPECT_GE(firework->GetY(), 10);
    EXPECT_LT(firework->GetY(), 100);
    EXPECT_EQ(1, firework->GetColor().GetColor().w);
    int burnTicks = 0;
    while (firework->GetState() == TFirework::kBurning && burnTicks < 100) {
        firework->Step();
        ++burnTicks;
    }
    EXPECT_EQ(29, burnTicks);
    EXPECT_EQ(28, SystemGlobal(firework, "gUpdates"));
    EXPECT_GE(firework->GetTimer(), 250u);
    EXPECT_LT(firework->GetTimer(), 750u);
}

// No records: nothing drawn, fireworks or not. Fireworks started after the
// last record are drawn after it.
TEST_F(TPortTest, FireworksDrawnAtTheirLayer) {
    TPort* port = Make();
    Run("StartFireworks()");
    for (int i = 0; i < 60; ++i) port->OnTaskAnimate();
    RendererLog().Reset();
    port->Draw();
    EXPECT_TRUE(RendererLog().calls.empty());
    EXPECT_TRUE(RendererLog().indexedDraws.empty());
    Run("kesAddSprite{}");  // the layer now equals the record count
    bool burning = false;
    for (int i = 0; i < 100 && !burning; ++i) {
        port->OnTaskAnimate();
        for (TFirework* f : port->GetFireworks()) burning = burning || (f->GetState() == TFirework::kBurning && f->GetTimer() > 0);
    }
    ASSERT_TRUE(burning);
    RendererLog().Reset();
    port->Draw();
    EXPECT_EQ("SetFilterMode 1", RendererLog().calls[1]);
    EXPECT_FALSE(RendererLog().indexedDraws.empty());
}

// A sprite record: the image's texture at (x, y), a highlight drawn into a
// cleared render target, mirrored by hflip, tiled across the window.
TEST_F(TPortTest, SpriteRecords) {
    TPort* port = Make();
    RendererLog().drawToTextureResult = true;
    Run("kesAddSprite{ image = 'house', x = 100, y = 60, contents = '', command = function() end, hflip = true }");
    const TPortSprite& record = Record(port, 0);
    ASSERT_TRUE(record.sprite);
    EXPECT_EQ(textureHost.loaded["house"], record.sprite->GetImage());
    ASSERT_TRUE(record.highlight);
    // The image itself is drawn into the target, inside a 2D scene.
    const std::vector<std::string> built = {"BeginDrawToTexture 4", "Begin2d", "End2d", "EndDrawToTexture"};
    EXPECT_EQ(built, RendererLog().calls);
    ASSERT_EQ(1u, RendererLog().quads.size());
    EXPECT_EQ(textureHost.loaded["house"], RendererLog().quads[0].texture);
    RendererLog().Reset();
    port->Draw();
    // The highlight (pulsing) first, then the sprite, mirrored.
    ASSERT_EQ(2u, RendererLog().quads.size());
    EXPECT_EQ(record.highlight->GetImage(), RendererLog().quads[0].texture);
    EXPECT_EQ(textureHost.loaded["house"], RendererLog().quads[1].texture);
    EXPECT_TRUE(record.sprite->GetParams().flags & TDrawParams::kMirrorHorizontal);
    // The refresh message rebuilds the highlight into a new texture.
    std::shared_ptr<TTexture> before = record.highlight->GetImage();
    TMessage refresh(2000, "refresh", port);
    EXPECT_TRUE(port->OnMessage(&refresh));
    EXPECT_NE(before, record.highlight->GetImage());
    TMessage other(7, "other", port);
    EXPECT_FALSE(port->OnMessage(&other));
    // A tiled strip: copies one image width apart across the 640 window.
    Run("kesAddSprite{ image = 'house', x = 90, y = 0, htile = true }");
    RendererLog().Reset();
    port->Draw();
    // Record 0: highlight + sprite; record 1: x from 10 to 650 step 40: 17.
    EXPECT_EQ(2u + 17u, RendererLog().quads.size());
    EXPECT_EQ(90, Record(port, 1).sprite->GetParams().transform.m[2][0]);
    // Unknown image: the error picture.
    Run("kesAddSprite{ image = 'none' } kesAddSprite{ image = '.LOGO', logo = {} }");
    EXPECT_EQ(textureHost.loaded["temp/error"], Record(port, 2).sprite->GetImage());
    EXPECT_FALSE(Record(port, 3).sprite);
}

// A tiled strip at any x covers the 640-pixel window with copies one image
// width (40) apart, starting at the first copy that can show; far and
// infinite positions take no more work than near ones.
TEST_F(TPortTest, TiledStripsStartAtTheFirstVisibleCopy) {
    TPort* port = Make();
    const struct {
        const char* x;
        int copies;     // -1: any count that covers the window
        float first;    // centre of the first copy; checked when copies >= 0
    } strips[] = {
        {"90", 17, 10},
        {"20", 16, 20},
        {"-60", 17, -20},   // the copy at -60 would lie wholly left of the window
        {"-40", 18, -40},
        {"1e30", -1, 0},
        {"-1e30", -1, 0},
        {"90 + 40 * 1000000", -1, 0},
        {"1/0", 0, 0},
        {"-1/0", 0, 0},
    };
    int n = 0;
    for (const auto& strip : strips) {
        const std::string image = "strip" + std::to_string(n++);
        textureHost.sizes[image] = TPoint(40, 20);
        Run("kesAddSprite{ image = '" + image + "', y = 0, htile = true, x = " + strip.x + " }");
        RendererLog().Reset();
        port->Draw();
        std::vector<float> centres;
        for (const auto& quad : RendererLog().quads) {
            if (quad.texture != textureHost.loaded[image]) continue;
            float lo = quad.v[0].x, hi = quad.v[0].x;
            for (const auto& v : quad.v) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
            centres.push_back((lo + hi) / 2);
        }
        if (strip.copies >= 0) {
            ASSERT_EQ(size_t(strip.copies), centres.size()) << strip.x;
            if (!centres.empty()) EXPECT_NEAR(strip.first, centres.front(), 0.01) << strip.x;
        } else {
            ASSERT_FALSE(centres.empty()) << strip.x;
            EXPECT_LE(centres.size(), 18u) << strip.x;
            EXPECT_GE(centres.front(), -40.0f) << strip.x;
            EXPECT_LE(centres.front(), 20.0f) << strip.x;
            EXPECT_GE(centres.back() + 20, 640.0f) << strip.x;
        }
        for (size_t i = 1; i < centres.size(); ++i) EXPECT_NEAR(40, centres[i] - centres[i - 1], 0.01) << strip.x;
    }
}

// A record on a path with bounce: out to the end and back, mirrored on the
// way back; time + hold = 0 stands still at the start.
TEST_F(TPortTest, PathRecordsMoveAndBounce) {
    TPort* port = Make();
    Run("kesAddSprite{ image = 'house', time = 1000, bounce = true,"
        " path = { {0, 0}, {100, 0}, {200, 0}, {300, 0} } }"
        " kesAddSprite{ image = 'house', time = 0, hold = 0, path = { {0, 0}, {100, 0}, {200, 0}, {300, 0} } }");
    TPortSprite& moving = const_cast<TPortSprite&>(Record(port, 0));
    moving.phase = 0;
    struct Case {
        uint32_t elapsed;
        float x;
        bool mirrored;
    } cases[] = {{0, 0, true}, {200, 72, true}, {480, 172.8f, true}, {520, 172.8f, false}, {800, 72, false}};
    for (const Case& c : cases) {
        while (port->GetElapsed() < c.elapsed) port->OnTaskAnimate();
        ASSERT_EQ(c.elapsed, port->GetElapsed());
        port->Draw();
        EXPECT_NEAR(c.x, moving.sprite->GetParams().transform.m[2][0], 0.01) << c.elapsed;
        EXPECT_EQ(c.mirrored, bool(moving.sprite->GetParams().flags & TDrawParams::kMirrorHorizontal))
            << c.elapsed;
        EXPECT_EQ(0, Record(port, 1).sprite->GetParams().transform.m[2][0]) << c.elapsed;
    }
}

// Functions of a port that is gone do nothing; a newer port keeps its own.
TEST_F(TPortTest, BindingsFollowTheLivePort) {
    TPort* first = Make();
    screen->RemoveChild(first);
    delete first;
    Run("kesAddSprite{} StartFireworks() StopPulsing()");
    TPort* second = Make();
    Run("kesAddSprite{}");
    EXPECT_EQ(1u, second->GetSprites().size());
}

}  // namespace
