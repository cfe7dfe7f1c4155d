/*
 * Builds ledger windows from Lua layouts, changes them through script functions such as
 * UpdateBadge and SetQuestHint, and compares what their children show. Money, page and quest
 * position live in the one state behind GetLedgerState(), not in a window, so the fixture resets
 * it around each test and two ledgers share one counter. UpdateBadge and SetQuestHint set where
 * money and the quest window are heading; OnTaskAnimate then moves them there step by step. A test
 * therefore goes in the order Make, Run, tick, compare.
 */
#include "game/screens/TLedger.h"

#include <string>
#include <vector>

#include "framework/core/files/TStringTable.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TText.h"
#include "game/services/GameText.h"
#include "game/state/LedgerState.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

// Tests call OnTaskAnimate themselves instead of waiting for a clock, so expected values can be
// counted tick by tick.
class TLedgerTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        // The state is global and outlives a ledger; without this a test could start with the
        // money, page or quest position of another.
        GetLedgerState() = TLedgerState();
        AddStrings({{"rank_0", "Apprentice"}, {"rank_2", "Master"}});
        // Make's layout names both types, so they must be registered before it runs.
        script->AddWindowType("Ledger", &TLedger::Create);
        script->AddWindowType("DynamicWindow", &TDynamicWindow::Create);
    }
    void TearDown() override {
        GameScreenTest::TearDown();
        // Reset after the base teardown, so that anything written to the state while that runs is
        // wiped as well.
        GetLedgerState() = TLedgerState();
    }

    // A ledger with every child it uses; extra goes into its description.
    TLedger* Make(const std::string& name, const std::string& extra = "") {
        // extra must be empty or start with a comma. It follows the default fields, so a field
        // repeated there, such as showQuestY, replaces the default.
        std::string layout = "MakeDialog({ Ledger({name = '" + name +
                             "', x = 20, y = 10, showQuestY = 200, hideQuestY = 300" + extra +
                             ", Window({name = 'contents', x = 0, y = 0, w = 200, h = 200";
        // Each page's script counts its own runs in a global, gRefresh_messages for example, which
        // lets a test see which page was refreshed. The "or 0" covers the first run, when the
        // global is still nil.
        for (const char* page : {"messages", "factories", "inventory"}) {
            layout += std::string(", DynamicWindow({name = '") + page + "', script = 'gRefresh_" +
                      page + " = (gRefresh_" + page + " or 0) + 1'})";
        }
        // Closes 'contents': the pages sit inside it, while the buttons, navigation, badge and
        // quest windows that follow are children of the ledger itself.
        layout += "})";
        for (const char* button : {"btn_messages", "btn_factories", "btn_inventory"}) {
            layout += std::string(", Button({name = '") + button + "', w = 10, h = 10})";
        }
        for (const char* nav : {"to_map", "to_map_label", "to_port", "to_port_label"}) {
            layout += std::string(", Window({name = '") + nav + "', w = 10, h = 10})";
        }
        layout += ", Window({name = 'badge', x = 0, y = 210, w = 100, h = 40,"
                  " Text({name = 'money', w = 300, h = 20}), Text({name = 'date', w = 300, h = 20}),"
                  " Text({name = 'rank', w = 300, h = 20}), Text({name = 'score', w = 300, h = 20}) })"
                  ", Window({name = 'quest', x = 40, y = 0, w = 100, h = 50,"
                  " Text({name = 'quest_text', w = 300, h = 20}) }) }) })";
        Run(layout);
        TLedger* ledger = static_cast<TLedger*>(screen->FindChild(name.c_str(), -1));
        // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void. A
        // missing ledger is reported here, but the null pointer still goes back to the caller.
        EXPECT_NE(nullptr, ledger);
        return ledger;
    }

    static int QuestTop(TWindow* root) { return root->FindChild("quest", -1)->GetTop(); }
};

TEST_F(TLedgerTest, TheMoneyCounterRunsInSevenSteps) {
    TLedger* ledger = Make("ledger");
    Run("UpdateBadge({money = 1000, rank = 2, weeks = 3, days = 4, score = 50})");
    // The step is the distance divided by 7, rounded down: 1000 / 7 = 142.
    EXPECT_EQ(142u, GetLedgerState().moneyStep);
    // UpdateBadge sets only the target for money; the text stays at the old sum until a tick.
    // Date, rank and score change at once.
    EXPECT_EQ("$0", ChildText(ledger, "money"));
    EXPECT_EQ(FormatDate(3, 4).CStr(), ChildText(ledger, "date"));
    EXPECT_EQ("Master", ChildText(ledger, "rank"));
    EXPECT_EQ("score $50", ChildText(ledger, "score"));
    std::vector<std::string> shown;
    // Seven steps of 142 reach 994. The eighth would pass the target and stops at 1000, and the
    // ninth shows that the counter then rests while the tick still returns true.
    for (int tick = 1; tick <= 9; ++tick) {
        EXPECT_TRUE(ledger->OnTaskAnimate());
        shown.push_back(ChildText(ledger, "money"));
    }
    EXPECT_EQ((std::vector<std::string>{"$142", "$284", "$426", "$568", "$710", "$852", "$994",
                                        "$1,000", "$1,000"}),
              shown);
    // Small changes move by at least 1; the counter also runs down.
    Run("UpdateBadge({money = 997})");
    // The distance is 3, and 3 / 7 rounds down to 0; without the minimum of 1 the counter would
    // never arrive.
    EXPECT_EQ(1u, GetLedgerState().moneyStep);
    ledger->OnTaskAnimate();
    EXPECT_EQ("$999", ChildText(ledger, "money"));
    // The same money again keeps the step, whatever else changes.
    Run("UpdateBadge({money = 997, rank = 0})");
    EXPECT_EQ(1u, GetLedgerState().moneyStep);
    EXPECT_EQ("", ChildText(ledger, "score"));  // no score while the rank is 0
    EXPECT_EQ("Apprentice", ChildText(ledger, "rank"));
}

