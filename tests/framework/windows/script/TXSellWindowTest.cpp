// The cross-promotion window on the real window script: SetupXSell filling
// a page from the data file (texts, links, what it hides, where it moves
// the buttons and logos), LaunchGameLink, and the two script functions'
// binding to the newest window.
#include "framework/windows/TText.h"
#include "framework/windows/TXSellWindow.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

namespace {

const char kLink1[] = " <u><font color=\"003cff\"><a id='xsellbutton1'>Play Jellies</a></font></u>";

class TXSellWindowTest : public WindowScriptTest {
protected:
    void SetUp() override {
        WindowScriptTest::SetUp();
        // A page with every child the window looks for: descriptions and
        // 40 x 20 buttons at 100, 60 for entries 1 to 8, the site button,
        // the centred lines and the logos.
        Run("function Page(x, y)"
            "  local t = { name = 'xs', x = x, y = y, w = 400, h = 300 }"
            "  for i = 1, 8 do"
            "    table.insert(t, Text({ name = 'descrip' .. i, w = 10, h = 10 }))"
            "    table.insert(t, Window({ name = 'xsellbutton' .. i, x = 100, y = 60, w = 40, h = 20 }))"
            "  end"
            "  table.insert(t, Window({ name = 'gamesite', x = 200, y = 100, w = 30, h = 10 }))"
            "  table.insert(t, Text({ name = 'centertext1', w = 10, h = 10 }))"
            "  table.insert(t, Text({ name = 'centertext2', w = 10, h = 10 }))"
            "  table.insert(t, Window({ name = 'sitelogo', x = 50, y = 50, w = 20, h = 10 }))"
            "  table.insert(t, Window({ name = 'quorvanelogo', x = 300, y = 200, w = 60, h = 41 }))"
            "  MakeDialog({ XSellWindow(t) })"
            "end");
    }

    // The data file: the given elements inside xsell.
    void Data(const std::string& elements) {
        AddFile("xsell/xsell.xml", "<?xml version=\"1.0\"?><xsell>" + elements + "</xsell>");
    }

    static std::string Game(int n, const std::string& linktext = "") {
        return "<gameinfo description=\"Game " + std::to_string(n) + "\" linktext=\"" + linktext +
               "\" link=\"http://games.example/" + std::to_string(n) + "\"/>";
    }

    TXSellWindow* Window(const char* name = "xs") {
        return KindCast<TXSellWindow>(screen->FindChild(name, -1));
    }
    TWindow* Child(const std::string& name) { return screen->FindChild(name.c_str(), -1); }
    std::string Label(const std::string& name) {
        TText* text = KindCast<TText>(Child(name));
        return text ? text->GetLabel().CStr() : "(none)";
    }
    bool Shown(const std::string& name) { return Child(name)->HasFlags(kWindowVisible); }
    std::string Position(const std::string& name) {
        const TRect r = Child(name)->GetRect();
        return std::to_string(r.left) + "," + std::to_string(r.top);
    }
};

TEST_F(TXSellWindowTest, ThreeEntriesFillTheirWindowsAndHideTheRest) {
    Data(Game(1, "Play Jellies") + Game(2) + "<other/>" + Game(3, "Go") +
         "<sitelink link=\"http://site.example/\"/><sitelink link=\"http://second.example/\"/>"
         "<centertext text1=\"More games\" text2=\"from us\"/>");
    Run("Page(0, 0) SetupXSell()");
    TXSellWindow* xs = Window();
    ASSERT_NE(xs, nullptr);
    EXPECT_EQ(Label("descrip1"), std::string("Game 1") + kLink1);
    EXPECT_EQ(Label("descrip2"), "Game 2");  // empty link text: no link
    EXPECT_EQ(Label("descrip3"),
              "Game 3 <u><font color=\"003cff\"><a id='xsellbutton3'>Go</a></font></u>");
    EXPECT_EQ(Label("centertext1"), "More games");
    EXPECT_EQ(Label("centertext2"), "from us");
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(Shown("descrip" + n), i <= 3) << i;
        EXPECT_EQ(Shown("xsellbutton" + n), i <= 3) << i;
    }
    EXPECT_TRUE(Shown("gamesite"));
    EXPECT_STREQ(xs->GetLink(0).CStr(), "http://site.example/");  // the first sitelink
    EXPECT_STREQ(xs->GetLink(3).CStr(), "http://games.example/3");
    EXPECT_STREQ(xs->GetLink(4).CStr(), "");
}

TEST_F(TXSellWindowTest, MoreThanSevenEntriesUseTheFirstSeven) {
    std::string games;
    for (int i = 1; i <= 9; ++i) games += Game(i, "L");
    Data(games);
    Run("Page(0, 0) SetupXSell()");
    TXSellWindow* xs = Window();
    ASSERT_NE(xs, nullptr);
    EXPECT_STREQ(xs->GetLink(7).CStr(), "http://games.example/7");
    EXPECT_EQ(Label("descrip7").substr(0, 6), "Game 7");
    EXPECT_EQ(Label("descrip8"), "");
    EXPECT_TRUE(Shown("xsellbutton7"));
    EXPECT_FALSE(Shown("descrip8"));
    EXPECT_FALSE(Shown("xsellbutton8"));
}

