// The high-score client against the test's own HTTP server on 127.0.0.1
// (named in "hiscoreserver.txt"), and against the project's stub server
// library.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/framework/core/files/FileLayerFixture.h"
#include "tests/web/win32/LoopbackHttpServer.h"
#include "web/HiscoreServerAbi.h"
#include "web/HttpRequest.h"
#include "web/TQvHiscores.h"
#include "web/TQvHiscoresPrivate.h"

namespace {
// Runs the high-score client through whole requests and checks its answers, its local records and
// its log. In the HTTP tests a loopback server returns canned XML and the client is polled through
// Update until it stops being busy. In the library tests a stub DLL is copied into a folder of the
// test, the client loads it when constructed, and the calls it receives are read back from a text
// file. Settings, server address and library folder must therefore be in place before Make is
// called. This limit, in milliseconds, bounds the polling.
const DWORD kReplyWait = 20000;
const char kKey[] = "velmora-test-key";

// Compares the host as text, so even "localhost" is refused; just the literal address passes.
bool LoopbackOnly(const char* host) { return std::strcmp(host, "127.0.0.1") == 0; }

class HiscoresServiceTest : public FileLayerTest {
protected:
    // The base set-up comes first because the folders and settings used below belong to its layer.
    // Key, game name and version are set here because later expectations contain them, such as
    // "velmora" and "1.2" in the stub's call log.
    void SetUp() override {
        FileLayerTest::SetUp();
        UseFolders();
        SetHttpHostCheck(&LoopbackOnly);
        SetSetting("encryptionkey", kKey);
        SetSetting("gamename", "velmora");
        SetSetting("version", "1.2");
        // No library unless a test puts one there.
        CreateDirectoryA("nolib", nullptr);
        SetHiscoreLibraryFolder(FullPath("nolib").c_str());
    }
    // The library folder is a setting outside the fixture object, so it is cleared here to keep it
    // from reaching the next test.
    void TearDown() override {
        SetHiscoreLibraryFolder(nullptr);
        FileLayerTest::TearDown();
    }

    // Resolves the name against the current directory, giving an absolute path that can be handed
    // to the library loader or to the stub.
    static std::string FullPath(const std::string& name) {
        char full[MAX_PATH];
        GetFullPathNameA(name.c_str(), sizeof(full), full, nullptr);
        return full;
    }

    // Builds a client with a player and the game type "story", the name under which the tests
    // later look up the local table. The client looks for its library during construction, so a
    // test chooses the stub and the settings first.
    std::unique_ptr<TQvHiscores> Make(bool persistent = false) {
        std::unique_ptr<TQvHiscores> client(new TQvHiscores(persistent));
        client->SetPlayerInfo(kHiscorePlayerName, "Ada");
        client->SetPlayerInfo(kHiscoreGameType, "story");
        return client;
    }

