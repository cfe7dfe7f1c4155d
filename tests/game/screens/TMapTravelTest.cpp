#include "game/screens/TMapTravel.h"

#include <gtest/gtest.h>

#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TDrawParams.h"
#include "game/screens/TCurve.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

using gfxtest::RendererLog;

class TMapTravelTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("MapTravel", &TMapTravel::Create);
        textureHost.sizes["image/traveldot"] = TPoint(4, 4);
        textureHost.sizes["image/icon_ship"] = TPoint(32, 16);
        textureHost.sizes["temp/error"] = TPoint(8, 8);
    }

    TMapTravel* Make(const std::string& fields = "") {
        manager->DoLuaString(screen, ("MakeDialog{ MapTravel{ x = 0, y = 0, w = 300, h = 200, " + fields + " } }").c_str());
        std::vector<TMapTravel*> windows = ChildrenOf<TMapTravel>(screen);
        EXPECT_FALSE(windows.empty());
        return windows.empty() ? nullptr : windows.front();
    }

    // Ticks until the leg ends (at most limit); the number of ticks run.
    int RunLeg(TMapTravel* travel, int limit = 100) {
        int ticks = 0;
        while (ticks < limit) {
            ++ticks;
            if (!travel->OnTaskAnimate()) break;
        }
        return ticks;
    }

    static const char* Route() { return "{ {0, 0}, {100, 0}, {200, 0}, {300, 0}, weeks = 3 }"; }
};

// Three weeks last 6000 ms in legs of 50 ticks; the script is resumed at
// each leg's end; a trail point every 160 ms.
TEST_F(TMapTravelTest, ThreeWeekJourney) {
    TMapTravel* travel = Make();
    StartMain(std::string("InitiateTravel") + Route() +
              " for i = 1, 3 do TravelOneWeek('ship') gStill = StillTravelling() Yield() gLegs = i end"
              " WaitForMessage()");
    EXPECT_EQ(6000u, travel->GetTotal());
    EXPECT_EQ("true", Eval("gStill"));
    EXPECT_EQ(2000u, travel->GetWeekEnd());
    // The resumed script asks for the next leg at once: the tick goes on.
    for (int leg = 1; leg <= 3; ++leg) {
        for (int tick = 1; tick < 50; ++tick) ASSERT_TRUE(travel->OnTaskAnimate()) << leg << " " << tick;
        EXPECT_EQ(leg < 3, travel->OnTaskAnimate()) << leg;
        EXPECT_EQ(2000u * leg, travel->GetElapsed());
        EXPECT_EQ(uint32_t(leg), travel->GetWeeksTravelled());
        EXPECT_EQ(std::to_string(leg), Eval("gLegs"));
        EXPECT_EQ(leg < 3, StillTravelling());
    }
    EXPECT_EQ(6000u, travel->GetElapsed());
    // 6000 / 160 = 37 trail points, along the route scaled by 0.6.
    ASSERT_EQ(37u, travel->GetTrail().size());
    EXPECT_NEAR(300 * 0.6 * 160 / 6000, travel->GetTrail()[0].x, 1e-3);
    EXPECT_NEAR(300 * 0.6 * 5920 / 6000, travel->GetTrail().back().x, 1e-3);
    // No more ticks: the leg is over.
    EXPECT_FALSE(travel->OnTaskAnimate());
    EXPECT_EQ("3", Eval("gLegs"));
}

TEST_F(TMapTravelTest, TravellerImageAndMirror) {
    TMapTravel* travel = Make("xOffset = 10, yOffset = 20");
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");
    std::shared_ptr<TAnimatedSprite> traveller = travel->GetTraveller();
    ASSERT_TRUE(traveller);
    EXPECT_EQ(textureHost.loaded["image/icon_ship"], traveller->GetImage());
    EXPECT_EQ(&screen->GetClock(), traveller->GetClock());
    EXPECT_FLOAT_EQ(10 * 0.6f, traveller->GetParams().transform.m[2][0]);
    EXPECT_FLOAT_EQ(20 * 0.6f, traveller->GetParams().transform.m[2][1]);
    // Moving right: mirrored.
    EXPECT_TRUE(traveller->GetParams().flags & TDrawParams::kMirrorHorizontal);
    EXPECT_STREQ("ship", travel->GetVehicle().CStr());
    Run("TravelOneWeek('balloon')");  // no icon: the error picture
    EXPECT_EQ(textureHost.loaded["temp/error"], traveller->GetImage());
}