TEST_F(TLedgerTest, LargeAmountsAndLongDistancesStayExact) {
    // The font tag and its leading space begin at ten digits; 999,999,999 is the largest sum
    // without them.
    EXPECT_STREQ("$999,999,999", TLedger::MoneyText(999999999).CStr());
    EXPECT_STREQ(" <font size='25'>$1,000,000,000", TLedger::MoneyText(1000000000).CStr());
    // Sums of 2^31 and more are money held, never a debt.
    EXPECT_STREQ(" <font size='25'>$2,147,483,648", TLedger::MoneyText(2147483648u).CStr());
    EXPECT_STREQ(" <font size='25'>$3,000,000,000", TLedger::MoneyText(3000000000u).CStr());
    EXPECT_STREQ(" <font size='25'>$4,294,967,295", TLedger::MoneyText(4294967295u).CStr());
    TLedger* ledger = Make("ledger");
    // From the top of the range down to 0: the distance does not fit in 32
    // signed bits and the counter still lands on the target.
    GetLedgerState().moneyShown = 4000000000u;
    // Shown and target are set alike so that the counter is at rest at 4000000000 before the
    // script call gives it a new target.
    GetLedgerState().moneyTarget = 4000000000u;
    Run("UpdateBadge({money = 0})");
    EXPECT_EQ(4000000000u / 7, GetLedgerState().moneyStep);
    // The step is 571428571, and seven of them take off 3999999997, which leaves 3. The next step
    // is larger than the rest, so it must stop at 0 and not wrap below it.
    for (int tick = 0; tick < 7; ++tick) ledger->OnTaskAnimate();
    EXPECT_EQ(3u, GetLedgerState().moneyShown);
    ledger->OnTaskAnimate();
    EXPECT_EQ(0u, GetLedgerState().moneyShown);
    // Money from a script follows the binding's unsigned conversion.
    Run("UpdateBadge({money = -1})");
    EXPECT_EQ(4294967295u, GetLedgerState().moneyTarget);
}

TEST_F(TLedgerTest, TwoLedgersMoveTheSharedValuesTwicePerRedraw) {
    TLedger* first = Make("first");
    TLedger* second = Make("second");
    Run("UpdateBadge({money = 1400})");
    EXPECT_EQ(200u, GetLedgerState().moneyStep);
    // Each ledger's tick advances the same moneyShown by 200, so one tick of both gives 400. The
    // first ledger shows $400 too, although its own tick brought the sum only to 200.
    first->OnTaskAnimate();
    second->OnTaskAnimate();
    EXPECT_EQ(400u, GetLedgerState().moneyShown);
    EXPECT_EQ("$400", ChildText(first, "money"));
    EXPECT_EQ("$400", ChildText(second, "money"));
}

TEST_F(TLedgerTest, TheQuestWindowSlidesInAndOut) {
    TLedger* ledger = Make("ledger");
    EXPECT_EQ(300, GetLedgerState().questY);  // placed hidden
    EXPECT_EQ(300, QuestTop(ledger));
    // The slide changes only the top; the left edge stays at the x of the layout.
    EXPECT_EQ(40, ledger->FindChild("quest", -1)->GetLeft());
    Run("SetQuestHint('Find cocoa')");
    EXPECT_EQ("Find cocoa", ChildText(ledger, "quest_text"));
    std::vector<int> ys;
    for (int tick = 0; tick < 3; ++tick) {
        ledger->OnTaskAnimate();
        ys.push_back(QuestTop(ledger));
    }
    // Each tick covers half the distance between the two places: (300 - 200) / 2 = 50. The third
    // tick shows that the window stays once it has arrived.
    EXPECT_EQ((std::vector<int>{250, 200, 200}), ys);
    // An empty hint sends the window back to hideQuestY.
    Run("SetQuestHint('')");
    ys.clear();
    for (int tick = 0; tick < 3; ++tick) {
        ledger->OnTaskAnimate();
        ys.push_back(QuestTop(ledger));
    }
    EXPECT_EQ((std::vector<int>{250, 300, 300}), ys);
}