    // Polls Update until it answers something other than 1.
    int32_t Poll(TQvHiscores& client, char* buffer, int32_t size, bool* placed) {
        // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps. When
        // the limit passes, kHiscoreBusy is returned, so the caller's comparison fails instead of
        // the test hanging.
        DWORD start = GetTickCount();
        int32_t answer;
        while ((answer = client.Update(buffer, size, placed)) == kHiscoreBusy &&
               GetTickCount() - start < kReplyWait) {
            Sleep(5);
        }
        return answer;
    }
};

// One row of the reply table: request starts the exchange, reply is what the server sends back,
// and the remaining fields are the expected outcome. The sentinels "" and -1 skip a comparison, so
// a row states just what matters to it.
struct ReplyCase {
    const char* name;
    std::function<void(TQvHiscores&)> request;
    std::string reply;
    int32_t answer;
    std::string text;   // "" when the buffer is not checked
    int placed;         // -1 unchecked
    std::function<void(TQvHiscores&)> check;
    std::string log;    // expected in the log, "" unchecked
};

TEST_F(HiscoresServiceTest, RepliesOfTheServiceOverHttp) {
    std::string reply;
    // The handler holds reply by reference and reads it on the server's thread when a request
    // arrives. The loop below therefore assigns the text before it starts each request and polls
    // that request to its end before moving to the next row.
    LoopbackHttpServer server([&](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, reply)}; });
    Put("hiscoreserver.txt", server.Base() + "/hs.php\n");

    auto categories = [](TQvHiscores& c) { c.RequestCategoryInformation(); };
    auto scores = [](TQvHiscores& c) { c.RequestScores(0); };
    // A submission needs a local record to send, hence the score added first. ASSERT_TRUE leaves
    // just this lambda on failure, so the row's later checks still run.
    auto submit = [](TQvHiscores& c) {
        c.AddLocalScore(500, true, "d", "");
        ASSERT_TRUE(c.SubmitScore("ada99", "pw", true));
    };
    auto medals = [](TQvHiscores& c) {
        c.AddLocalScore(500, true, "d", "");
        ASSERT_TRUE(c.SubmitMedals("<medal name='a' per='game'/>", "ada99", "pw", true));
    };
    // Builds a check for the record's submitted flag. The value is captured by copy because the
    // returned function runs long after this parameter is gone.
    auto marked = [](bool expected) {
        return [expected](TQvHiscores& c) {
            EXPECT_EQ(expected, c.FindLocalTable("story")->records[0].submitted);
        };
    };
    auto nothing = [](TQvHiscores&) {};
    // The last two rows cross the kinds of reply: a score submission answered with medals, and a
    // medal submission answered without them. Both finish normally, yet the record must stay
    // unmarked, so finishing alone does not prove that a score was accepted.
    const ReplyCase cases[] = {
        {"tables", categories,
         "<hiscore><tables><table table=\"d\" name=\"Daily\"/><table table=\"w\" name=\"Weekly\"/></tables></hiscore>",
         kHiscoreFinished, "", -1, [](TQvHiscores& c) { EXPECT_EQ(2, c.GetCategoryCount()); }, ""},
        {"scores among other children", scores,
         "<?xml version=\"1.0\"?>\n<hiscore><scores><x/><score rank=\"1\" score=\"9\" name=\"a\"/>"
         "<y>t</y><score rank=\"2\" score=\"8\" name=\"b\"/></scores></hiscore>",
         kHiscoreFinished, "", -1, [](TQvHiscores& c) { EXPECT_EQ(2, c.GetScoreCount(false)); }, ""},
        {"service message", categories, "<hiscore><message>Try again at noon</message></hiscore>",
         kHiscoreFailed, "Try again at noon", -1, nothing, "HiScore User Message: Try again at noon"},
        {"protocol error", categories, "<hiscore><protocolError>bad</protocolError></hiscore>",
         kHiscoreFailed, kHiscoreConnectError, -1, nothing, "HiScore Protocol Error: bad"},
        {"not XML", scores, "Fatal error in line 3", kHiscoreFailed, kHiscoreNoCategories, -1,
         nothing, "HiScore XML parsing error!"},
        {"HTML page", categories, "<html><body><h1>Service Unavailable</h1></body></html>",
         kHiscoreFailed, kHiscoreConnectError, -1, nothing, "HiScore XML parsing error!"},
        {"missing type", scores, "<hiscore><protocolError>Missing required parameter: type</protocolError></hiscore>",
         kHiscoreFailed, kHiscoreBadGameMode, -1, nothing, ""},
        {"bad login", submit,
         "<hiscore><message>hiscore.error.invalidUsernameOrPassword</message></hiscore>",
         kHiscoreFailed, "hiscore.error.invalidUsernameOrPassword", -1,
         [](TQvHiscores& c) {
             // A refused login must not leave the account remembered, and the score must stay
             // unsent.
             EXPECT_FALSE(c.GetAccount(nullptr, nullptr));
             EXPECT_FALSE(c.FindLocalTable("story")->records[0].submitted);
         }, ""},
        {"placed submission", submit, "<hiscore><score rank=\"4\"/></hiscore>", kHiscoreFinished, "",
         1, marked(true), ""},
        {"unplaced submission", submit, "<hiscore/>", kHiscoreFinished, "", 0,
         [](TQvHiscores& c) {
             // An empty hiscore element still accepts the score: the record is marked and the
             // account kept, although no rank was given and placed is false.
             EXPECT_TRUE(c.FindLocalTable("story")->records[0].submitted);
             EXPECT_TRUE(c.GetAccount(nullptr, nullptr));
         }, ""},
        {"score reply with medals", submit, "<hiscore><medals/><score/></hiscore>", kHiscoreFinished,
         "", 0, marked(false), ""},
        {"medal reply without medals", medals, "<hiscore><score/></hiscore>", kHiscoreFinished, "", 0,
         marked(false), ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        // Clients load this file, so it goes before Make; otherwise records[0] could be a record
        // left by an earlier row. Removing a file that does not exist is no error.
        std::filesystem::remove("user/hiscore.dat");
        auto client = Make();
        c.request(*client);
        char buffer[128] = "untouched";
        // Starts as true so that the rows expecting 0 prove that Update wrote false.
        bool placed = true;
        EXPECT_EQ(c.answer, Poll(*client, buffer, sizeof(buffer), &placed));
        if (!c.text.empty()) {
            EXPECT_EQ(c.text, buffer);
        }
        // Turns the three-way field into a comparison: 1 expects true, 0 expects false, -1 is
        // skipped.
        if (c.placed >= 0) {
            EXPECT_EQ(c.placed == 1, placed);
        }
        c.check(*client);
        if (!c.log.empty()) {
            EXPECT_NE(std::string::npos, LogText().find(c.log));
        }
        // A finished request answers the same again.
        char again[128] = "";
        // The placed pointer is null here, which Update has to accept.
        EXPECT_EQ(c.answer, client->Update(again, sizeof(again), nullptr));
    }
    ASSERT_FALSE(server.Requests().empty());
    // The first request belongs to the "tables" row. Its ver=1.0 is not the "version" setting,
    // which the fixture sets to 1.2.
    EXPECT_EQ("GET /hs.php?lang=en&ver=1.0&action=tables&game=velmora HTTP/1.1",
              server.Requests()[0].requestLine);
}

