/*
 * Drives the high score window through its script functions while a fake service plays the score
 * client. A test fills the service's tables, builds the window with Make, calls script functions
 * and queues replies; each poll of OnTaskAnimate then handles the service's answer, and the child
 * windows' texts and visibility are checked. The service also logs the calls it receives, which
 * shows the order of requests. Tables and settings have to be in place before the step that reads
 * them, for local rows already before Make.
 */
#include "game/screens/THighScores.h"

#include <string>
#include <vector>

#include "framework/core/files/TStringTable.h"
#include "framework/windows/TText.h"
#include "tests/game/FakeHighScoreService.h"
#include "tests/game/GameScreenTestSupport.h"

namespace {

// Every label's text is the label in brackets, except the row format.
const char* const kLabels[] = {
    "status_categories", "status_scores", "status_submitscore", "status_submitmedals",
    "story_mode", "free_mode", "web_mode", "localscores", "globalscores", "highscores",
    "eligible", "eligible_medals", "congratshighscore", "scorednq", "medals_done", "rank_1",
    "rank_3", "rank_5", "rank_5_short"};


// The service is a member, so it exists before SetUp runs and before a test makes its window. The
// window itself belongs to the dialog; a test that deletes it must take it out of its parent
// first.
class THighScoresTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        for (const char* label : kLabels) AddStrings({{label, std::string("[") + label + "]"}});
        // Name, rank title, money and weeks in this order, parted by bars so that a test can see
        // each field.
        AddStrings({{"formatServerData", "%1%|%2%|%3%|%4%"}});
        strings.SetQuiet(true);
        script->AddWindowType("HighScores", &THighScores::Create);
    }

    // The screen with every child the window looks for.
    void Make() {
        // The window looks its children up by name, so these names have to match the ones it uses.
        std::string layout =
            "MakeDialog({ HighScores({name = 'scores', w = 400, h = 400,"
            " Text({name = 'server_status', w = 300, h = 20}), Text({name = 'mode', w = 300, h = 20}), Text({name = 'type', w = 300, h = 20}),"
            " Text({name = 'category', w = 300, h = 20}), Text({name = 'eligible', w = 300, h = 20})";
        for (const char* name : {"next_category", "prev_category", "view_local", "view_global",
                                 "eligibleasterisk", "submit_score", "submit_medals",
                                 "submitresult", "globalinfo", "scrollup", "scrolldown", "noscores"}) {
            // Plain windows are enough here, since the tests only ask whether these are visible.
            layout += std::string(", Window({name = '") + name + "', w = 10, h = 10})";
        }
        // The highlight is a sibling of the row windows, so its position can be compared directly
        // with theirs. Row n lies at y = n * 25 inside 'rows'.
        layout += ", Window({name = 'rows', x = 10, y = 50, w = 300, h = 300,"
                  " Window({name = 'highlight', w = 300, h = 20})";
        for (int n = 1; n <= 10; ++n) {
            const std::string i = std::to_string(n);
            const std::string y = std::to_string(n * 25);
            layout += ", Text({name = '" + i + "', x = 5, y = " + y + ", w = 30, h = 20})";
            layout += ", Window({name = 'p1_" + i + "', x = 40, y = " + y + ", w = 5, h = 5})";
            layout += ", Text({name = 'name" + i + "', x = 50, y = " + y + ", w = 150, h = 20})";
            layout += ", Text({name = 'score" + i + "', x = 200, y = " + y + ", w = 90, h = 20})";
        }
        Run(layout + "}) }) })");
        window = static_cast<THighScores*>(screen->FindChild("scores", -1));
        // A failed ASSERT_NE leaves Make only; the calling test would go on with a null window.
        ASSERT_NE(nullptr, window);
    }

    // Scores fall from 999 downwards, and each entry has the same game data: rank 1, 10 weeks,
    // 5000 in money. Old entries are cleared first, so a test can refill a table with another
    // count. With anonymous set to false the entries count as those of account holders, which
    // shows the p1_ windows.
    void Fill(std::vector<FakeHighScoreService::Entry>& table, int count, bool anonymous = true) {
        table.clear();
        for (int i = 1; i <= count; ++i) {
            table.push_back({"player" + std::to_string(i), "1-000000010-000005000", 1000 - i,
                             anonymous});
        }
    }

    bool Visible(const char* name) { return ChildVisible(window, name); }
    std::string Text(const char* name) { return ChildText(window, name); }
    // The row numbers shown, in row order ("-" for a hidden row).
    std::string Rows() {
        std::string rows;
        for (int n = 1; n <= 10; ++n) {
            const std::string name = std::to_string(n);
            // Hidden rows must be tested by visibility, since a hidden row's text may be left over
            // from an earlier page.
            rows += (rows.empty() ? "" : " ") +
                    (Visible(name.c_str()) ? Text(name.c_str()) : std::string("-"));
        }
        return rows;
    }
    // Runs poll steps until the window stops polling (at most limit).
    int Poll(int limit = 10) {
        for (int step = 1; step <= limit; ++step) {
            if (!window->OnTaskAnimate()) return step;
        }
        return -1;
    }

    FakeHighScoreService service;
    THighScores* window = nullptr;
};