TEST_F(TMapTravelTest, MirrorTable) {
    struct Case {
        TVec2 d;
        bool returnLeg;
        bool mirrored;
    } cases[] = {
        {{1, 0}, false, true},   // right
        {{-1, 0}, false, false}, // left
        {{0, 1}, false, false},  // down
        {{0, -1}, false, true},  // up
        {{1, 0}, true, false},   // right on a return leg
        {{-1, 0}, true, true},   // left on a return leg
        {{0, -1}, true, true},   // up on a return leg: heading -pi
        {{0, 1}, true, false},   // down on a return leg: heading 0
        {{0.6f, -0.8f}, false, true},   // up and right
        {{-0.6f, -0.8f}, false, false}, // up and left
        {{0.6f, 0.8f}, false, true},    // down and right
        {{-0.6f, 0.8f}, false, false},  // down and left
        {{0.6f, 0.8f}, true, false},    // down and right on a return leg
        {{-0.6f, -0.8f}, true, true},   // up and left on a return leg
        {{1e-6f, 1}, false, false},     // straight down, a hair to the right: heading 0
        {{1e-6f, -1}, false, true},     // straight up, a hair to the right
        {{0, -1.0000002f}, false, true},  // beyond -1 counts as -1
        {{0, 1.0000002f}, true, false},   // beyond 1 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mirrored, IsHeadingMirrored(c.d, c.returnLeg)) << c.d.x << "," << c.d.y << " " << c.returnLeg;
}

TEST_F(TMapTravelTest, AmbientLoops) {
    struct Case {
        const char* vehicle;
        bool known;
        const char* loop;
    } cases[] = {{"train", true, "sfx/saloon_loop.ogg"}, {"ship", true, "sfx/seaside_loop.ogg"},
                 {"airplane", true, ""},                 {"raft", true, "sfx/seaside_loop.ogg"},
                 {"hiker", true, "sfx/farm_loop.ogg"},   {"camel", true, "sfx/farm_loop.ogg"},
                 {"canoe", true, "sfx/remote_loop.ogg"}, {"balloon", false, ""}};
    for (const Case& c : cases) {
        str loop;
        EXPECT_EQ(c.known, TMapTravel::AmbientLoopFor(c.vehicle, &loop)) << c.vehicle;
        EXPECT_STREQ(c.loop, loop.CStr()) << c.vehicle;
    }
    // The loop is handed to the script's SetAmbient.
    Make();
    Run("function SetAmbient(name) gAmbient = name end");
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('canoe')");
    EXPECT_EQ("sfx/remote_loop.ogg", Eval("gAmbient"));
    // A failing SetAmbient leaves the leg under way.
    Run("function SetAmbient(name) error('no sound') end");
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('raft')");
    EXPECT_TRUE(StillTravelling());
}

// Zero or negative weeks: the journey has no length; the traveller stands
// at the route's end and the leg still ends after 50 ticks.
TEST_F(TMapTravelTest, JourneyWithoutLength) {
    TMapTravel* travel = Make();
    for (const char* weeks : {"0", "-2"}) {
        Run(std::string("InitiateTravel{ {0, 0}, {100, 0}, {200, 0}, {300, 0}, weeks = ") + weeks +
            " } TravelOneWeek('ship')");
        EXPECT_EQ(0u, travel->GetTotal()) << weeks;
        EXPECT_FLOAT_EQ(300 * 0.6f, travel->GetTraveller()->GetParams().transform.m[2][0]) << weeks;
        EXPECT_EQ(50, RunLeg(travel)) << weeks;
    }
}

// Without a route nothing moves.
TEST_F(TMapTravelTest, NoRouteStaysAtOrigin) {
    TMapTravel* travel = Make();
    Run("TravelOneWeek('ship')");
    EXPECT_EQ(0, travel->GetTraveller()->GetParams().transform.m[2][0]);
    EXPECT_EQ(50, RunLeg(travel));
    EXPECT_EQ(0, travel->GetTraveller()->GetParams().transform.m[2][0]);
}

// Trail dots always; the traveller only while a leg runs.
TEST_F(TMapTravelTest, DrawsTrailThenTraveller) {
    TMapTravel* travel = Make();
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");
    for (int i = 0; i < 8; ++i) travel->OnTaskAnimate();
    ASSERT_EQ(2u, travel->GetTrail().size());
    RendererLog().Reset();
    travel->Draw();
    ASSERT_EQ(3u, RendererLog().quads.size());
    EXPECT_EQ(textureHost.loaded["image/traveldot"], RendererLog().quads[0].texture);
    EXPECT_EQ(textureHost.loaded["image/icon_ship"], RendererLog().quads[2].texture);
    RunLeg(travel);
    RendererLog().Reset();
    travel->Draw();
    EXPECT_EQ(travel->GetTrail().size(), RendererLog().quads.size());  // no traveller
}

// A new journey on the same window keeps the trail of the last one (and
// its traveller) and adds its own dots after it; they are all drawn. Only a
// new travel window starts without a trail.
TEST_F(TMapTravelTest, NewJourneyKeepsTheTrail) {
    TMapTravel* travel = Make();
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");
    RunLeg(travel);
    const std::vector<TVec2> first = travel->GetTrail();
    ASSERT_FALSE(first.empty());
    const std::shared_ptr<TAnimatedSprite> traveller = travel->GetTraveller();
    ASSERT_TRUE(traveller);

    Run(std::string("InitiateTravel") + Route());
    EXPECT_EQ(0u, travel->GetElapsed());
    ASSERT_EQ(first.size(), travel->GetTrail().size()) << "InitiateTravel changed the trail";
    EXPECT_EQ(traveller, travel->GetTraveller());
    Run("TravelOneWeek('ship')");
    RunLeg(travel);
    const std::vector<TVec2>& both = travel->GetTrail();
    ASSERT_EQ(2 * first.size(), both.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, both[i].x) << i;
        EXPECT_EQ(first[i].y, both[i].y) << i;
        // The second journey retraces the route from its start.
        EXPECT_EQ(first[i].x, both[first.size() + i].x) << i;
    }
    RendererLog().Reset();
    travel->Draw();
    EXPECT_EQ(both.size(), RendererLog().quads.size());

    Make();
    const std::vector<TMapTravel*> windows = ChildrenOf<TMapTravel>(screen);
    ASSERT_EQ(2u, windows.size());
    EXPECT_TRUE(windows.front()->GetTrail().empty()) << "a new travel window";
}