TEST_F(HiscoresServiceTest, PersistentSubmissionMarksAndSavesTheRecord) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "<hiscore/>")}; });
    Put("hiscoreserver.txt", server.Base() + "/hs.php\n");
    {
        // The inner block destroys this client before the next one is made, so the second client
        // can know the record just from what was saved.
        auto client = Make(true);
        client->AddLocalScore(700, true, "", "");
        ASSERT_TRUE(client->SubmitScore("ada99", "pw", true));
        char buffer[64];
        ASSERT_EQ(kHiscoreFinished, Poll(*client, buffer, sizeof(buffer), nullptr));
    }
    // Reading the saved records does not need a persistent client.
    auto reread = Make(false);
    ASSERT_EQ(1, reread->GetScoreCount(true));
    EXPECT_TRUE(reread->FindLocalTable("story")->records[0].submitted);
    EXPECT_FALSE(reread->GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
}

// --- the stub server library ------------------------------------------------

class HiscoreLibraryTest : public HiscoresServiceTest {
protected:
    // The variable is set before a test makes a client, because the stub's first recorded call
    // already happens during the client's construction.
    void SetUp() override {
        HiscoresServiceTest::SetUp();
        mLog = FullPath("stub-calls.txt");
        SetEnvironmentVariableA("VELM_HISCORE_STUB_LOG", mLog.c_str());
    }
    // The environment belongs to the whole process, so the variable is removed before the base
    // fixture cleans up.
    void TearDown() override {
        SetEnvironmentVariableA("VELM_HISCORE_STUB_LOG", nullptr);
        HiscoresServiceTest::TearDown();
    }