TEST_F(THighScoresTest, TwentyThreeEntriesScrollByTen) {
    Fill(service.localTable, 23);
    Make();
    // A fresh window shows the local rows; its header waits for a view call.
    EXPECT_EQ("1. 2. 3. 4. 5. 6. 7. 8. 9. 10.", Rows());
    EXPECT_EQ("", Text("type"));
    EXPECT_FALSE(Visible("scrollup"));
    EXPECT_TRUE(Visible("scrolldown"));
    // The entry's data 1-000000010-000005000 is taken apart and reordered: rank 1, money 5000 with
    // separators, then weeks 10 without leading zeros.
    EXPECT_EQ("player1|[rank_1]|$5,000|10", Text("name1"));
    EXPECT_EQ("score $999", Text("score1"));
    Run("ScrollDown()");
    EXPECT_EQ("11. 12. 13. 14. 15. 16. 17. 18. 19. 20.", Rows());
    EXPECT_TRUE(Visible("scrollup"));
    EXPECT_TRUE(Visible("scrolldown"));
    Run("ScrollDown()");
    // The third page starts at entry 21 and has only three rows; the other seven must be cleared
    // away rather than keep entries 14 to 20.
    EXPECT_EQ("21. 22. 23. - - - - - - -", Rows());
    EXPECT_FALSE(Visible("name4"));
    EXPECT_FALSE(Visible("score10"));
    EXPECT_FALSE(Visible("scrolldown"));
    // A script may scroll on although the button is hidden: no rows.
    Run("ScrollDown()");
    EXPECT_EQ("- - - - - - - - - -", Rows());
    // The empty page counts as a step: the first row was 30, so three steps of ten lead back to 0.
    Run("ScrollUp() ScrollUp() ScrollUp()");
    EXPECT_EQ("1. 2. 3. 4. 5. 6. 7. 8. 9. 10.", Rows());
    // Another step up at the top stays at row 0 rather than going below it.
    Run("ScrollUp()");
    EXPECT_EQ(0u, window->GetFirstRow());
}

TEST_F(THighScoresTest, AnEmptyTableSaysSo) {
    const struct {
        int entries;
        bool note;
    } cases[] = {{0, true}, {1, false}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // The table is filled before Make because a fresh window shows the local rows at once.
        Fill(service.localTable, c.entries);
        Make();
        EXPECT_EQ(c.note, Visible("noscores"));
        Run("ViewLocal(-1)");
        EXPECT_EQ(c.note, Visible("noscores"));
        // Taking the window out of its dialog before deleting it leaves the dialog no pointer to
        // it, and the next Make cannot find the old window.
        window->GetParent()->RemoveChild(window);
        delete window;
    }
    // While the server's table is on its way, no note: the rows may come.
    Fill(service.localTable, 0);
    Make();
    // No reply is queued, so the request stays open and the empty table is not yet known to be the
    // answer.
    Run("ViewGlobal(0)");
    EXPECT_FALSE(Visible("noscores"));
}