// A leg under way ends with its window: a script waiting for it on a map
// that closed sees nothing under way. A window whose leg is over leaves
// another window's leg alone.
TEST_F(TMapTravelTest, LegEndsWithItsWindow) {
    TMapTravel* travel = Make();
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");
    ASSERT_TRUE(travel->OnTaskAnimate());
    ASSERT_TRUE(StillTravelling());
    screen->RemoveChild(travel);
    delete travel;
    EXPECT_FALSE(StillTravelling());

    TMapTravel* idle = Make();
    Make();
    ASSERT_EQ(2u, ChildrenOf<TMapTravel>(screen).size());
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");
    ASSERT_TRUE(StillTravelling());
    screen->RemoveChild(idle);
    delete idle;
    EXPECT_TRUE(StillTravelling());
}

// A window that is gone no longer answers its functions; a newer window
// keeps its own bindings.
TEST_F(TMapTravelTest, BindingsFollowTheLiveWindow) {
    TMapTravel* first = Make();
    screen->RemoveChild(first);
    delete first;
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");  // nothing happens
    EXPECT_FALSE(StillTravelling());
    TMapTravel* second = Make();
    Run(std::string("InitiateTravel") + Route() + " TravelOneWeek('ship')");
    EXPECT_TRUE(StillTravelling());
    EXPECT_EQ(6000u, second->GetTotal());
}

}  // namespace
