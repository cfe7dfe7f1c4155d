// The game's script library as scripts see it: registration order, the
// general functions, files in the user folder, money, dates, random numbers
// and the functions that act on the game's program-wide state.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <regex>

#include "framework/core/Settings.h"
#include "framework/core/TRandom15.h"
#include "framework/windows/TText.h"
#include "game/program/TGameOptions.h"
#include "game/script/GameNumbers.h"
#include "game/services/GameText.h"
#include "game/state/CharacterList.h"
#include "framework/core/files/TPrefs.h"
#include "game/script/KesLibrary.h"
#include "game/state/LedgerState.h"
#include "game/state/MapState.h"
#include "game/state/ProductionAnim.h"
#include "game/state/RolloverState.h"
#include "tests/game/GameLibraryTestSupport.h"

namespace {

// Most cases drive the library through script text: Run executes a chunk for its effects, and Eval
// hands back an expression's value as text, so numbers and booleans are compared as strings such
// as "1" or "true". The money, random and number-format helpers are also called directly from C++.
// Faked time, labels, settings and host calls come from the base fixture and its support code.
class KesLibraryTest : public GameLibraryTest {
protected:
    void SetUp() override {
        GameLibraryTest::SetUp();
        // Comes after the base SetUp, so the functions are registered into an environment that is
        // already in place.
        RegisterKesLibrary();
    }
};

// The library's globals in the order the game registers them.
const char* const kLibraryOrder[] = {
    "kesCurrentTime",     "kesTimeStamp",         "kesStringToClipboard", "kesLuaGarbageCollect",
    "kesWriteToFile",     "kesReadFromFile",      "kesNextSaveFileName",  "kesFloor",
    "kesMod",             "kesRandom",            "kesRandomSeed",        "kesSin",
    "kesCos",             "kesDollars",           "kesScore",             "kesDate",
    "kesShortDate",       "kesGetLineCount",      "kesGetMaxScroll",      "kesSetStartLine",
    "kesScrollToBottom",  "kesAppendText",        "kesSetGlobalLabel",    "kesGetGlobalLabel",
    "kesSetWindowPos",    "kesLoadGameString",    "kesSaveGameString",    "kesCheckConfig",
    "SetCharacterMood",   "UpdateDynamicContent", "ResetLedger",          "StartProductionAnim",
    "StopProductionAnim", "EnableRollovers",      "kesToggleDebugMenu",   "kesTriggerAd",
    "kesTriggerOffer",    "OpenBrowser",          "ResetColorMap",
};

TEST_F(KesLibraryTest, RegistersItsFunctionsInTheGamesOrder) {
    const std::vector<const char*> names = KesLibraryNames();
    // Both sides become std::string because comparing const char* elements would compare
    // addresses, not the names.
    EXPECT_EQ(std::vector<std::string>(std::begin(kLibraryOrder), std::end(kLibraryOrder)),
              std::vector<std::string>(names.begin(), names.end()));
    EXPECT_EQ(39u, names.size());
    // Goes through the script's own globals, so a name that is listed but not bound to a function
    // fails here and is printed.
    for (const char* name : kLibraryOrder) EXPECT_EQ("function", Eval(std::string("type(") + name + ")")) << name;
}

TEST_F(KesLibraryTest, TimeAndClipboard) {
    script_test::FakeTime() = 123456;
    EXPECT_EQ("123456", Eval("kesCurrentTime()"));
    const std::string stamp = Eval("kesTimeStamp()");
    // Only the shape is checked, four-digit year down to two-digit seconds; the pattern would also
    // accept a month of 99.
    EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}-[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}")))
        << stamp;
    Run("kesStringToClipboard('to paste')");
    EXPECT_EQ("to paste", host.clipboard);
}

TEST_F(KesLibraryTest, GarbageCollectFreesUnreachableValuesAtOnce) {
    // The two readings are globals because a local ends with its chunk and the later Run and Eval
    // could not see it. Setting t to nil leaves the 20000 small tables unreachable but not yet
    // necessarily collected.
    Run("local t = {} for i = 1, 20000 do t[i] = {i} end t = nil gBefore = gcinfo()");
    Run("kesLuaGarbageCollect() gAfter = gcinfo()");
    EXPECT_EQ("true", Eval("gAfter < gBefore / 2"));
}