TEST_F(THighScoresTest, ViewGlobalFetchesTheCategoriesFirstAndEndsOnTheFirst) {
    Fill(service.localTable, 5);
    Make();
    // Category 3 is asked for while the service has none. The wish is not remembered: once the
    // categories arrive, the window selects category 0, although index 3 would then exist.
    Run("ViewGlobal(3)");
    // No categories yet: the asked category cannot be selected.
    EXPECT_EQ(THighScores::kCategoryRequest, window->GetPendingRequest());
    EXPECT_EQ("[status_categories]", Text("server_status"));
    EXPECT_EQ("- - - - - - - - - -", Rows());  // nothing while waiting
    EXPECT_FALSE(Visible("scrolldown"));
    EXPECT_TRUE(window->OnTaskAnimate());  // the client is still busy

    // The lists are filled only now, after the request, as if they had come with the answer. The
    // window must read them when the request is done, not when it starts.
    service.categories = {"Weekly", "Monthly", "All time", "Friends"};
    Fill(service.serverTable, 12, false);
    service.replies.push_back({kHighScoreDone, "", false});
    // One poll both takes the finished category request and starts the score request, so the
    // window goes on polling without a gap.
    window->OnTaskAnimate();
    // Categories arrived: the first is selected and its table requested.
    EXPECT_EQ(THighScores::kScoreRequest, window->GetPendingRequest());
    EXPECT_EQ(0, window->GetCurrentCategory());
    EXPECT_EQ("Weekly", Text("category"));
    EXPECT_EQ("[status_scores]", Text("server_status"));
    service.replies.push_back({kHighScoreDone, "", false});
    // The score request is the last of the chain, so this poll ends the polling and clears the
    // status text.
    EXPECT_FALSE(window->OnTaskAnimate());
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
    EXPECT_EQ("", Text("server_status"));
    EXPECT_EQ("1. 2. 3. 4. 5. 6. 7. 8. 9. 10.", Rows());
    EXPECT_TRUE(Visible("p1_1"));  // server entries of account holders
    // The full list also proves that nothing was requested twice.
    EXPECT_EQ((std::vector<std::string>{"categories", "scores 0"}), service.calls);

    // Stepping categories in the global view asks for the next table.
    Run("NextCategory()");
    EXPECT_EQ(1, window->GetCurrentCategory());
    // From 1 the steps go to 0 and then round to 3, the last of the four categories. No reply was
    // queued in between, so a step is accepted while an earlier table is still awaited.
    Run("PreviousCategory() PreviousCategory()");
    EXPECT_EQ(3, window->GetCurrentCategory());
    EXPECT_EQ("Friends", Text("category"));
    EXPECT_EQ("scores 3", service.calls.back());
}

TEST_F(THighScoresTest, CategoryStepsDoNothingBeforeCategoriesArrive) {
    Make();
    // With an empty category list there is nothing to step to, so neither call may reach the
    // service.
    Run("NextCategory() PreviousCategory()");
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
}

TEST_F(THighScoresTest, AFailedRequestFallsBackToTheLocalViewWithTheError) {
    Fill(service.localTable, 3);
    // With the categories known beforehand, ViewGlobal can select category 1 straight away, which
    // makes the later return to 0 visible.
    service.categories = {"Weekly", "Monthly"};
    Make();
    Run("ViewGlobal(1)");
    EXPECT_EQ(1, window->GetCurrentCategory());
    // A busy reply keeps the request open and the polling going; the failure on the second step
    // ends both.
    service.replies.push_back({kHighScoreBusy, "", false});
    service.replies.push_back({kHighScoreFailed, "No connection", false});
    EXPECT_EQ(2, Poll());
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
    EXPECT_TRUE(window->IsLocalView());
    // The fallback also resets the category, so the one that failed is not kept.
    EXPECT_EQ(0, window->GetCurrentCategory());
    // The service's message is shown inside the window's own font tag, and it stays visible in the
    // local view instead of being cleared by the switch.
    EXPECT_EQ("<font color='C10C0C'>No connection", Text("server_status"));
    EXPECT_EQ("1. 2. 3. - - - - - - -", Rows());
    EXPECT_EQ("[localscores]", Text("type"));
}

