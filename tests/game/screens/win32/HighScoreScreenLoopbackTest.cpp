// The high-score screen as the game builds it (the shipped layout
// ui/highscores.lua run as a modal dialog on the game's window types, the
// shipped strings) with the program's high-score service and real client
// over HTTP against the test's own server on 127.0.0.1, driven through its
// buttons and script functions and polled by its own animation: the
// requests the screen's calls send, the rows, header and own-row highlight
// filled from the replies, failures falling back to the local view with
// their text, mark-up from the server kept out of the text windows, scores
// and medals submitted from the screen.

// The server's header brings the Windows headers; the class-name macro goes
// before the window classes are declared.
#include "tests/web/win32/LoopbackHttpServer.h"
#include "framework/core/win32/NoClassNameMacro.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Settings.h"
#include "framework/core/TBlowfish.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/FileSystem.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TText.h"
#include "framework/windows/TTextEdit.h"
#include "game/program/GameWindowTypes.h"
#include "game/program/TGameOptions.h"
#include "game/screens/THighScores.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/framework/core/ScratchFiles.h"
#include "tests/game/GameScreenTestSupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/web/FormDecode.h"
#include "web/HttpRequest.h"

namespace {

const char kKey[] = "velmora-test-key";
const DWORD kReplyWait = 20000;
const char kErrorPrefix[] = "<font color='C10C0C'>";
const char kConnectError[] = "Unable to connect to server. Please try again later.";

bool LoopbackOnly(const char* host) { return std::strcmp(host, "127.0.0.1") == 0; }

// The value of a query parameter of a request line ("<absent>" when none).
std::string Parameter(const std::string& requestLine, const std::string& name) {
    const size_t query = requestLine.find('?');
    const size_t end = requestLine.find(' ', query);
    if (query == std::string::npos || end == std::string::npos) return "<absent>";
    const std::string rest = requestLine.substr(query + 1, end - query - 1);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t stop = rest.find('&', start);
        if (stop == std::string::npos) stop = rest.size();
        const std::string pair = rest.substr(start, stop - start);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name) {
            return eq == std::string::npos ? "" : webtest::FormDecode(pair.substr(eq + 1));
        }
        start = stop + 1;
    }
    return "<absent>";
}

// The plain text of an enciphered parameter of a request line.
std::string Deciphered(const std::string& requestLine, const std::string& name) {
    TBlowfish cipher(kKey);
    return cipher.DecryptText(Parameter(requestLine, name).c_str()).CStr();
}

std::string Hiscore(const std::string& inner) { return "<hiscore>" + inner + "</hiscore>"; }

const char kTables[] =
    "<tables><table table=\"d\" name=\"Daily\"/><table table=\"w\" name=\"Weekly\"/></tables>";
// Three entries: an account holder, the player's own (marked by the service)
// and an anonymous one.
const char kScores[] =
    "<scores>"
    "<score rank=\"1\" score=\"76300\" name=\"Ada\" data=\"3-000000012-000150000\"/>"
    "<score rank=\"2\" score=\"5300\" name=\"Ann\" data=\"5-000000003-000001200\""
    " account=\"true\"/>"
    "<score rank=\"3\" score=\"900\" name=\"Bo\" data=\"1-000000001-000000100\""
    " anonymous=\"true\"/>"
    "</scores>";
// Another table: one entry of a legend.
const char kOtherScores[] =
    "<scores><score rank=\"1\" score=\"1200\" name=\"Cy\" data=\"9-000000052-123456789\"/>"
    "</scores>";

// A server that answers the categories and the score lists from fields the
// test may change.
struct ScoreServer {
    std::string tables = Hiscore(kTables);
    std::string scores = Hiscore(kScores);
    std::string submission = Hiscore("<score/>");
    LoopbackHttpServer http{[this](const TRecordedRequest& request) {
        const std::string action = Parameter(request.requestLine, "action");
        const std::string& body =
            action == "tables" ? tables : action == "get" ? scores : submission;
        return TReplyPlan{HttpReply(200, body)};
    }};
};

class HighScoreScreenLoopbackTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        // The game's windows and scripts meet in the manager's script, as in
        // the program.
        gameHost.UseScript(script);
        // A game folder of the test's own as the current folder (the client
        // reads "hiscoreserver.txt" there).
        folder.Enter();

        UseNoSoundDevice();
        sound.reset(new SoundWorld());
        SetHttpHostCheck(&LoopbackOnly);
        SetSetting("encryptionkey", kKey);
        SetSetting("gamename", "velmora");
        SetSetting("version", "1.0");

        const std::string shippedStrings = ShippedScript("strings.xml");
        ASSERT_FALSE(shippedStrings.empty());
        strings.LoadFromBuffer(shippedStrings.data(), static_cast<int32_t>(shippedStrings.size()));
        strings.SetQuiet(true);
        // The game's window types, as its start-up registers them.
        const TGameWindowType* types = GetGameWindowTypes();
        for (size_t i = 0; i < kGameWindowTypeCount; ++i) {
            if (types[i].create) script->AddWindowType(types[i].name, types[i].create);
        }
        for (const char* name : {"ui/widgets.lua", "ui/highscores.lua", "ui/submitscore.lua"}) {
            const std::string text = ShippedScript(name);
            ASSERT_FALSE(text.empty()) << name;
            AddFile(name, text);
        }
    }

    void TearDown() override {
        GameScreenTest::TearDown();
        TGameOptions::Destroy();
        SetHttpHostCheck(nullptr);
        sound.reset();
        folder.Leave();
    }

    // The options object (and with it the client) against address, with the
    // player "Ann".
    void StartGame(const std::string& address) {
        ASSERT_TRUE(scratch::WriteAll("hiscoreserver.txt", address + "/hs.php\n"));
        TGameOptions::Create();
        TGameOptions::Instance()->CreateNewUser("Ann");
    }

    // Opens the screen as the main menu's button does (a modal dialog of
    // the layout file) from the main script, which opens it again each time
    // it is closed (a few times).
    void Open() {
        StartMain("for i = 1, 8 do DoModal('ui/highscores.lua') gClosed = i end WaitForMessage()");
        Find();
    }
    // Closes the screen with its Back button; the main script opens the next.
    void Reopen() {
        const std::string closed = Eval("gClosed");
        Press("back");
        for (int turn = 0; turn < 10 && Eval("gClosed") == closed; ++turn) {
            Tick(THighScores::kPollPeriod);
        }
        ASSERT_NE(closed, Eval("gClosed"));
        Find();
    }
    void Find() {
        window = KindCast<THighScores>(screen->FindChild("highscores", -1));
        ASSERT_NE(nullptr, window);
    }

    // One turn of the main loop after ms of application time (the sound
    // world's clock is the application clock while it lives).
    void Tick(uint32_t ms) {
        sound->clock.Advance(ms);
        Turn(ms);
    }

    // Presses a button of the layout (it must be shown): its command runs.
    void Press(const char* name) {
        TButton* button = KindCast<TButton>(window->FindChild(name, -1));
        ASSERT_NE(nullptr, button) << name;
        ASSERT_TRUE(button->HasFlags(kWindowVisible)) << name;
        button->Press();
    }

    // Turns of the main loop, each one poll period of the application clock
    // on (the screen's animation polls the client), until the screen has no
    // request pending; waits for the client between turns (bounded). False
    // when it is still waiting.
    bool Settle() {
        const DWORD start = GetTickCount();
        while (window->GetPendingRequest() != THighScores::kNoRequest) {
            if (GetTickCount() - start > kReplyWait) return false;
            Sleep(5);
            Tick(THighScores::kPollPeriod);
        }
        return true;
    }

    bool Visible(const char* name) { return ChildVisible(window, name); }
    std::string Text(const char* name) { return ChildText(window, name); }
    // A row as shown: "number | name | score", or "-" when hidden.
    std::string Row(int n) {
        const std::string i = std::to_string(n);
        if (!Visible(i.c_str())) return "-";
        return Text(i.c_str()) + " | " + Text(("name" + i).c_str()) + " | " +
               Text(("score" + i).c_str());
    }
    // The labels of every text window of the screen that holds a "<".
    std::vector<std::string> TextsWithMarkup(TWindow* root) {
        std::vector<std::string> found;
        for (TWindow* child : root->GetChildren()) {
            if (TText* text = KindCast<TText>(child)) {
                const std::string label = text->GetLabel().CStr();
                if (label.find('<') != std::string::npos) found.push_back(label);
            }
            const std::vector<std::string> deeper = TextsWithMarkup(child);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
        return found;
    }
    std::string TraceText() const { return scratch::ReadAll("log/logfile.txt", true); }

    RecordingGameHost gameHost;
    std::unique_ptr<SoundWorld> sound;
    THighScores* window = nullptr;

private:
    GameFolder folder;
};

