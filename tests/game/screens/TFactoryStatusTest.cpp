/*
 * Builds a status panel from a script description and checks it through the calls the fake host
 * records: fills for the bars, textured draws for the product columns. A test makes the panel,
 * advances it in 50 ms ticks, empties the recorder, draws once and compares what was recorded.
 * Whether production runs is state outside the panel, so the fixture switches it off before and
 * after each test.
 */
#include "game/screens/TFactoryStatus.h"

#include <algorithm>
#include <string>

#include "game/state/ProductionAnim.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

class TFactoryStatusTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        StopProductionAnim();
        // Tray pictures exist for counts 2 to 6 only; the blinking test relies on a count of 9
        // drawing no tray.
        for (int trays = 2; trays <= 6; ++trays) {
            AddTexture("image/tray" + std::to_string(trays) + "_mini");
        }
        AddTexture("image/missed_ingredient");
        AddTexture("item/praline");
        AddTexture("image/machine_press_small");
        script->AddWindowType("FactoryStatus", &TFactoryStatus::Create);
    }
    void TearDown() override {
        StopProductionAnim();
        GameScreenTest::TearDown();
    }

    // The description is pasted inside the table after h = 110, so it must start with a comma or
    // be empty. The caller has to store the result in the member panel, because Tick works on that
    // member. A function that returns a value cannot use ASSERT_NE, hence EXPECT_NE.
    TFactoryStatus* Make(const std::string& description) {
        Run("MakeDialog({ FactoryStatus({name = 'panel', w = 300, h = 110" + description + "}) })");
        TFactoryStatus* panel = static_cast<TFactoryStatus*>(screen->FindChild("panel", -1));
        EXPECT_NE(nullptr, panel);
        return panel;
    }

    // The FillRect lines the host recorded since the last call.
    std::vector<std::string> TakeFills() {
        std::vector<std::string> fills;
        for (const std::string& call : screenHost.calls) {
            if (call.rfind("FillRect", 0) == 0) fills.push_back(call);
        }
        // Drops every recorded call, not just the fills, so the next call starts from an empty
        // recorder.
        screenHost.calls.clear();
        return fills;
    }

    // Runs ticks (50 ms each).
    void Tick(int count) {
        for (int i = 0; i < count; ++i) panel->OnTaskAnimate();
    }

    TFactoryStatus* panel = nullptr;
};

// Four distinct colours, so that a fill's colour alone tells which level band was chosen.
const char kColours[] =
    ", colorLoads = {1, 0, 0, 1}, colorFull = {0, 1, 0, 1}, colorMedium = {0, 0, 1, 1},"
    " colorTrouble = {0.5, 0.5, 0.5, 1}";

TEST_F(TFactoryStatusTest, BarsFillFromTheBottomInTheColourOfTheirLevel) {
    // The fifth number is the level. Bar 2 is 100 high at level 0.75, so 75 are filled and its top
    // edge lies at 100 - 75 = 25.
    panel = Make(std::string(kColours) +
                 ", bars = { {0, 0, 10, 100, 0.5}, {20, 0, 30, 100, 0.75}, {40, 0, 50, 100, 0.9},"
                 " {60, 0, 70, 100, 1.0}, {80, 0, 90, 100, 1.7}, {100, 10, 110, 100, 0} }");
    const struct {
        float level;
        TRect rect;
        const char* colour;
    } bars[] = {{0.5f, TRect(0, 50, 10, 100), "0.5,0.5,0.5,1"},
                {0.75f, TRect(20, 25, 30, 100), "0,0,1,1"},
                {0.9f, TRect(40, 10, 50, 100), "0,1,0,1"},
                {1.0f, TRect(60, 0, 70, 100), "1,0,0,1"},
                {1.7f, TRect(80, 0, 90, 100), "1,0,0,1"},  // only to its top
                {0.0f, TRect(100, 100, 110, 100), "0.5,0.5,0.5,1"}};  // empty
    ASSERT_EQ(6u, panel->GetBarRects().size());
    screenHost.calls.clear();
    panel->Draw();
    const std::vector<std::string> fills = TakeFills();
    ASSERT_EQ(6u, fills.size());
    for (size_t i = 0; i < 6; ++i) {
        // The level is kept as given, 1.7 included; only the rectangle is limited to the bar. A
        // level of 0 gives a rectangle of no height, which is still filled.
        EXPECT_FLOAT_EQ(bars[i].level, panel->GetBarLevels()[i]) << i;
        EXPECT_EQ(RectText(bars[i].rect), RectText(panel->GetBarRects()[i])) << i;
        EXPECT_NE(std::string::npos, fills[i].find(std::string("colour ") + bars[i].colour)) << fills[i];
    }
}