TEST_F(THighScoresTest, TextsFromTheServiceCarryNoMarkup) {
    service.categories = {"<a id='submit_score'>Week</a>"};
    // The game data begins with the sign too, so the rank part of the row is covered as well as
    // the name.
    service.serverTable = {{"<a id='view_local'>Eve", "<-000000001-000000002", 5, false}};
    Make();
    Run("ViewGlobal(0)");
    // Two finished replies cover a category request followed by the score request.
    service.replies.push_back({kHighScoreDone, "", false});
    service.replies.push_back({kHighScoreDone, "", false});
    Poll();
    // Each less-than sign becomes an opening parenthesis, while the greater-than sign stays:
    // without its opening sign a tag cannot begin, so the rest shows as plain text.
    EXPECT_EQ("(a id='submit_score'>Week(/a>", Text("category"));
    const std::string row = Text("name1");
    EXPECT_EQ(std::string::npos, row.find('<')) << row;
    EXPECT_EQ(0u, row.find("(a id='view_local'>Eve|")) << row;
    Run("ViewGlobal(-1)");
    service.replies.push_back({kHighScoreFailed, "bad <a id='x'>link</a>", false});
    Poll();
    // Only the message is changed; the font tag the window itself puts in front has to remain
    // markup.
    EXPECT_EQ("<font color='C10C0C'>bad (a id='x'>link(/a>", Text("server_status"));
}

TEST_F(THighScoresTest, FormatEntryNameReadsTheGameData) {
    // The data holds the rank digit, nine characters of weeks and nine of money, parted by
    // hyphens. Here that is 3, 12 and 150000, and the money is shown before the weeks.
    const str plain = THighScores::FormatEntryName("Ann", "3-000000012-000150000");
    EXPECT_STREQ("Ann|[rank_3]|$150,000|12", plain.CStr());  // weeks without the "$"
    // Rank 5 uses its short title; short data reads only what is there.
    EXPECT_STREQ("Bo|[rank_5_short]|$0|0", THighScores::FormatEntryName("Bo", "5").CStr());
    // The weeks field is cut short after two digits and read as 42; the money field is absent and
    // counts as 0.
    EXPECT_STREQ("Cy|[rank_1]|$0|42", THighScores::FormatEntryName("Cy", "1-42").CStr());
    // Money above 999,999,999 or negative, and weeks below zero, are clamped.
    EXPECT_STREQ("Di|[rank_1]|$999,999,999|0",
                 THighScores::FormatEntryName("Di", "1--00000005-999999999x").CStr());
    // Negative money turns into the maximum, unlike negative weeks, which turn into 0. Here the
    // weeks are 7 and the money field reads -1.
    EXPECT_STREQ("Ed|[rank_1]|$999,999,999|7",
                 THighScores::FormatEntryName("Ed", "1-000000007--00000001").CStr());
    // No data at all: a rank label the table lacks.
    EXPECT_STREQ("Fy|#####|$0|0", THighScores::FormatEntryName("Fy", "").CStr());
    // A name shaped like a label reference shows itself, never the label's
    // text nor the missing-text mark.
    EXPECT_STREQ(" %rank_1%|[rank_1]|$0|0", THighScores::FormatEntryName("%rank_1%", "1").CStr());
    // A name starting with a percent sign gets a space in front, so that it is not taken for a
    // label. This holds for a single sign as well.
    EXPECT_STREQ(" %|[rank_1]|$0|0", THighScores::FormatEntryName("%", "1").CStr());
    // A percent sign further on needs no space. The %1% in the name must not be replaced again
    // after the name has been put into the format.
    EXPECT_STREQ("Gi%1%|[rank_1]|$0|0", THighScores::FormatEntryName("Gi%1%", "1").CStr());
}