    // Copies a built stub into a folder of this test and loads from there.
    void UseStub(const char* variant) {
        // Each variant gets its own folder but keeps the same file name, so Stub() can find
        // whichever one is loaded.
        std::string folder = FullPath(std::string("lib-") + variant);
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string from = std::string(VELM_HISCORE_STUB_DIR) + "/" + variant + "/qvservlet_stub.dll";
        // FALSE lets the copy replace an existing file. A failure ends this helper alone, not the
        // calling test.
        ASSERT_TRUE(CopyFileA(from.c_str(), (folder + "\\qvservlet_stub.dll").c_str(), FALSE)) << from;
        SetHiscoreLibraryFolder(folder.c_str());
    }

    std::string Calls() { return Get(mLog); }

    // Asks for the module by name without adding a reference, so it does not keep the library
    // loaded. Null means it is not loaded, which the tests use to check unloading.
    static HMODULE Stub() { return GetModuleHandleA("qvservlet_stub.dll"); }

    // Looks up a test-only export in the loaded stub, so it can be called only once a client has
    // loaded the library.
    static void SetReply(const char* text) {
        typedef void(VELM_HISCORE_CALL * TSet)(const char*);
        reinterpret_cast<TSet>(GetProcAddress(Stub(), "StubTest_SetReply"))(text);
    }
    // Queues the status codes for the Update calls that follow, one code per call; like SetReply
    // it needs the stub to be loaded.
    static void SetStatuses(std::vector<int32_t> statuses) {
        typedef void(VELM_HISCORE_CALL * TSet)(const int32_t*, int32_t);
        reinterpret_cast<TSet>(GetProcAddress(Stub(), "StubTest_SetStatuses"))(
            statuses.data(), static_cast<int32_t>(statuses.size()));
    }

    std::string mLog;
};

TEST_F(HiscoreLibraryTest, AbsentLibraryMeansHttp) {
    auto client = Make();
    EXPECT_EQ(nullptr, client->GetPrivate().library.module);
    client->RequestCategoryInformation();
    // The request call has already built the HTTP address, so no polling is needed to see which
    // route was taken.
    EXPECT_NE(std::string::npos, std::string(client->GetPrivate().http->GetUrl().CStr()).find("action=tables"));
}

// The empty call log shows that the exports are checked before any of them is called: not even
// CreateLocalServer ran.
TEST_F(HiscoreLibraryTest, LibraryMissingARequiredExportIsUnloadedAtOnce) {
    UseStub("no_medals");
    auto client = Make();
    EXPECT_EQ(nullptr, client->GetPrivate().library.module);
    EXPECT_EQ(nullptr, Stub());
    EXPECT_EQ("", Calls());
}