TEST_F(TLedgerTest, AQuestWindowBelowItsShownPlaceSlidesUpAndStops) {
    // hideQuestY above showQuestY: the slide still ends on each place.
    TLedger* ledger = Make("ledger", ", showQuestY = 300, hideQuestY = 100");
    EXPECT_EQ(100, QuestTop(ledger));
    Run("SetQuestHint('Hint')");
    ledger->OnTaskAnimate();
    // Half of the 200 between the places is 100, so the first tick goes from 100 to 200.
    EXPECT_EQ(200, QuestTop(ledger));
    ledger->OnTaskAnimate();
    ledger->OnTaskAnimate();
    EXPECT_EQ(300, QuestTop(ledger));
}

TEST_F(TLedgerTest, PagesSwitchAndRefresh) {
    TLedger* ledger = Make("ledger");
    // A new ledger shows "factories".
    EXPECT_EQ("factories", std::string(GetLedgerState().page.CStr()));
    EXPECT_TRUE(ChildVisible(ledger, "factories"));
    EXPECT_FALSE(ChildVisible(ledger, "messages"));
    EXPECT_TRUE(TButton::Cast(ledger->FindChild("btn_factories", -1))->GetToggleState());
    // Building the ledger may already have run the page scripts, so later counts are compared with
    // this value and not with fixed numbers.
    const std::string before = Eval("gRefresh_messages");
    Run("SetLedgerContents('messages')");
    EXPECT_TRUE(ChildVisible(ledger, "messages"));
    EXPECT_FALSE(ChildVisible(ledger, "factories"));
    EXPECT_FALSE(ChildVisible(ledger, "inventory"));
    EXPECT_TRUE(TButton::Cast(ledger->FindChild("btn_messages", -1))->GetToggleState());
    EXPECT_EQ(std::to_string(std::stoi(before) + 1), Eval("gRefresh_messages"));
    // Only the current page is refreshed by UpdateLedgerContents.
    const std::string inventory = Eval("gRefresh_inventory");
    // The call for 'inventory' is ignored because 'messages' is shown. The count of before + 2 is
    // one run from SetLedgerContents and one from here.
    Run("UpdateLedgerContents('inventory') UpdateLedgerContents('messages')");
    EXPECT_EQ(inventory, Eval("gRefresh_inventory"));
    EXPECT_EQ(std::to_string(std::stoi(before) + 2), Eval("gRefresh_messages"));
    // A name that is no page hides the pages and is stored.
    Run("SetLedgerContents('nothing')");
    EXPECT_FALSE(ChildVisible(ledger, "messages"));
    EXPECT_EQ("nothing", std::string(GetLedgerState().page.CStr()));
}

TEST_F(TLedgerTest, ModesShowTheirNavigation) {
    TLedger* ledger = Make("ledger");
    const char* const nav[] = {"to_map", "to_map_label", "to_port", "to_port_label"};
    // Each place offers the way to the other: 'map' shows the port pair, 'port' the map pair. A
    // mode that is neither, like 'shop', shows none of the four.
    const struct {
        const char* mode;
        bool shown[4];
    } cases[] = {{"map", {false, false, true, true}},
                 {"port", {true, true, false, false}},
                 {"shop", {false, false, false, false}}};
    for (const auto& c : cases) {
        Run(std::string("SetLedgerMode('") + c.mode + "')");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.shown[i], ChildVisible(ledger, nav[i])) << c.mode << nav[i];
    }
    // A ledger built in the port starts with the port's navigation.
    TLedger* port = Make("port", ", mode = 'port'");
    EXPECT_TRUE(ChildVisible(port, "to_map"));
    EXPECT_FALSE(ChildVisible(port, "to_port"));
}

TEST_F(TLedgerTest, ResetLedgerStartsANewGame) {
    {
        // Page, money, hint and mode are all moved off their starting values, so that each check
        // on the fresh ledger below proves a reset.
        TLedger* old = Make("old", ", view = 'inventory'");
        Run("UpdateBadge({money = 500}) SetQuestHint('Go') SetLedgerMode('port')");
        old->OnTaskAnimate();
        EXPECT_EQ(250, GetLedgerState().questY);
        // Called while the old ledger still exists: its hint text has to clear at once, not only
        // in the next window.
        ResetLedger(7000);
        EXPECT_EQ("", ChildText(old, "quest_text"));
        // Detached first, then deleted, so the parent keeps no pointer to a dead window.
        old->GetParent()->RemoveChild(old);
        delete old;
    }
    // The starting money is put straight into the shown value with a step of 0, so a new game
    // opens at $7,000 and does not count up from 0.
    EXPECT_EQ(7000u, GetLedgerState().moneyShown);
    EXPECT_EQ(0u, GetLedgerState().moneyStep);
    TLedger* fresh = Make("fresh");
    EXPECT_EQ(300, QuestTop(fresh));
    EXPECT_TRUE(ChildVisible(fresh, "factories"));
    EXPECT_TRUE(ChildVisible(fresh, "to_port"));
    EXPECT_EQ("$7,000", ChildText(fresh, "money"));
}

}  // namespace