TEST_F(TXSellWindowTest, NoSiteLinkHidesTheSiteButtonAndLaunchesNothing) {
    Data(Game(1));
    Run("Page(0, 0) SetupXSell()");
    EXPECT_FALSE(Shown("gamesite"));
    EXPECT_EQ(Label("centertext1"), "");  // no centertext: untouched
    Run("LaunchGameLink(0)");
    EXPECT_TRUE(host.openedUrls.empty());
}

TEST_F(TXSellWindowTest, MissingFileHidesEveryEntryAndStillMoves) {
    Run("Page(0, 0) SetupXSell()");
    for (int i = 1; i <= 8; ++i) {
        EXPECT_FALSE(Shown("descrip" + std::to_string(i))) << i;
        EXPECT_FALSE(Shown("xsellbutton" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(Shown("gamesite"));
    EXPECT_EQ(Position("xsellbutton1"), "80,50");
    EXPECT_EQ(Position("sitelogo"), "40,45");
    for (int i = 0; i <= 7; ++i) EXPECT_STREQ(Window()->GetLink(i).CStr(), "") << i;
}

TEST_F(TXSellWindowTest, EachCallCentresTheButtonsAndLogosAgain) {
    Data(Game(1));
    Run("Page(0, 0) SetupXSell()");
    EXPECT_EQ(Position("xsellbutton1"), "80,50");
    EXPECT_EQ(Position("xsellbutton8"), "100,60");  // only buttons 1 to 7 move
    EXPECT_EQ(Position("xsellbutton7"), "80,50");
    EXPECT_EQ(Position("gamesite"), "185,95");
    EXPECT_EQ(Position("quorvanelogo"), "270,180");  // halves truncated
    Run("SetupXSell()");
    EXPECT_EQ(Position("xsellbutton1"), "60,40");
    EXPECT_EQ(Position("sitelogo"), "30,40");
}

// Positions are the window's own, in its parent's coordinates: a page away
// from the origin moves its buttons the same way.
TEST_F(TXSellWindowTest, PageAwayFromTheOriginCentresInParentCoordinates) {
    Data(Game(1));
    Run("Page(30, 20) SetupXSell()");
    EXPECT_EQ(Position("xs"), "30,20");
    EXPECT_EQ(Position("xsellbutton1"), "80,50");
    TRect screenRect;
    Child("xsellbutton1")->GetScreenRect(&screenRect);
    EXPECT_EQ(RectText(screenRect), "110,70,150,90");
}

TEST_F(TXSellWindowTest, LaunchGameLinkOpensTheChosenAddress) {
    std::string games;
    for (int i = 1; i <= 7; ++i) games += Game(i);
    Data(games + "<sitelink link=\"https://site.example/\"/>");
    Run("Page(0, 0) SetupXSell()");
    Run("for i = -1, 8 do LaunchGameLink(i) end LaunchGameLink(2.9)");
    std::vector<std::string> expected{"https://site.example/"};
    for (int i = 1; i <= 7; ++i) expected.push_back("http://games.example/" + std::to_string(i));
    expected.push_back("http://games.example/2");  // the index truncated
    EXPECT_EQ(host.openedUrls, expected);
}

TEST_F(TXSellWindowTest, FunctionsFollowTheNewestWindowAndGoWithIt) {
    Data(Game(1));
    Run("Page(0, 0)");
    TXSellWindow* first = Window();
    ASSERT_NE(first, nullptr);
    // A second window rebinds both names; the first one's death leaves them.
    TXSellWindow* second = new TXSellWindow();
    second->SetName("second");
    screen->AddChild(second, true);
    screen->RemoveChild(first);
    delete first;
    EXPECT_EQ("function", Eval("type(SetupXSell)"));
    Run("SetupXSell() LaunchGameLink(1)");
    EXPECT_STREQ(second->GetLink(1).CStr(), "http://games.example/1");
    EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://games.example/1"});

    screen->RemoveChild(second);
    delete second;
    EXPECT_EQ("nil", Eval("SetupXSell"));
    EXPECT_EQ("nil", Eval("LaunchGameLink"));
    const std::string failure = Eval("select(2, pcall(SetupXSell))");
    EXPECT_NE(failure.find("attempt to call"), std::string::npos) << failure;
}

TEST_F(TXSellWindowTest, IdentityAndCreation) {
    TWindow* window = TXSellWindow::Create();
    EXPECT_STREQ(window->GetClassName(), "TXSellWindow");
    EXPECT_EQ(TXSellWindow::ClassId(), MakeClassId(&TXSellWindow::Create));
    EXPECT_TRUE(window->IsKindOf(TWindow::ClassId()));
    delete window;
    EXPECT_EQ("nil", Eval("SetupXSell"));
}

}  // namespace