TEST_F(HiscoreLibraryTest, SetUpByDefinitionFileOrByGameInfo) {
    UseStub("full");
    { auto client = Make(); }
    // The client lives just for the block above, so its closing FreeLocalServer call is already in
    // the log. With no game handle set, the definition file is loaded.
    EXPECT_EQ("CreateLocalServer\nLoadServerDefFile\nFreeLocalServer\n", Calls());
    EXPECT_EQ(nullptr, Stub());  // unloaded with the client

    // Clears the log so that the next comparison covers one client. The library folder set by
    // UseStub stays in force.
    std::filesystem::remove(mLog);
    SetSetting("qvgamehandle", "vh");
    SetSetting("qvgamemodename1", "easy");
    SetSetting("qvgamemodename2", "hard");
    // Mode names are read upwards from 1 until one is missing. With 1, 2 and 4 set, reading stops
    // at 3, giving "easy|hard" and a count of 2.
    SetSetting("qvgamemodename4", "never read");
    { auto client = Make(); }
    EXPECT_EQ("CreateLocalServer\nSetServerInfo(vh,velmora-test-key,easy|hard,2)\nFreeLocalServer\n", Calls());

    std::filesystem::remove(mLog);
    // An empty first name stops the reading at once, although "hard" is still set. The handle is
    // still set too, so neither SetServerInfo nor the definition file is used.
    SetSetting("qvgamemodename1", "");
    { auto client = Make(); }
    EXPECT_EQ("CreateLocalServer\nFreeLocalServer\n", Calls());

    // The set-up exports are optional.
    std::filesystem::remove(mLog);
    UseStub("no_setup");
    // Without a handle the client would turn to the definition file, but this variant lacks that
    // export. The server object must exist all the same.
    SetSetting("qvgamehandle", "");
    {
        auto client = Make();
        EXPECT_NE(nullptr, client->GetPrivate().library.server);
    }
    EXPECT_EQ("CreateLocalServer\nFreeLocalServer\n", Calls());
}

TEST_F(HiscoreLibraryTest, RequestsGoToTheLibraryWithPlainValues) {
    UseStub("full");
    auto client = Make();
    client->RequestCategoryInformation();
    // Each Update consumes one status: 0 and 0 answer busy, 1 answers finished and lets the reply
    // be parsed.
    SetStatuses({0, 0, 1});
    SetReply("<hiscore><tables><table table=\"t\" name=\"All\"/></tables></hiscore>");
    char buffer[96];
    EXPECT_EQ(kHiscoreBusy, client->Update(buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(kHiscoreBusy, client->Update(buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(kHiscoreFinished, client->Update(buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(1, client->GetCategoryCount());

    // The reply above defined one category, so index 5 is out of range and goes out as a null
    // category, while index 0 becomes "t".
    client->RequestScores(5);
    client->RequestScores(0);
    client->AddLocalScore(321, true, "gd", "");
    // The record's id is part of the logged SubmitScore call, so it is read back here to build the
    // expected text.
    const std::string id = client->FindLocalTable("story")->records[0].id.CStr();
    ASSERT_TRUE(client->SubmitScore("ada99", "pw", false));
    ASSERT_TRUE(client->SubmitMedals("<medal/>", "ada99", "pw", false));
    EXPECT_EQ("CreateLocalServer\nLoadServerDefFile\nRequestCategoryInformation(velmora)\n"
              "RequestScores(velmora,story,(null),(null))\n"
              "RequestScores(velmora,story,t,(null))\n"
              "SubmitScore(velmora,story,ada99,pw," + id + ",1.2,gd,321,velmora-test-key)\n"
              "SubmitMedals(velmora,story,ada99,pw,<medal/>,velmora-test-key)\n",
              Calls());
    EXPECT_STREQ("", client->GetPrivate().http->GetUrl().CStr());  // nothing over HTTP
}

TEST_F(HiscoreLibraryTest, FailureStatusAndEmptyContents) {
    UseStub("full");
    auto client = Make();
    char buffer[96];
    client->RequestCategoryInformation();
    // A status that is neither 0 (busy) nor 1 (done) counts as failure and yields the connection
    // message.
    SetStatuses({7});
    EXPECT_EQ(kHiscoreFailed, client->Update(buffer, sizeof(buffer), nullptr));
    EXPECT_STREQ(kHiscoreConnectError, buffer);

    // Here the library reports success but has no text to give. That is treated like unreadable
    // XML: the same message for the player, plus a line in the log.
    SetStatuses({1});
    SetReply(nullptr);
    EXPECT_EQ(kHiscoreFailed, client->Update(buffer, sizeof(buffer), nullptr));
    EXPECT_STREQ(kHiscoreConnectError, buffer);
    EXPECT_NE(std::string::npos, LogText().find("HiScore XML parsing error!"));
}

}  // namespace