TEST_F(KesLibraryTest, FloorTruncatesAndModKeepsTheDividendsSign) {
    // Both operands of kesMod lose their fraction before the division: 7.9 and 3.2 become 7 and 3,
    // which leaves 1. A divisor of 0.5 therefore becomes 0, and a zero divisor gives 0 instead of
    // an error. The lowest int with -1 needs its own care, since that quotient does not fit an int
    // and the plain C++ operation is undefined. Angles are in degrees.
    const std::pair<const char*, const char*> cases[] = {
        {"kesFloor(-0.5)", "0"},      {"kesFloor(3.99)", "3"},       {"kesFloor(-2.5)", "-2"},
        {"kesMod(-7, 3)", "-1"},      {"kesMod(7.9, 3.2)", "1"},     {"kesMod(7, -3)", "1"},
        {"kesMod(5, 0)", "0"},        {"kesMod(5, 0.5)", "0"},       {"kesMod(-2147483648, -1)", "0"},
        {"kesSin(90)", "1"},          {"kesCos(180)", "-1"},         {"kesSin(0)", "0"},
        {"kesCos(60)", "0.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, Eval(c.first)) << c.first;
    // Single precision: the sine of 30 degrees as a float, not the double.
    EXPECT_EQ(static_cast<double>(static_cast<float>(std::sin(30 * 6.283185307179586 / 360))),
              std::stod(Eval("kesSin(30)")));
}

TEST(RandomInRangeTest, SpreadsDrawsFromLoToHi) {
    // The result is draw * (hi - lo + 1) / 32767 + lo with the fraction dropped, then held to hi.
    // Only the top draw needs the limit: 32766 * 6 / 32767 is 5.9998, which still gives 5 + 1 = 6.
    EXPECT_EQ(1, RandomInRange(0, 1, 6));
    EXPECT_EQ(6, RandomInRange(32767, 1, 6));  // would be 7
    EXPECT_EQ(6, RandomInRange(32766, 1, 6));
    EXPECT_EQ(3, RandomInRange(16383, 1, 6));  // 16383 * 6 / 32767 = 2.9999
    // A range of one value has width 1, so draw 32767 would give 5 + 1 = 6 without the upper
    // limit.
    for (int draw : {0, 1, 20000, 32767}) EXPECT_EQ(5, RandomInRange(draw, 5, 5)) << draw;
    // 32767 is 7 * 4681, so the sweep in steps of 7 still includes both the lowest and the highest
    // draw.
    for (int draw = 0; draw <= 32767; draw += 7) {
        const int value = RandomInRange(draw, 1, 100);
        // ASSERT ends the test at the first bad draw, where EXPECT could report thousands.
        ASSERT_TRUE(value >= 1 && value <= 100) << draw;
    }
}

TEST_F(KesLibraryTest, SeededRandomFollowsTheSharedGenerator) {
    // State 1: 1 * 214013 + 2531011 = 2745024 -> draw 41; next state
    // 2745024 * 214013 + 2531011 mod 2^32 = 3357800067 -> draw 18467.
    SeedRandom15(1);
    // A draw is bits 16 to 30 of the new state. 2745024 / 65536 is 41.9, giving 41; 3357800067 /
    // 65536 is 51235.96, and dropping the top bit takes off 32768, giving 18467. Seeding from C++
    // steers the script because both use the same generator.
    EXPECT_EQ("1", Eval("kesRandom(1, 6)"));        // 41 * 6 / 32767 + 1
    EXPECT_EQ("4", Eval("kesRandom(1, 6)"));        // 18467 * 6 / 32767 + 1 = 4.38
    script_test::FakeTime() = 777;
    Run("kesRandomSeed()");
    // A separate generator with the faked time as its seed predicts the draws. It has to advance
    // exactly once per kesRandom call, or the two sequences drift apart.
    TRandom15 expected(777);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::to_string(RandomInRange(expected.Next(), 10, 20)), Eval("kesRandom(10, 20)"));
}

TEST_F(KesLibraryTest, MoneyTexts) {
    // The leading group is written without padding and the later ones with three digits, so
    // -1000005 shows as 1, 000 and 005 behind the sign. The lowest int is included because its
    // magnitude, 2147483648, is one more than an int can hold and cannot come from negating it as
    // an int.
    const std::pair<const char*, const char*> cases[] = {
        {"kesDollars(0)", "$0"},
        {"kesDollars(5)", "$5"},
        {"kesDollars(999)", "$999"},
        {"kesDollars(1000)", "$1,000"},
        {"kesDollars(1234567)", "$1,234,567"},
        {"kesDollars(1000000000)", "$1,000,000,000"},
        {"kesDollars(2147483647)", "$2,147,483,647"},
        {"kesDollars(-5)", "-$5"},
        {"kesDollars(-1000005)", "-$1,000,005"},
        {"kesDollars(-2147483648)", "-$2,147,483,648"},
        {"kesScore(1500)", "$1,500/week"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, Eval(c.first)) << c.first;
    // Calls the formatter without the script, so the lowest int arrives without passing through a
    // Lua number.
    EXPECT_STREQ("-$2,147,483,648", FormatDollars(INT_MIN).CStr());
}

TEST_F(KesLibraryTest, HostileMoneyLabelsFallBackToTheBuiltInFormats) {
    // Each label breaks the rule in its own way; the amount still shows.
    LoadLabels(WorkbookRow("formatHundreds", "%%s%%n") + WorkbookRow("formatThousands", "$%%d,%%03d,%%d") +
               WorkbookRow("formatMillions", "%%5d %%d %%d") +
               WorkbookRow("formatBillions", "%%d.%%03d.%%03d.%%03d %%"));
    // Percent signs are doubled in the rows because the label lookup already turns two into one;
    // the formatter then sees %s%n for this amount. Each amount here picks a different label by
    // its size: below a thousand, thousands, millions, billions.
    EXPECT_EQ("$7", Eval("kesDollars(7)"));
    EXPECT_EQ("$7,070", Eval("kesDollars(7070)"));
    EXPECT_EQ("$7,000,001", Eval("kesDollars(7000001)"));
    EXPECT_EQ("$2,000,000,000", Eval("kesDollars(2000000000)"));  // a lone '%' at the end

    // Fewer conversions than numbers and literal percent signs are fine.
    LoadLabels(WorkbookRow("formatThousands", "%%d k (100%%%%)") +
               WorkbookRow("formatBillions", "%%d.%%03d.%%03d.%%03d"));
    // The amount splits into 7 and 70, and the label uses only the first number. The four percent
    // signs become two in the lookup and one in the formatter.
    EXPECT_EQ("7 k (100%)", Eval("kesDollars(7070)"));
    EXPECT_EQ("2.000.000.000", Eval("kesDollars(2000000000)"));
}

TEST(FormatNumbersTest, OnlyDecimalConversionsUpToTheCount) {
    const uint32_t numbers[] = {7, 42};
    struct Case {
        const char* format;
        bool ok;
        const char* text;
    };
    // With two numbers on offer, a third conversion is refused, while using none of them is
    // accepted. Zero padding with a single-digit width passes, as in %03d; a width without the
    // zero, a two-digit width and a zero without a width do not.
    const Case cases[] = {
        {"%d-%d", true, "7-42"},  {"%03d|%d", true, "007|42"}, {"100%%", true, "100%"},
        {"%d %d %d", false, ""},  {"%s", false, ""},           {"%x", false, ""},
        {"%5d", false, ""},       {"%010d", false, ""},        {"%", false, ""},
        {"%n", false, ""},        {"plain", true, "plain"},    {"%0d", false, ""},
    };
    for (const Case& c : cases) {
        // The starting text shows that a refused format leaves the output as it was, with no
        // half-written result.
        str out("unchanged");
        EXPECT_EQ(c.ok, FormatNumbers(c.format, numbers, 2, out)) << c.format;
        EXPECT_STREQ(c.ok ? c.text : "unchanged", out.CStr()) << c.format;
    }
}

TEST_F(KesLibraryTest, GameDates) {
    // The arguments are a week counted from 0 and a day within it; 52 weeks make a year, so week
    // 104 falls in 1927. The day is (week - first week of the month) * 7 + day, kept between 1 and
    // 28: week 0 with day 0 gives 0, which is raised to 1.
    const std::pair<const char*, const char*> cases[] = {
        {"kesDate(0, 0)", "January 1, 1925"},
        {"kesDate(0, 3)", "January 3, 1925"},
        {"kesDate(5, 2)", "February 9, 1925"},   // month 1 starts at week 4.33: (5 - 4) * 7 + 2
        {"kesDate(51, 6)", "December 28, 1925"}, // (51 - 47) * 7 + 6 = 34, at most 28
        {"kesDate(52, 0)", "January 1, 1926"},
        {"kesShortDate(0, 0)", "1 Jan 1925"},
        {"kesShortDate(51, 6)", "28 Dec 1925"},
        {"kesShortDate(104, 1)", "1 Jan 1927"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, Eval(c.first)) << c.first;
}

TEST_F(KesLibraryTest, PercentSignsInMonthNamesAndBrokenDateLabels) {
    LoadLabels(WorkbookRow("month_1", "Jan%%s%%n"));
    // The month name is inserted as finished text and is not read as a format, so its percent
    // signs come out unchanged. The short date below shows just the first three characters, Jan.
    EXPECT_EQ("Jan%s%n 1, 1925", Eval("kesDate(0, 0)"));
    EXPECT_EQ("1 Jan 1925", Eval("kesShortDate(0, 0)"));
    LoadLabels(WorkbookRow("month_1", "January") + WorkbookRow("formatDate", "%1% %%s %%d"));
    EXPECT_EQ("January 1, 1925", Eval("kesDate(0, 0)"));
    // Without a string table the labels are the placeholder text.
    host.stringTable = nullptr;
    // The placeholder has no conversion in it, so the amount does not appear. In the short date
    // the day and year still show, and only the month is replaced.
    EXPECT_EQ("#####", Eval("kesDollars(5)"));
    EXPECT_EQ("1 ### 1925", Eval("kesShortDate(0, 0)"));
}

TEST_F(KesLibraryTest, SetWindowPosMovesANamedWindowAtAnyDepth) {
    TWindow* outer = new TWindow();
    outer->SetName("outer");
    screen->AddChild(outer, false);
    TWindow* inner = new TWindow();
    inner->SetName("inner");
    outer->AddChild(inner, false);
    inner->SetSize(30, 20);
    Run("kesSetWindowPos('inner', 12, 34); kesSetWindowPos('missing', 1, 1)");
    // The rectangle is left, top, right, bottom: 12 + 30 = 42 and 34 + 20 = 54, so the move keeps
    // the size. The name that matches no window is passed over without a script error.
    EXPECT_EQ("12,34,42,54", RectText(inner->GetRect()));
}

TEST_F(KesLibraryTest, ConfigurationWords) {
    struct Case {
        const char* setting;
        const char* value;
        const char* word;
        bool expected;
    };
    // A word is true when its setting holds a nonzero number, so 2 counts and the text "yes" does
    // not. Words are matched with their case, and an unknown or empty word is false whatever the
    // settings are.
    const Case cases[] = {
        {"cheatmode", "1", "dev", true},        {"cheatmode", "0", "dev", false},
        {"cheatmode", "yes", "dev", false},     {"hiscorelocal", "1", "local", true},
        {"hiscorelocal", "1", "Local", false},  {"hiscoreanon", "2", "anonymous", true},
        {"firstpeek", "1", "firstpeek", true},  {"firstpeek", "1", "xsell", false},
        {"cheatmode", "1", "", false},
    };
    for (const Case& c : cases) {
        SetSetting(c.setting, c.value);
        EXPECT_EQ(c.expected ? "true" : "false", Eval(std::string("kesCheckConfig('") + c.word + "')"))
            << c.setting << "=" << c.value << " " << c.word;
        // Switches the setting off again so that it cannot make a later case true.
        SetSetting(c.setting, "0");
    }
    EXPECT_EQ("false", Eval("kesCheckConfig('dev')"));
}

TEST_F(KesLibraryTest, HostRequestsAndOnlyWebAddressesReachTheSystem) {
    Run("kesTriggerAd() kesTriggerOffer()");
    Run("OpenBrowser('https://example.com/full?x=1') OpenBrowser('HTTP://example.com')");
    for (const char* refused : {"file:///c:/windows/system32/calc.exe", "javascript:alert(1)", "calc.exe",
                                "http://example.com/\" -x", "", "http://a\nb"}) {
        // The address goes in through the Lua API because a quote or a line break inside it would
        // upset a call written as script text. The zero from lua_pcall shows that a refusal is not
        // a script error.
        lua_pushstring(L, "OpenBrowser");
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_pushstring(L, refused);
        ASSERT_EQ(0, lua_pcall(L, 1, 0, 0));
    }
    // Comparing the whole list also proves that none of the refused addresses got through. The
    // scheme is accepted in either case, and the address is passed on as written.
    EXPECT_EQ((std::vector<std::string>{"ad", "offer", "open https://example.com/full?x=1",
                                        "open HTTP://example.com"}),
              gameHost.systemCalls);
    EXPECT_NE(std::string::npos, Log().find("OpenBrowser refused an address that is not a web address: calc.exe"));
}

TEST_F(KesLibraryTest, StateFunctionsActOnTheProgramWideState) {
    Run("StartProductionAnim()");
    EXPECT_TRUE(IsProductionAnimOn());
    Run("StopProductionAnim()");
    EXPECT_FALSE(IsProductionAnimOn());
    Run("EnableRollovers(false)");
    EXPECT_FALSE(AreRolloversEnabled());
    Run("EnableRollovers(true)");
    EXPECT_TRUE(AreRolloversEnabled());

    SetVisitedPorts({"Lisbon"});
    Run("ResetColorMap()");
    EXPECT_TRUE(GetVisitedPorts().empty());

    class Portrait : public TMoodPortrait {
    public:
        str GetCharacterName() const override { return "gambler"; }
        void SetMood(uint32_t value) override { mood = value; }
        uint32_t mood = 0;
    } portrait;
    // The list is program-wide and is given a pointer to a local object, so the portrait has to
    // leave it before this test returns. The mood for 'baker' matches no member and changes
    // nothing.
    JoinCharacterList(&portrait);
    Run("SetCharacterMood('gambler', 75) SetCharacterMood('baker', 5)");
    LeaveCharacterList(&portrait);
    EXPECT_EQ(75u, portrait.mood);
}

TEST_F(KesLibraryTest, SaveStringsPerPlayerAndGameMode) {
    MakeFolders();
    TGameOptions::Create();
    TGameOptions* options = TGameOptions::Instance();
    TPrefs* prefs = options->GetPrefs();
    // Without a player the save string goes to the global element.
    EXPECT_EQ("", Eval("kesLoadGameString()"));
    Run("kesSaveGameString('nobody saved')");
    // Keys are "save_" plus the game mode, and the last argument picks the player's element, with
    // -1 for the global one.
    EXPECT_STREQ("nobody saved", prefs->GetValue("save_0", "", -1).CStr());

    options->CreateNewUser("Ada");
    options->CreateNewUser("Bea");
    prefs->SetInt("mode", 1, 1, false);
    prefs->SetValue("save_1", "Bea's free play", 1, false);
    prefs->SetValue("save_0", "Bea's story", 1, false);
    // Bea, created last, is the current player at index 1. Her stored mode is 1 while the options
    // still say 0, so the next load has to switch modes to find the right key.
    ASSERT_EQ(0, options->GetCurrentGameMode());
    // Loading selects the player's stored mode first.
    EXPECT_EQ("Bea's free play", Eval("kesLoadGameString()"));
    EXPECT_EQ(1, options->GetCurrentGameMode());
    Run("kesSaveGameString('week 12')");
    // The save follows the mode that the load selected. Bea's string for mode 0 and the first
    // player's element must stay untouched.
    EXPECT_STREQ("week 12", prefs->GetValue("save_1", "", 1).CStr());
    EXPECT_STREQ("Bea's story", prefs->GetValue("save_0", "", 1).CStr());
    EXPECT_STREQ("", prefs->GetValue("save_1", "", 0).CStr());

    // The file holds it at once.
    TPrefs reread;
    // A second TPrefs reads from disk, so it would miss a value held only in the first one's
    // memory.
    EXPECT_STREQ("week 12", reread.GetValue("save_1", "", 1).CStr());
    TGameOptions::Destroy();
    EXPECT_EQ("", Eval("kesLoadGameString()"));  // no options: nothing
}

TEST_F(KesLibraryTest, ResetLedgerStartsANewGamesLedgerAndClearsEveryHint) {
    TWindow* ledgers[2];
    TText* hints[2];
    for (int i = 0; i < 2; ++i) {
        ledgers[i] = new TWindow();
        screen->AddChild(ledgers[i], false);
        TWindow* quest = new TWindow();
        ledgers[i]->AddChild(quest, false);
        hints[i] = new TText();
        hints[i]->SetName("quest_text");
        quest->AddChild(hints[i], false);
        hints[i]->SetLabel("Find the cocoa");
        // Two ledgers are registered, each with its hint one level down, so a reset that stops at
        // the first ledger or looks only at direct children fails.
        AddLedger(ledgers[i]);
    }
    TLedgerState& state = GetLedgerState();
    state.page = "inventory";
    state.mode = "port";
    state.hint = "Find the cocoa";
    state.questY = 40;
    state.moneyTarget = 900;
    state.moneyShown = 100;
    state.moneyStep = 114;

    Run("ResetLedger(250)");
    // Shown and target amounts are set together and the step is cleared, so the new game starts at
    // 250 without counting there from the old 100.
    EXPECT_EQ(250u, state.moneyShown);
    EXPECT_EQ(250u, state.moneyTarget);
    EXPECT_EQ(0u, state.moneyStep);
    EXPECT_STREQ("", state.page.CStr());
    EXPECT_STREQ("map", state.mode.CStr());
    EXPECT_STREQ("", state.hint.CStr());
    EXPECT_EQ(kQuestYUnplaced, state.questY);
    for (TText* hint : hints) EXPECT_STREQ("", hint->GetLabel().CStr());

    // The ledger list outlives this test, so both windows are taken out again; otherwise later
    // tests would find them in it.
    for (TWindow* ledger : ledgers) RemoveLedger(ledger);
    EXPECT_TRUE(GetLedgers().empty());
}

}  // namespace