TEST_F(TFactoryStatusTest, TheBarListEndsAtTheFirstGap) {
    // Index 3 is absent, so the bar at index 4 is not read.
    panel = Make(", bars = { [1] = {0, 0, 1, 1, 1}, [2] = {0, 0, 1, 1, 1}, [4] = {0, 0, 1, 1, 1} }");
    EXPECT_EQ(2u, panel->GetBarRects().size());
    // Colours default to opaque black.
    screenHost.calls.clear();
    panel->Draw();
    const std::vector<std::string> fills = TakeFills();
    ASSERT_EQ(2u, fills.size());
    EXPECT_NE(std::string::npos, fills[0].find("colour 0,0,0,1"));
}

// The rates are taken on both sides of each step: 20 still gives 1000 ms and 21 gives 667. Zero or
// less gives period 0, which means a standing machine.
TEST_F(TFactoryStatusTest, RatesGiveProductionPeriods) {
    const struct {
        int32_t rate;
        uint32_t period;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1000}, {20, 1000}, {21, 667}, {40, 667},
                 {41, 500}, {60, 500}, {61, 400}, {1000, 400}};
    for (const auto& c : cases) EXPECT_EQ(c.period, TFactoryStatus::PeriodOfRate(c.rate)) << c.rate;
    // A product lists x, y, item, rate, machine and tray count. Rate 21 therefore yields the 667
    // ms period, and 'press' becomes image/machine_press_small. No picture was added for 'nougat'.
    panel = Make(", products = { {50, 20, 'praline', 21, 'press', 3}, {150, 20, 'nougat', 0, 'oven', 7} }");
    ASSERT_EQ(2u, panel->GetProducts().size());
    const TFactoryStatus::TProduct& first = panel->GetProducts()[0];
    EXPECT_EQ(667u, first.period);
    EXPECT_EQ("item/praline", TextureName(first.item));
    EXPECT_EQ("image/machine_press_small", TextureName(first.machine));
    EXPECT_EQ(3u, first.trays);
    const TFactoryStatus::TProduct& second = panel->GetProducts()[1];
    EXPECT_EQ(0u, second.period);
    EXPECT_EQ("temp/error", TextureName(second.item));  // missing pictures fall back
    EXPECT_FLOAT_EQ(100.4f, panel->GetBottomLine());
}

TEST_F(TFactoryStatusTest, ItemsStandAtTheBottomWhileProductionIsOff) {
    panel = Make(", products = { {50, 20, 'praline', 20, 'press', 3} }");
    // Time passes here while production is off; the item must still be drawn at the bottom line,
    // 100.4, at full size and with an unturned tray.
    Tick(5);  // 250 ms
    TakeDraws();
    panel->Draw();
    EXPECT_EQ((std::vector<std::string>{"item/praline 50,100.4 1 1 0",
                                        "image/machine_press_small 50,20 1 1 0",
                                        "image/tray3_mini 50,20 1 1 0"}),
              TakeDraws());
}

TEST_F(TFactoryStatusTest, ItemsSlideAndGrowAndTraysTurnWhileProductionRuns) {
    panel = Make(", products = { {50, 20, 'praline', 20, 'press', 2} }");
    StartProductionAnim();
    Tick(5);  // a quarter of the 1000 ms period
    EXPECT_EQ(250u, panel->GetElapsed());
    TakeDraws();
    panel->Draw();
    const std::vector<std::string> draws = TakeDraws();
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ("item/praline 50,40.1 1 0.625 0", draws[0]);
    // 1.5708 is a quarter of a full turn in radians.
    EXPECT_EQ("image/tray2_mini 50,20 1 1 1.5708", draws[2]);
}

TEST_F(TFactoryStatusTest, AStandingMachineBlinksItsMissedSign) {
    panel = Make(", products = { {50, 20, 'praline', 0, 'press', 9} }");
    std::vector<bool> shown;
    // Draws at 0, 500, 1000 and 1500 ms, so the sign changes with each half second. Production was
    // never started, so the blinking does not depend on it.
    for (int half = 0; half < 4; ++half) {
        TakeDraws();
        panel->Draw();
        const std::vector<std::string> draws = TakeDraws();
        // No item of a standing machine; no tray for a count outside 2-6.
        for (const std::string& d : draws) {
            EXPECT_EQ(std::string::npos, d.find("item/")) << d;
            EXPECT_EQ(std::string::npos, d.find("tray")) << d;
        }
        shown.push_back(std::find(draws.begin(), draws.end(),
                                  "image/missed_ingredient 50,20 1 0.65 0") != draws.end());
        Tick(10);  // 500 ms
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), shown);
}

}  // namespace