TEST_F(HighScoreScreenLoopbackTest, TheGlobalViewShowsTheServersCategoriesAndScores) {
    ScoreServer server;
    StartGame(server.http.Base());
    Open();
    // The layout opens the local view of the web story game, where the
    // game's scores go: nothing played yet, the way to the global view
    // offered.
    EXPECT_EQ("Local High Scores", Text("type"));
    EXPECT_EQ("Web Story Game", Text("mode"));
    EXPECT_TRUE(Visible("view_global"));
    EXPECT_FALSE(Visible("view_local"));
    EXPECT_FALSE(Visible("category"));
    EXPECT_EQ("-", Row(1));

    Press("view_global");
    EXPECT_EQ("Contacting the high-score service...", Text("server_status"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
    EXPECT_EQ("", Text("server_status"));

    std::vector<TRecordedRequest> requests = server.http.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("GET /hs.php?lang=en&ver=1.0&action=tables&game=velmora HTTP/1.1",
              requests[0].requestLine);
    EXPECT_EQ("GET /hs.php?lang=en&ver=1.0&action=get&game=velmora&type=velmora2_web_story&table=d"
              "&numScores=500 HTTP/1.1",
              requests[1].requestLine);

    EXPECT_EQ("Global High Scores", Text("type"));
    EXPECT_EQ("Daily", Text("category"));
    EXPECT_TRUE(Visible("category"));
    EXPECT_TRUE(Visible("view_local"));
    EXPECT_FALSE(Visible("view_global"));
    // The player has no local score: the invitation is the medals one.
    EXPECT_EQ("Sign in to keep your medals with your scores.", Text("eligible"));
    EXPECT_FALSE(Visible("submit_score"));

    EXPECT_EQ("1. | Ada (Confectioner): $150,000 in 12 weeks | $76,300/week", Row(1));
    EXPECT_EQ("2. | Ann (Chocolatier): $1,200 in 3 weeks | $5,300/week", Row(2));
    EXPECT_EQ("3. | Bo (Sweets Peddler): $100 in 1 weeks | $900/week", Row(3));
    for (int n = 4; n <= 10; ++n) EXPECT_EQ("-", Row(n)) << n;
    EXPECT_FALSE(Visible("scrolldown"));
    // Account holders carry the marker; the anonymous entry does not.
    EXPECT_TRUE(Visible("p1_1"));
    EXPECT_TRUE(Visible("p1_2"));
    EXPECT_FALSE(Visible("p1_3"));
    // The service marked the player's own entry: the highlight lies on row 2.
    ASSERT_TRUE(Visible("highlight"));
    TWindow* highlight = window->FindChild("highlight", -1);
    TWindow* number = window->FindChild("2", -1);
    EXPECT_EQ(number->GetLeft(), highlight->GetLeft());
    EXPECT_EQ(number->GetTop(), highlight->GetTop());

    // The next category asks for its own table only.
    server.scores = Hiscore(kOtherScores);
    Run("NextCategory()");
    EXPECT_EQ("Fetching the high scores...", Text("server_status"));
    EXPECT_EQ("-", Row(1));  // nothing while the request runs
    ASSERT_TRUE(Settle());
    requests = server.http.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("get", Parameter(requests[2].requestLine, "action"));
    EXPECT_EQ("w", Parameter(requests[2].requestLine, "table"));
    EXPECT_EQ("Weekly", Text("category"));
    EXPECT_EQ("1. | Cy (Legend of Velmora): $123,456,789 in 52 weeks | $1,200/week", Row(1));
    EXPECT_EQ("-", Row(2));
    EXPECT_FALSE(Visible("highlight"));

    // Back to the local view: no request, the local rows.
    Press("view_local");
    EXPECT_EQ(3u, server.http.Requests().size());
    EXPECT_EQ("Local High Scores", Text("type"));
    EXPECT_EQ("-", Row(1));
}

TEST_F(HighScoreScreenLoopbackTest, AFailedRequestFallsBackToTheLocalViewWithItsText) {
    struct Case {
        const char* what;
        bool refused;            // nothing listens on the port
        const char* failAction;  // the request the server fails
        TReplyPlan failure;
        size_t requests;         // what reached the server
        std::string status;
    };
    const Case cases[] = {
        {"service message", false, "tables",
         {HttpReply(200, Hiscore("<message>Try again at noon</message>"))}, 1,
         std::string(kErrorPrefix) + "Try again at noon"},
        {"HTTP 500 on the scores", false, "get",
         {HttpReply(500, "Internal error", true, "Internal Server Error")}, 2,
         std::string(kErrorPrefix) + kConnectError},
        {"reply cut off", false, "tables", {HttpReply(200, Hiscore(kTables)), 30}, 1,
         std::string(kErrorPrefix) + kConnectError},
        {"connection refused", true, "", {}, 0, std::string(kErrorPrefix) + kConnectError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server([&](const TRecordedRequest& request) {
            const std::string action = Parameter(request.requestLine, "action");
            if (action == c.failAction) return c.failure;
            return TReplyPlan{HttpReply(200, Hiscore(action == "tables" ? kTables : kScores))};
        });
        StartGame(c.refused ? "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort())
                            : server.Base());
        if (window) {
            Reopen();
        } else {
            Open();
        }
        Run("ViewGlobal(1)");
        ASSERT_TRUE(Settle());
        EXPECT_EQ(c.requests, server.Requests().size());
        EXPECT_EQ(c.status, Text("server_status"));
        EXPECT_TRUE(window->IsLocalView());
        EXPECT_EQ(0, window->GetCurrentCategory());
        EXPECT_EQ("Local High Scores", Text("type"));
        EXPECT_TRUE(Visible("view_global"));
        EXPECT_FALSE(Visible("view_local"));
        EXPECT_FALSE(Visible("category"));
        EXPECT_EQ("-", Row(1));
        TGameOptions::Destroy();
    }
}

TEST_F(HighScoreScreenLoopbackTest, MarkupFromTheServerNeverReachesATextWindow) {
    ScoreServer server;
    server.tables = Hiscore(
        "<tables><table table=\"d\" name=\"&lt;a id='view_local'&gt;Daily&lt;/a&gt;\"/></tables>");
    server.scores = Hiscore(
        "<scores><score rank=\"1\" score=\"10\" name=\"&lt;a id='submit_score'&gt;Eve&lt;/a&gt;\""
        " data=\"&lt;-000000001-000000002\"/>"
        "<score rank=\"2\" score=\"9\" name=\"%gametitle%\" data=\"1-000000001-000000002\"/>"
        "</scores>");
    StartGame(server.http.Base());
    Open();
    Run("ViewGlobal(0)");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(2u, server.http.Requests().size());
    EXPECT_EQ("(a id='view_local'>Daily(/a>", Text("category"));
    const std::string row = Row(1);
    EXPECT_EQ(0u, row.find("1. | (a id='submit_score'>Eve(/a> (")) << row;
    // A name shaped like a label reference shows itself.
    EXPECT_EQ("2. |  %gametitle% (Sweets Peddler): $2 in 1 weeks | $9/week", Row(2));
    EXPECT_EQ(std::vector<std::string>(), TextsWithMarkup(window));

    // A service message carrying a link: only the screen's own colour tag.
    // (The reader gives element text as its words joined by single spaces.)
    server.scores = Hiscore("<message>See &lt;a id='back'&gt;here&lt;/a&gt;</message>");
    Run("ViewGlobal(-1)");
    ASSERT_TRUE(Settle());
    const std::string status = std::string(kErrorPrefix) + "See (a id = 'back'>here(/a>";
    EXPECT_EQ(status, Text("server_status"));
    EXPECT_EQ(std::vector<std::string>{status}, TextsWithMarkup(window));
}

TEST_F(HighScoreScreenLoopbackTest, TheLatestScoreIsSubmittedFromTheScreen) {
    ScoreServer server;
    server.submission = Hiscore("<score rank=\"2\"/>");
    StartGame(server.http.Base());
    // A finished web story game with medals 0 and 2.
    TGameOptions::Instance()->LogScore(5300, "3-000000012-000150000", 5);
    Open();
    // Scores are logged in the web story mode, and the screen opens on it;
    // the other modes' tables are empty.
    EXPECT_EQ("Web Story Game", Text("mode"));
    EXPECT_EQ("1. | Ann (Confectioner): $150,000 in 12 weeks | $5,300/week", Row(1));
    Press("next_mode");
    EXPECT_EQ("Story Game", Text("mode"));
    EXPECT_EQ("-", Row(1));
    Press("next_mode");
    EXPECT_EQ("Free Play", Text("mode"));
    EXPECT_EQ("-", Row(1));
    Press("next_mode");
    EXPECT_EQ("Web Story Game", Text("mode"));
    EXPECT_EQ("1. | Ann (Confectioner): $150,000 in 12 weeks | $5,300/week", Row(1));
    EXPECT_EQ("This game can enter the global high-score table.", Text("eligible"));
    EXPECT_TRUE(Visible("submit_score"));
    EXPECT_FALSE(Visible("p1_1"));  // local entries are anonymous

    Run("GetSubmitInfo()");
    EXPECT_EQ("Ann", Eval("gName"));
    EXPECT_EQ("", Eval("gUsername"));
    EXPECT_EQ("", Eval("gPassword"));
    EXPECT_EQ("false", Eval("gRemember"));
    EXPECT_EQ("5300", Eval("gScore"));

    const std::string password = "s3cret-pw&x";
    Run("SubmitScore(gName, 'ann99', '" + password + "', true)");
    EXPECT_EQ("Sending your score...", Text("server_status"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ("Congratulations! Your score made the table.", Text("server_status"));

    const std::vector<TRecordedRequest> requests = server.http.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string line = requests[0].requestLine;
    EXPECT_EQ(0u, line.find("GET /hs.php?lang=en&ver=1.0&game=velmora&action=submit&score="))
        << line;
    EXPECT_EQ(std::string::npos, line.find("s3cret")) << line;
    const std::string record = Deciphered(line, "score");
    EXPECT_EQ(0u, record.find("<?xml version=\"1.0\"?>\n<score")) << record;
    for (const char* attribute :
         {"name=\"ann99\"", "password=\"s3cret-pw&amp;x\"", "type=\"velmora2_web_story\"",
          "game=\"velmora\"", "score=\"5300\"", "data=\"3-000000012-000150000\"", "ver=\"1.0\"",
          "<medal name='velmora2_web_novice' per='game'/><medal name='velmora2_web_entrep' "
          "per='game'/></score>"}) {
        EXPECT_NE(std::string::npos, record.find(attribute)) << attribute << " in " << record;
    }
    const size_t guid = record.find("guid=\"");
    ASSERT_NE(std::string::npos, guid) << record;
    const std::string id = record.substr(guid + 6, 33);
    EXPECT_EQ('"', id[32]) << id;
    for (int i = 0; i < 32; ++i) {
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i]))) << id;
    }

    // Submitted: nothing more to send, and the account is remembered.
    EXPECT_FALSE(Visible("submit_score"));
    Run("GetSubmitInfo()");
    EXPECT_EQ("ann99", Eval("gUsername"));
    EXPECT_EQ("true", Eval("gRemember"));
    EXPECT_EQ("0", Eval("gScore"));
    Run("SubmitScore(gName, gUsername, gPassword, gRemember)");
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
    EXPECT_EQ(1u, server.http.Requests().size());
}

// The Submit button opens the submission dialog filled from the player's
// profile; what the dialog holds when OK is pressed is sent, and neither
// the password nor the dialog's answer stays in the script's globals.
TEST_F(HighScoreScreenLoopbackTest, TheSubmitButtonSendsWhatItsDialogHolds) {
    ScoreServer server;
    server.submission = Hiscore("<score rank=\"1\"/>");
    StartGame(server.http.Base());
    TGameOptions::Instance()->LogScore(5300, "3-000000012-000150000", 0);
    Open();
    Press("submit_score");
    Tick(THighScores::kPollPeriod);

    TTextEdit* name = KindCast<TTextEdit>(screen->FindChild("submit_name", -1));
    TTextEdit* account = KindCast<TTextEdit>(screen->FindChild("submit_username", -1));
    TTextEdit* password = KindCast<TTextEdit>(screen->FindChild("submit_password", -1));
    TButton* remember = KindCast<TButton>(screen->FindChild("remember", -1));
    TButton* ok = KindCast<TButton>(screen->FindChild("ok", -1));
    ASSERT_TRUE(name && account && password && remember && ok) << "the submission dialog";
    EXPECT_EQ("Ann", std::string(name->GetLabel().CStr()));
    EXPECT_EQ("", std::string(account->GetLabel().CStr()));
    EXPECT_FALSE(remember->GetToggleState());
    account->SetLabel("ann99");
    password->SetLabel("pw-dialog-5");
    remember->SetToggleState(true);
    ok->Press();
    for (int turn = 0; turn < 10 && window->GetPendingRequest() == THighScores::kNoRequest; ++turn) {
        Tick(THighScores::kPollPeriod);
    }
    EXPECT_EQ(THighScores::kSubmitScoreRequest, window->GetPendingRequest());
    EXPECT_EQ("nil", Eval("gPassword"));
    EXPECT_EQ("nil", Eval("gSubmitChoice"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ("Congratulations! Your score made the table.", Text("server_status"));

    const std::vector<TRecordedRequest> requests = server.http.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string record = Deciphered(requests[0].requestLine, "score");
    EXPECT_NE(std::string::npos, record.find("name=\"ann99\"")) << record;
    EXPECT_NE(std::string::npos, record.find("password=\"pw-dialog-5\"")) << record;
    Run("GetSubmitInfo()");
    EXPECT_EQ("ann99", Eval("gUsername"));
    EXPECT_EQ("true", Eval("gRemember"));
}

TEST_F(HighScoreScreenLoopbackTest, TheAccountCarriesFromALoginToTheTableAndTheMedals) {
    ScoreServer server;
    StartGame(server.http.Base());
    TGameOptions::Instance()->LogScore(5300, "3-000000012-000150000", 0);
    Open();

    // A refused login: the error shown, the remembered account gone, the
    // score still waiting to be sent.
    server.submission = Hiscore("<message>hiscore.error.invalidUsernameOrPassword</message>");
    Run("SubmitScore(gName, 'ann99', 'pw-wrong-13', true)");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(std::string(kErrorPrefix) + "hiscore.error.invalidUsernameOrPassword",
              Text("server_status"));
    Run("GetSubmitInfo()");
    EXPECT_EQ("", Eval("gUsername"));
    EXPECT_EQ("false", Eval("gRemember"));
    EXPECT_EQ("5300", Eval("gScore"));
    EXPECT_TRUE(Visible("submit_score"));

    // Accepted but not placed.
    server.submission = Hiscore("");
    Run("SubmitScore(gName, 'ann99', 'pw-right-77', true)");
    ASSERT_TRUE(Settle());
    EXPECT_EQ("Your score did not make the table this time.", Text("server_status"));
    EXPECT_FALSE(Visible("submit_score"));
    std::vector<TRecordedRequest> requests = server.http.Requests();
    ASSERT_EQ(2u, requests.size());
    const std::string record = Deciphered(requests[1].requestLine, "score");
    const size_t guid = record.find("guid=\"");
    ASSERT_NE(std::string::npos, guid) << record;
    const std::string id = record.substr(guid + 6, 32);

    // The service lists the entry under the account's name with the same id
    // and does not mark it: the screen still finds and highlights it, and
    // the score list was asked for with the account's name.
    server.scores = Hiscore(
        "<scores><score rank=\"1\" score=\"9000\" name=\"Ada\""
        " guid=\"0123456789abcdef0123456789abcdef\""
        " data=\"2-000000020-000009000\"/><score rank=\"2\" score=\"5300\" name=\"ann99\" guid=\"" +
        id + "\" data=\"3-000000012-000150000\"/></scores>");
    Run("ViewGlobal(0)");
    ASSERT_TRUE(Settle());
    requests = server.http.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("velmora2_web_story", Parameter(requests[3].requestLine, "type"));
    EXPECT_EQ("ann99", Parameter(requests[3].requestLine, "username"));
    EXPECT_EQ("2. | ann99 (Confectioner): $150,000 in 12 weeks | $5,300/week", Row(2));
    ASSERT_TRUE(Visible("highlight"));
    EXPECT_EQ(window->FindChild("2", -1)->GetTop(), window->FindChild("highlight", -1)->GetTop());

    // Medals with the remembered account.
    server.submission = Hiscore("<medals/>");
    Run("GetSubmitInfo() SubmitMedals(5, gName, gUsername, gPassword, gRemember)");
    EXPECT_EQ("Sending your medals...", Text("server_status"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ("Your medals have been sent.", Text("server_status"));
    requests = server.http.Requests();
    ASSERT_EQ(5u, requests.size());
    EXPECT_EQ("medals", Parameter(requests[4].requestLine, "action"));
    const std::string medals = Deciphered(requests[4].requestLine, "medals");
    for (const char* part : {"<medals", "name=\"ann99\"", "password=\"pw-right-77\"",
                             "game=\"velmora\"",
                             "<medal name='velmora2_web_novice' per='game'/><medal "
                             "name='velmora2_web_entrep' per='game'/></medals>"}) {
        EXPECT_NE(std::string::npos, medals.find(part)) << part << " in " << medals;
    }

    // The game's client keeps its tables and accounts in memory only, and
    // no password reaches the trace log.
    EXPECT_FALSE(std::filesystem::exists("user/hiscore.dat"));
    const std::string trace = TraceText();
    EXPECT_NE(std::string::npos,
              trace.find("HiScore User Message: hiscore.error.invalidUsernameOrPassword"))
        << trace;
    EXPECT_EQ(std::string::npos, trace.find("pw-")) << trace;
}

TEST_F(HighScoreScreenLoopbackTest, AnAnonymousInstallationSubmitsUnderThePlayersName) {
    SetSetting("hiscoreanon", "1");
    ScoreServer server;
    StartGame(server.http.Base());
    TGameOptions::Instance()->LogScore(5300, "3-000000012-000150000", 0);
    Open();
    EXPECT_TRUE(Visible("submit_score"));
    EXPECT_FALSE(Visible("submit_medals"));

    // The account typed in plays no part: sent under the player's name,
    // without a password, and nothing is remembered.
    Run("GetSubmitInfo() SubmitScore(gName, 'ann99', 'pw-anon-5', true)");
    ASSERT_TRUE(Settle());
    EXPECT_EQ("Congratulations! Your score made the table.", Text("server_status"));
    std::vector<TRecordedRequest> requests = server.http.Requests();
    ASSERT_EQ(1u, requests.size());
    const std::string record = Deciphered(requests[0].requestLine, "score");
    EXPECT_NE(std::string::npos, record.find("name=\"Ann\"")) << record;
    EXPECT_EQ(std::string::npos, record.find("password")) << record;
    EXPECT_EQ(std::string::npos, record.find("ann99")) << record;
    Run("GetSubmitInfo()");
    EXPECT_EQ("false", Eval("gRemember"));
    EXPECT_EQ("", Eval("gUsername"));
    // Nothing left to send, and no medal invitation without accounts.
    EXPECT_FALSE(Visible("submit_score"));
    EXPECT_FALSE(Visible("eligible"));

    // The global view: no account markers on an anonymous screen, and the
    // score list asked for without a username.
    Run("ViewGlobal(0)");
    ASSERT_TRUE(Settle());
    requests = server.http.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("<absent>", Parameter(requests[2].requestLine, "username"));
    EXPECT_EQ(0u, Row(1).find("1. | Ada ")) << Row(1);
    for (const char* marker : {"p1_1", "p1_2", "p1_3"}) EXPECT_FALSE(Visible(marker)) << marker;
}

TEST_F(HighScoreScreenLoopbackTest, ClosingWhileARequestRunsLeavesTheNextScreenWorking) {
    // The first screen's categories reply is held until that screen has
    // closed: a reply that came while it still polled would let it go on to
    // ask for scores before its Back button took effect.
    std::atomic<bool> firstClosed{false};
    const std::string tables = Hiscore(kTables);
    const std::string scores = Hiscore(kScores);
    LoopbackHttpServer http([&](const TRecordedRequest& request) {
        const std::string action = Parameter(request.requestLine, "action");
        if (action == "tables") {
            const DWORD start = GetTickCount();
            while (!firstClosed && GetTickCount() - start < kReplyWait) Sleep(5);
            return TReplyPlan{HttpReply(200, tables)};
        }
        return TReplyPlan{HttpReply(200, action == "get" ? scores : Hiscore("<score/>"))};
    });
    StartGame(http.Base());
    Open();
    Press("view_global");
    Reopen();
    firstClosed = true;
    EXPECT_EQ("1", Eval("gClosed"));
    // The request the closed screen started ends on its own; the new screen
    // starts afresh.
    const DWORD start = GetTickCount();
    while (http.Requests().empty() && GetTickCount() - start < kReplyWait) Sleep(5);
    ASSERT_EQ(1u, http.Requests().size());
    EXPECT_EQ(THighScores::kNoRequest, window->GetPendingRequest());
    EXPECT_TRUE(window->IsLocalView());
    EXPECT_EQ("Local High Scores", Text("type"));

    Press("view_global");
    ASSERT_TRUE(Settle());
    EXPECT_EQ("", Text("server_status"));
    EXPECT_EQ("Daily", Text("category"));
    EXPECT_EQ(0u, Row(1).find("1. | Ada ")) << Row(1);
    EXPECT_EQ(3u, http.Requests().size());
}

TEST_F(HighScoreScreenLoopbackTest, ANewerRequestReplacesOneStillRunning) {
    // The daily table trickles in slowly; the weekly one comes at once.
    const std::string daily = Hiscore(kScores);
    const std::string weekly = Hiscore(kOtherScores);
    LoopbackHttpServer server([&](const TRecordedRequest& request) {
        const std::string action = Parameter(request.requestLine, "action");
        if (action == "tables") return TReplyPlan{HttpReply(200, Hiscore(kTables))};
        const bool slow = Parameter(request.requestLine, "table") == "d";
        TReplyPlan plan{HttpReply(200, slow ? daily : weekly)};
        if (slow) {
            plan.trickleDelayMs = 5;
            plan.trickleFrom = 10;
        }
        return plan;
    });
    StartGame(server.Base());
    Open();
    Press("view_global");
    // Poll until the categories are in and the daily table is on its way.
    const DWORD start = GetTickCount();
    while (window->GetPendingRequest() == THighScores::kCategoryRequest &&
           GetTickCount() - start < kReplyWait) {
        Sleep(5);
        Tick(THighScores::kPollPeriod);
    }
    ASSERT_EQ(THighScores::kScoreRequest, window->GetPendingRequest());
    Run("NextCategory()");
    ASSERT_TRUE(Settle());
    EXPECT_EQ("", Text("server_status"));
    EXPECT_EQ("Weekly", Text("category"));
    EXPECT_EQ("1. | Cy (Legend of Velmora): $123,456,789 in 52 weeks | $1,200/week", Row(1));
    EXPECT_EQ("-", Row(2));
    // Later polls keep the weekly table, also once the replaced daily reply
    // has trickled in (about 2 s at 5 ms a byte).
    for (int turn = 0; turn < 60; ++turn) {
        Sleep(50);
        Tick(THighScores::kPollPeriod);
    }
    Run("ScrollUp()");
    EXPECT_EQ(0u, Row(1).find("1. | Cy ")) << Row(1);
    // Both tables were asked for (on a busy machine the replaced daily
    // request's worker may reach the server after the weekly one).
    std::vector<std::string> tables;
    for (const TRecordedRequest& request : server.Requests()) {
        if (Parameter(request.requestLine, "action") == "get") tables.push_back(Parameter(request.requestLine, "table"));
    }
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ((std::vector<std::string>{"d", "w"}), tables);
}

TEST_F(HighScoreScreenLoopbackTest, TheOwnRowIsHighlightedWhereItShowsWhateverItsRank) {
    ScoreServer server;
    // A tie: the player's entry is the second of two at rank 2.
    server.scores = Hiscore(
        "<scores><score rank=\"1\" score=\"9000\" name=\"Ada\" data=\"1-000000001-000000001\"/>"
        "<score rank=\"2\" score=\"5300\" name=\"Bo\" data=\"1-000000001-000000001\"/>"
        "<score rank=\"2\" score=\"5300\" name=\"Ann\" data=\"1-000000001-000000001\""
        " account=\"true\"/></scores>");
    StartGame(server.http.Base());
    Open();
    Press("view_global");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(0u, Row(3).find("3. | Ann ")) << Row(3);
    ASSERT_TRUE(Visible("highlight"));
    EXPECT_EQ(window->FindChild("3", -1)->GetTop(), window->FindChild("highlight", -1)->GetTop());

    // A table that lists overall ranks: the player's entry shows in row 2.
    server.scores = Hiscore(
        "<scores><score rank=\"57\" score=\"9000\" name=\"Ada\" data=\"1-000000001-000000001\"/>"
        "<score rank=\"210\" score=\"5300\" name=\"Ann\" data=\"1-000000001-000000001\""
        " account=\"true\"/></scores>");
    Run("NextCategory()");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(0u, Row(2).find("2. | Ann ")) << Row(2);
    ASSERT_TRUE(Visible("highlight"));
    EXPECT_EQ(window->FindChild("2", -1)->GetTop(), window->FindChild("highlight", -1)->GetTop());
}

}  // namespace
