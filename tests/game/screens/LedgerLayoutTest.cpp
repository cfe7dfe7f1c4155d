// The demo's ledger panel (ui/ledger.lua and its three page files, as they
// ship) built on the game's window types: pages, tabs, the factory panel,
// badge, quest window and the buttons that leave the screen.
#include <fstream>
#include <sstream>
#include <string>

#include "framework/windows/TButton.h"
#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TText.h"
#include "game/screens/TFactoryStatus.h"
#include "game/screens/TLedger.h"
#include "game/screens/TRectangle.h"
#include "game/state/LedgerState.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

// Checks the ledger script in its two modes, "port" and "map". SetUp starts from a fresh ledger
// state and hands the fixture the window types and script files, then each test calls Build once
// to create the dialog and reads the resulting windows by name. The ledger state outlives a single
// test, so it is reset on both sides of each one. The types and files have to be in place before
// Build runs the script that uses them.
class LedgerLayoutTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        GetLedgerState() = TLedgerState();
        script->AddWindowType("Ledger", &TLedger::Create);
        script->AddWindowType("DynamicWindow", &TDynamicWindow::Create);
        script->AddWindowType("FactoryStatus", &TFactoryStatus::Create);
        script->AddWindowType("Rectangle", &TRectangle::Create);
        for (const char* name : {"ui/widgets.lua", "ui/ledger.lua", "ui/ledger_messages.lua",
                                 "ui/ledger_factories.lua", "ui/ledger_inventory.lua"}) {
            const std::string text = ShippedScript(name);
            ASSERT_FALSE(text.empty()) << name;
            AddFile(name, text);
        }
    }
    void TearDown() override {
        // The base fixture is taken down first, so whatever that does to the ledger state is wiped
        // as well before the next test.
        GameScreenTest::TearDown();
        GetLedgerState() = TLedgerState();
    }

    // The mode is pasted between single quotes in the Lua text, so it must not contain a quote
    // itself. The result is null when no child is named "ledger", which is why callers assert on
    // it before going on.
    TLedger* Build(const std::string& mode) {
        Run("ReadFile('ui/ledger.lua') MakeDialog({ LedgerPanel('" + mode +
            "', { to_map = { close = true }, to_port = { command = function() gSailed = true end } }) })");
        return static_cast<TLedger*>(screen->FindChild("ledger", -1));
    }
    // False has two meanings here: the button is not toggled, or no button of that name exists
    // under root.
    static bool Toggled(TWindow* root, const char* name) {
        TButton* button = TButton::Cast(root->FindChild(name, -1));
        return button != nullptr && button->GetToggleState();
    }
};

TEST_F(LedgerLayoutTest, ThePortLedgerOpensOnTheFactoriesPageWithItsFactoryPanel) {
    TLedger* ledger = Build("port");
    ASSERT_NE(nullptr, ledger);
    for (const char* page : {"messages", "factories", "inventory"}) {
        EXPECT_NE(nullptr, TDynamicWindow::Cast(ledger->FindChild(page, -1))) << page;
        EXPECT_NE(nullptr, TButton::Cast(ledger->FindChild((std::string("btn_") + page).c_str(), -1))) << page;
    }
    EXPECT_TRUE(ChildVisible(ledger, "factories"));
    EXPECT_FALSE(ChildVisible(ledger, "messages"));
    EXPECT_FALSE(ChildVisible(ledger, "inventory"));
    EXPECT_TRUE(Toggled(ledger, "btn_factories"));
    TWindow* factories = ledger->FindChild("factories", -1);
    // Exactly one panel is expected, so a duplicate fails as well as a missing one.
    EXPECT_EQ(1u, ChildrenOf<TFactoryStatus>(factories).size());
    // The harbour's ledger leads back to the map, never to the port.
    EXPECT_TRUE(ChildVisible(ledger, "to_map"));
    EXPECT_FALSE(ChildVisible(ledger, "to_port"));
    for (const char* badge : {"money", "date", "rank", "score", "quest_text"}) {
        EXPECT_NE(nullptr, FindTextWindow(ledger, badge)) << badge;
    }
    EXPECT_EQ("$0", std::string(FindTextWindow(ledger, "money")->GetLabel().CStr()));
}

TEST_F(LedgerLayoutTest, TheTabsSwitchPagesAndTheMapLedgerLeadsToThePort) {
    TLedger* ledger = Build("map");
    ASSERT_NE(nullptr, ledger);
    EXPECT_FALSE(ChildVisible(ledger, "to_map"));
    EXPECT_TRUE(ChildVisible(ledger, "to_port"));
    // The script function is called directly, without a click on a tab, so the toggle checks below
    // show that it updates the tab buttons along with the pages.
    Run("SetLedgerContents('inventory')");
    EXPECT_TRUE(ChildVisible(ledger, "inventory"));
    EXPECT_FALSE(ChildVisible(ledger, "factories"));
    EXPECT_TRUE(Toggled(ledger, "btn_inventory"));
    EXPECT_FALSE(Toggled(ledger, "btn_factories"));
    // The search starts at the page, not at the ledger, so a text of that name on another page
    // would not satisfy it.
    EXPECT_NE(nullptr, FindTextWindow(ledger->FindChild("inventory", -1), "pralines"));
    Run("SetLedgerContents('messages')");
    EXPECT_TRUE(ChildVisible(ledger, "messages"));
    EXPECT_NE(nullptr, FindTextWindow(ledger->FindChild("messages", -1), "news"));
}

}  // namespace
