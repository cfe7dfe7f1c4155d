/*
 * Drives the map window through its Lua fields, key presses and messages, and checks the effects
 * on the visited ports, the pause dialog and the colour mask. Ports and mask are kept outside the
 * window, in the map state, so they can be set before a map is built. OpenDialog is replaced by a
 * Lua counter, which turns each pause into a number to compare. Travel is started by script
 * through a MapTravel child, since the map's reaction to Deactivate depends on a running leg.
 */
#include "game/screens/TMap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/core/TAnimTask.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TWindowAnim.h"
#include "game/screens/TMapTravel.h"
#include "game/state/MapState.h"
#include "tests/game/GameWindowTestSupport.h"

namespace {

class TMapTest : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        manager->AddWindowType("Map", &TMap::Create);
        manager->AddWindowType("MapTravel", &TMapTravel::Create);
        // The colour mask is global; one left behind would show up in the next map's image.
        ResetColorMap();
        // The pause dialog is recorded instead of opened.
        Run("gPauses = 0 function OpenDialog(file) gPauses = gPauses + 1 gDialog = file end");
    }
    void TearDown() override {
        ResetColorMap();
        GameWindowTest::TearDown();
    }

    // fields may be empty, as Lua accepts the trailing comma. Exactly one map is expected on the
    // screen, so a test can call this once per SetUp.
    TMap* Make(const std::string& fields) {
        manager->DoLuaString(screen, ("MakeDialog{ Map{ x = 0, y = 0, w = 300, h = 200, " + fields + " } }").c_str());
        std::vector<TMap*> maps = ChildrenOf<TMap>(screen);
        EXPECT_EQ(1u, maps.size());
        return maps.empty() ? nullptr : maps.front();
    }

    // Hands the message straight to the map; the result tells whether the map took it.
    bool Message(TMap* map, int32_t kind) {
        TMessage message(kind, "test", map);
        return map->OnMessage(&message);
    }
};

TEST_F(TMapTest, VisitedPortsAreAvailableAndVisited) {
    SetVisitedPorts({str("old")});
    // Only alpha and delta have both flags set to true. The number 1 does not count as true, an
    // entry that is no table is skipped, and "old" is replaced, not added to.
    Make("ports = { alpha = { available = true, visited = true }, beta = { available = true },"
         " gamma = { visited = true }, delta = { available = true, visited = true },"
         " eps = 'no table', zeta = { available = 1, visited = 1 } }");
    std::vector<std::string> ports;
    for (const str& port : GetVisitedPorts()) ports.push_back(port.CStr());
    // Lua gives no fixed order when walking a table, so the names are sorted before comparing.
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ((std::vector<std::string>{"alpha", "delta"}), ports);
}

TEST_F(TMapTest, MissingPortsKeepTheList) {
    SetVisitedPorts({str("kept")});
    TMap* map = Make("");
    ASSERT_EQ(1u, GetVisitedPorts().size());
    EXPECT_STREQ("kept", GetVisitedPorts()[0].CStr());
    // The map takes the focus when it is built, which brings the key presses to it.
    EXPECT_EQ(map, screen->GetFocusWindow());
    EXPECT_STREQ("TMap", map->GetClassName());
}

// Escape opens the pause dialog; every key is handled.
TEST_F(TMapTest, KeysAreAllHandled) {
    TMap* map = Make("");
    // pauses is the running total after the key, not the effect of that key alone: 27 raises it to
    // 1, 155 leaves it there, and the second 27 makes it 2.
    struct Case {
        uint8_t key;
        int pauses;
    } cases[] = {{65, 0}, {13, 0}, {27, 1}, {155, 1}, {27, 2}};
    for (const Case& c : cases) {
        EXPECT_TRUE(map->OnKeyDown(c.key, 0)) << int(c.key);
        EXPECT_EQ(std::to_string(c.pauses), Eval("gPauses")) << int(c.key);
    }
    EXPECT_EQ("ui/pausedialog.lua", Eval("gDialog"));
    TPoint p(1, 1);
    // Unlike keys, mouse events are reported as not handled.
    EXPECT_FALSE(map->OnMouseDown(&p));
    EXPECT_FALSE(map->OnMouseMove(&p));
}

// Deactivate opens the pause dialog only while a leg runs; Activate
// restarts the 40 ms tick; other kinds are not taken.
TEST_F(TMapTest, ActivationMessages) {
    TMap* map = Make("MapTravel{ x = 0, y = 0, w = 10, h = 10 }");
    // Deactivate is taken even with no leg under way; only the dialog is left out.
    EXPECT_TRUE(Message(map, TMap::kDeactivateMessage));
    EXPECT_EQ("0", Eval("gPauses"));
    Run("InitiateTravel{ {0, 0}, {10, 0}, {20, 0}, {30, 0}, weeks = 1 } TravelOneWeek('ship')");
    // Without a running leg the pause expected below could not happen, so the test stops here if
    // none started.
    ASSERT_TRUE(StillTravelling());
    EXPECT_TRUE(Message(map, TMap::kDeactivateMessage));
    EXPECT_EQ("1", Eval("gPauses"));
    EXPECT_TRUE(Message(map, TMap::kActivateMessage));
    ASSERT_NE(nullptr, map->GetAnimation());
    EXPECT_EQ(40u, map->GetAnimation()->GetRepeatPeriod());
    EXPECT_FALSE(Message(map, 3));
    EXPECT_TRUE(map->OnTaskAnimate());
    EXPECT_TRUE(manager->IsDirty());
}

// The colour mask goes into the "colormask" image at PostInit and on the
// refresh message.
TEST_F(TMapTest, ColorMaskShownInItsImage) {
    TMap* map = Make("Bitmap{ name = 'colormask' }");
    std::vector<TImage*> images = ChildrenOf<TImage>(map);
    ASSERT_EQ(1u, images.size());
    EXPECT_FALSE(images[0]->GetTexture());  // no mask yet
    std::shared_ptr<TTexture> mask = gfxtest::MakeFakeTexture(8, 8);
    SetColorMask(mask);
    EXPECT_TRUE(Message(map, 2000));
    EXPECT_EQ(mask, images[0]->GetTexture());
    // Starts over by hand to test the other order, with the mask set before the map exists. Both
    // calls clear the mask, so it is set again after SetUp, and the earlier map and images
    // pointers must not be used any more.
    TearDown();
    SetUp();
    SetColorMask(mask);
    map = Make("Bitmap{ name = 'colormask' }");
    EXPECT_EQ(mask, ChildrenOf<TImage>(map)[0]->GetTexture());
}

}  // namespace
