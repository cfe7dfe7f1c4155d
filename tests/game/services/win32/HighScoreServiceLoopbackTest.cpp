// The program's high-score service with the real high-score client over HTTP
// against the test's own server on 127.0.0.1: categories and scores fetched
// through the service the high-score screen uses, and a failed request.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/core/Settings.h"
#include "game/program/TGameOptions.h"
#include "game/services/TGameHighScoreService.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/web/win32/LoopbackHttpServer.h"
#include "web/HttpRequest.h"

namespace {

const DWORD kReplyWait = 20000;

bool LoopbackOnly(const char* host) { return std::strcmp(host, "127.0.0.1") == 0; }

class HighScoreServiceLoopbackTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        UseNoSoundDevice();
        sound.reset(new SoundWorld());
        SetHttpHostCheck(&LoopbackOnly);
        SetSetting("encryptionkey", "velmora-test-key");
        SetSetting("gamename", "velmora");
        SetSetting("version", "1.0");
    }
    void TearDown() override {
        TGameOptions::Destroy();
        SetHttpHostCheck(nullptr);
        sound.reset();
        GameFolderTest::TearDown();
    }

    // Starts the options object (and with it the client) against server.
    void StartGame(const LoopbackHttpServer& server) {
        Put("hiscoreserver.txt", server.Base() + "/hs.php\n");
        TGameOptions::Create();
        TGameOptions::Instance()->CreateNewUser("Ann");
    }

    // Polls the service until it answers something other than busy.
    int32_t Poll(std::string* text) {
        char buffer[256] = "";
        bool placed = false;
        const DWORD start = GetTickCount();
        int32_t answer;
        while ((answer = service->Update(buffer, sizeof(buffer), &placed)) == kHighScoreBusy &&
               GetTickCount() - start < kReplyWait) {
            Sleep(5);
        }
        if (text) *text = buffer;
        return answer;
    }

    RecordingGameHost host;
    std::unique_ptr<SoundWorld> sound;
    THighScoreService* service = TGameHighScoreService::Instance();
};

TEST_F(HighScoreServiceLoopbackTest, CategoriesAndScoresComeFromTheServer) {
    std::string reply;
    LoopbackHttpServer server([&](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, reply)}; });
    StartGame(server);

    reply = "<hiscore><tables><table table=\"d\" name=\"Daily\"/><table table=\"w\" name=\"Weekly\"/>"
            "</tables></hiscore>";
    service->RequestCategoryInformation();
    ASSERT_EQ(kHighScoreDone, Poll(nullptr));
    ASSERT_EQ(2, service->GetCategoryCount());
    char name[64];
    ASSERT_TRUE(service->GetCategoryName(1, name, sizeof(name)));
    EXPECT_STREQ("Weekly", name);

    reply = "<hiscore><scores><score rank=\"1\" score=\"76300\" name=\"Ada\" data=\"3-000000012-000150000\"/>"
            "<score rank=\"2\" score=\"5300\" name=\"Bo\"/></scores></hiscore>";
    service->RequestScores(0);
    ASSERT_EQ(kHighScoreDone, Poll(nullptr));
    ASSERT_EQ(2, service->GetScoreCount(false));
    int32_t rank = 0;
    int32_t score = 0;
    bool anonymous = true;
    char data[64];
    ASSERT_TRUE(service->GetScore(false, 0, &rank, name, sizeof(name), &anonymous, &score, data,
                                  sizeof(data)));
    EXPECT_EQ(1, rank);
    EXPECT_EQ(76300, score);
    EXPECT_STREQ("Ada", name);
    EXPECT_STREQ("3-000000012-000150000", data);

    const std::vector<TRecordedRequest> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const TRecordedRequest& request : requests) {
        EXPECT_NE(std::string::npos, request.requestLine.find("/hs.php")) << request.requestLine;
    }
}

TEST_F(HighScoreServiceLoopbackTest, AServiceMessageFailsTheRequestWithItsText) {
    LoopbackHttpServer server([](const TRecordedRequest&) {
        return TReplyPlan{HttpReply(200, "<hiscore><message>Try again at noon</message></hiscore>")};
    });
    StartGame(server);
    service->RequestCategoryInformation();
    std::string text;
    EXPECT_EQ(kHighScoreFailed, Poll(&text));
    EXPECT_EQ("Try again at noon", text);
    EXPECT_EQ(0, service->GetCategoryCount());
}

}  // namespace