TEST_F(THighScoresTest, OwnServerEntryIsHighlightedOnItsPage) {
    service.categories = {"Weekly"};
    Fill(service.serverTable, 23, false);
    // Places count from 1: place 14 is on the second page, entries 11 to 20, in row 14 - 10 = 4.
    service.ownServerPlace = 14;
    Make();
    Run("ViewGlobal(0)");
    service.replies.push_back({kHighScoreDone, "", false});
    service.replies.push_back({kHighScoreDone, "", false});
    Poll();
    EXPECT_FALSE(Visible("highlight"));
    Run("ScrollDown()");
    EXPECT_TRUE(Visible("highlight"));
    TWindow* highlight = window->FindChild("highlight", -1);
    // The left edge is the x of the number window, 5, and the top is 4 * 25 = 100, both measured
    // inside 'rows'.
    EXPECT_EQ(5, highlight->GetLeft());   // row 4 of the page: the number window's corner
    EXPECT_EQ(100, highlight->GetTop());
    // Row 4 exists on the third page too but is empty there, so the highlight must go by the entry
    // and not stay on the row.
    Run("ScrollDown()");
    EXPECT_FALSE(Visible("highlight"));
}

TEST_F(THighScoresTest, HeaderFollowsTheInstallation) {
    // Each case sets three service values and lists the expected header. An unsubmitted score of
    // -1 means none is waiting, while 0 is a waiting score that allows only medals to be
    // submitted.
    struct Case {
        const char* what;
        bool localOnly;
        bool anonymous;
        int32_t unsubmitted;
        const char* type;
        const char* eligible;  // text, or "hidden"
        bool asterisk, submitScore, submitMedals, submitResult, globalInfo, viewGlobal;
    };
    // Being local only outweighs a waiting score: all submit and global parts are hidden. Being
    // anonymous does not: with 500 waiting, the last case expects the same header as the third.
    const Case cases[] = {
        {"local only", true, false, 500, "[highscores]", "hidden", false, false, false, false, false, false},
        {"anonymous", false, true, -1, "[localscores]", "hidden", false, false, false, true, true, true},
        {"eligible", false, false, 500, "[localscores]", "[eligible]", true, true, false, false, true, true},
        {"zero score", false, false, 0, "[localscores]", "[eligible_medals]", false, false, true, true, true, true},
        {"anonymous eligible", false, true, 500, "[localscores]", "[eligible]", true, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.localOnly = c.localOnly;
        service.anonymous = c.anonymous;
        service.unsubmittedScore = c.unsubmitted;
        // A new window for each case, made after the service values are set, so that nothing shown
        // for the previous case can carry over.
        Make();
        // The header is filled by a view call, not by creating the window.
        Run("ViewLocal(-1)");
        EXPECT_EQ("[story_mode]", Text("mode"));
        EXPECT_EQ(c.type, Text("type"));
        EXPECT_EQ(c.eligible, Visible("eligible") ? Text("eligible") : std::string("hidden"));
        EXPECT_EQ(c.asterisk, Visible("eligibleasterisk"));
        EXPECT_EQ(c.submitScore, Visible("submit_score"));
        EXPECT_EQ(c.submitMedals, Visible("submit_medals"));
        EXPECT_EQ(c.submitResult, Visible("submitresult"));
        EXPECT_EQ(c.globalInfo, Visible("globalinfo"));
        EXPECT_EQ(c.viewGlobal, Visible("view_global"));
        // These three belong to the global view, so they are hidden here whatever the case.
        EXPECT_FALSE(Visible("view_local"));
        EXPECT_FALSE(Visible("category"));
        EXPECT_FALSE(Visible("next_category"));
        window->GetParent()->RemoveChild(window);
        delete window;
    }
}

TEST_F(THighScoresTest, ModesStepRoundAndRefetchInTheGlobalView) {
    service.categories = {"Weekly"};
    Make();
    Run("NextMode()");
    EXPECT_EQ(1, service.mode);
    EXPECT_EQ("[free_mode]", Text("mode"));
    // There are three modes, 0 to 2, so two steps back from 1 pass 0 and come round to 2.
    Run("PreviousMode() PreviousMode()");
    EXPECT_EQ(2, service.mode);
    EXPECT_EQ("[web_mode]", Text("mode"));
    // In the local view a mode step tells the service the mode but requests no server table.
    EXPECT_EQ((std::vector<std::string>{"mode 1", "mode 0", "mode 2"}), service.calls);
    Run("ViewGlobal(0)");
    service.replies.push_back({kHighScoreDone, "", false});
    service.replies.push_back({kHighScoreDone, "", false});
    Poll();
    // Emptied so that the next check sees the calls of a single mode step.
    service.calls.clear();
    Run("NextMode()");
    // From 2 the step comes round to 0. The mode has to reach the service before the scores are
    // requested, or the table would be asked for in the old mode.
    EXPECT_EQ((std::vector<std::string>{"mode 0", "scores 0"}), service.calls);
    EXPECT_EQ(THighScores::kScoreRequest, window->GetPendingRequest());
}

// Without a string table every text the screen looks up is the table's
// missing-label mark, as a label the table lacks is: never the label's name
// nor the bare player name.
TEST_F(THighScoresTest, WithoutAStringTableTheTextsAreTheMissingLabelMark) {
    // Taken away before Make, so the window never sees a table.
    screenHost.stringTable = nullptr;
    // The row format is itself looked up, so without it the whole row becomes the mark, name
    // included.
    EXPECT_STREQ("#####", THighScores::FormatEntryName("Ann", "3-000000012-000150000").CStr());
    service.mode = 1;
    Make();
    Run("ViewLocal(-1)");
    EXPECT_EQ("#####", Text("mode"));
    EXPECT_EQ("#####", Text("type"));
}

TEST_F(THighScoresTest, SubmitScoreWithAndWithoutAnAccount) {
    Fill(service.localTable, 2);
    Make();
    // An empty password: submitted under the name, the stored account removed.
    Run("SubmitScore('Ann', 'ann', '', true)");
    EXPECT_EQ((std::vector<std::string>{"account (null) (null)", "submit Ann (null)"}),
              service.calls);
    EXPECT_EQ(THighScores::kSubmitScoreRequest, window->GetPendingRequest());
    EXPECT_EQ("[status_submitscore]", Text("server_status"));
    // The third value of a reply tells whether the score qualified: true leads to the
    // congratulation, false to the text for a score that did not.
    service.replies.push_back({kHighScoreDone, "", true});
    EXPECT_EQ(1, Poll());
    EXPECT_EQ("[congratshighscore]", Text("server_status"));

    service.calls.clear();
    // With a password the account is stored first, and the submission goes under the account user
    // 'ann' instead of the name 'Ann'.
    Run("SubmitScore('Ann', 'ann', 'secret', true)");
    EXPECT_EQ((std::vector<std::string>{"account ann secret", "submit ann secret remember"}),
              service.calls);
    service.replies.push_back({kHighScoreDone, "", false});
    Poll();
    EXPECT_EQ("[scorednq]", Text("server_status"));

    // Not remembered: the account goes, the submission uses it once.
    service.calls.clear();
    Run("SubmitScore('Ann', 'ann', 'secret', false)");
    EXPECT_EQ((std::vector<std::string>{"account (null) (null)", "submit ann secret"}),
              service.calls);

    // A submission the client does not start changes nothing.
    service.replies.push_back({kHighScoreDone, "", false});
    // The previous submission has to be finished first; otherwise its request would still be
    // pending in the check below.
    Poll();
    service.submitStarts = false;
    // A known text is planted, so the check can tell an untouched status line from one that was
    // cleared or rewritten.
    Run("SetLabel('server_status', 'before')");
    Run("SubmitScore('Ann', 'ann', 'secret', true)");
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
    EXPECT_EQ("before", Text("server_status"));
}

TEST_F(THighScoresTest, AnonymousInstallationsSubmitWithoutAccount) {
    service.anonymous = true;
    Make();
    // A full account and the wish to remember are passed, yet the calls equal those for an empty
    // password: the installation being anonymous decides.
    Run("SubmitScore('Ann', 'ann', 'secret', true)");
    EXPECT_EQ((std::vector<std::string>{"account (null) (null)", "submit Ann (null)"}),
              service.calls);
}

TEST_F(THighScoresTest, SubmitMedalsSendsTheMedalText) {
    Make();
    // The first argument selects the medal text, here xml5 for 5; the remaining ones work as in
    // SubmitScore.
    Run("SubmitMedals(5, 'Ann', 'ann', 'secret', true)");
    EXPECT_EQ((std::vector<std::string>{"account ann secret", "medals xml5 ann secret remember"}),
              service.calls);
    EXPECT_EQ(THighScores::kSubmitMedalsRequest, window->GetPendingRequest());
    EXPECT_EQ("[status_submitmedals]", Text("server_status"));
    // The reply says not qualified, but medals have a single closing text, so that value makes no
    // difference.
    service.replies.push_back({kHighScoreDone, "", false});
    Poll();
    EXPECT_EQ("[medals_done]", Text("server_status"));
    service.calls.clear();
    Run("SubmitMedals(1, 'Ann', 'ann', 'secret', false)");
    // As with scores, an account that is not to be remembered is cleared before anything is sent.
    EXPECT_EQ("account (null) (null)", service.calls.front());
}

TEST_F(THighScoresTest, GetSubmitInfoSetsScriptValuesNotScriptText) {
    // The name would close a double-quoted script string and the password a single-quoted one. If
    // either were pasted into script text, gHacked would be set; as plain values they must come
    // back unchanged.
    service.userName = "Ann\"); gHacked = true; --";
    service.accountUser = "ann";
    service.accountPassword = "p') gHacked = true --";
    service.unsubmittedScore = 4200;
    Make();
    // The function answers nothing; its results are the five global variables read below.
    EXPECT_EQ("", Eval("GetSubmitInfo()"));
    EXPECT_EQ(service.userName, Eval("gName"));
    EXPECT_EQ("ann", Eval("gUsername"));
    EXPECT_EQ(service.accountPassword, Eval("gPassword"));
    // Nothing sets this directly: a stored account is what makes it true.
    EXPECT_EQ("true", Eval("gRemember"));
    EXPECT_EQ("4200", Eval("gScore"));
    EXPECT_EQ("nil", Eval("gHacked"));
    EXPECT_EQ(std::string::npos, Log().find("p')"));  // the password is never logged
    // Without an account or a pending score.
    service.accountUser.clear();
    // The service's password stays set, so the empty gPassword below shows that it is given out
    // only together with an account user.
    service.unsubmittedScore = -1;
    Run("GetSubmitInfo()");
    EXPECT_EQ("", Eval("gUsername"));
    EXPECT_EQ("", Eval("gPassword"));
    EXPECT_EQ("false", Eval("gRemember"));
    // No waiting score, -1 in the service, reaches the script as 0, so a script cannot tell it
    // from a waiting score of 0.
    EXPECT_EQ("0", Eval("gScore"));
}

TEST_F(THighScoresTest, DestructionRemovesTheElevenFunctions) {
    Make();
    const char* const names[] = {"ViewLocal", "ViewGlobal", "NextCategory", "PreviousCategory",
                                 "NextMode", "PreviousMode", "GetSubmitInfo", "SubmitScore",
                                 "SubmitMedals", "ScrollUp", "ScrollDown"};
    // Asking for the type first proves that the functions existed, without which the nil check
    // after the deletion would say nothing.
    for (const char* name : names) EXPECT_EQ("function", Eval(std::string("type(") + name + ")"));
    // The functions are globals of the script and would outlive the window, so its destructor has
    // to remove them; the script stays usable afterwards, as the Eval calls show.
    window->GetParent()->RemoveChild(window);
    delete window;
    for (const char* name : names) EXPECT_EQ("nil", Eval(name)) << name;
}

}  // namespace
