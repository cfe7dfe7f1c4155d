// The program's high-score service on the real options object: a preference
// store in a scratch folder and the real high-score client (not persistent).
#include "game/services/TGameHighScoreService.h"

#include <cstring>

#include "framework/core/Settings.h"
#include "game/program/TGameOptions.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/game/GameTestSupport.h"
#include "web/TQvHiscores.h"

namespace {

class TGameHighScoreServiceTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        UseNoSoundDevice();
        sound.reset(new SoundWorld());
    }
    void TearDown() override {
        TGameOptions::Destroy();
        sound.reset();
        GameFolderTest::TearDown();
    }

    RecordingGameHost host;
    std::unique_ptr<SoundWorld> sound;
    THighScoreService* service = TGameHighScoreService::Instance();
};

TEST_F(TGameHighScoreServiceTest, TheScreensUseItUnlessAnotherIsInstalled) {
    EXPECT_EQ(service, GetHighScoreService());
    THighScoreService* previous = SetHighScoreService(nullptr);
    EXPECT_EQ(service, GetHighScoreService());
    SetHighScoreService(previous);
}

TEST_F(TGameHighScoreServiceTest, WithoutOptionsEverythingAnswersNone) {
    char buffer[16] = "x";
    bool placed = true;
    int32_t score = 0;
    int32_t rank = 0;
    str user;
    str password;
    EXPECT_EQ(kHighScoreFailed, service->Update(buffer, sizeof(buffer), &placed));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(0, service->GetCategoryCount());
    EXPECT_EQ(0, service->GetScoreCount(true));
    EXPECT_FALSE(service->GetPlayerScore(0, &score, &rank));
    EXPECT_FALSE(service->GetAccount(&user, &password));
    EXPECT_FALSE(service->SubmitScore("a", "b", true));
    EXPECT_EQ(0, service->GetNumUsers());
}

TEST_F(TGameHighScoreServiceTest, ALoggedScoreIsInTheLocalTableOfItsMode) {
    TGameOptions::Create();
    TGameOptions* options = TGameOptions::Instance();
    options->CreateNewUser("Ann");
    options->LogScore(4321, "3-000000012-000150000", 1);
    EXPECT_EQ(1, service->GetNumUsers());
    EXPECT_STREQ("Ann", service->GetCurrentUserName().CStr());
    // Scores are logged in the web story mode.
    service->SetCurrentGameMode(2);
    EXPECT_EQ(2, options->GetCurrentGameMode());
    ASSERT_EQ(1, service->GetScoreCount(true));
    int32_t rank = 0;
    char name[64];
    char data[64];
    bool anonymous = false;
    int32_t score = 0;
    ASSERT_TRUE(service->GetScore(true, 0, &rank, name, sizeof(name), &anonymous, &score, data,
                                  sizeof(data)));
    EXPECT_EQ(4321, score);
    EXPECT_STREQ("3-000000012-000150000", data);
    EXPECT_TRUE(anonymous);
    int32_t unsubmitted = 0;
    EXPECT_TRUE(service->GetPlayerScore(0, &unsubmitted, &rank));
    EXPECT_EQ(4321, unsubmitted);
    EXPECT_STREQ("<medal name='velmora2_web_novice' per='game'/>", service->BuildMedalXml(1).CStr());
    // An account stored for the player comes back.
    service->SetAccount("ann", "secret");
    str user;
    str password;
    ASSERT_TRUE(service->GetAccount(&user, &password));
    EXPECT_STREQ("ann", user.CStr());
    service->SetAccount(nullptr, nullptr);
    EXPECT_FALSE(service->GetAccount(&user, &password));
}

TEST_F(TGameHighScoreServiceTest, SettingsChooseLocalOnlyAndAnonymous) {
    EXPECT_FALSE(service->IsLocalOnly());
    EXPECT_FALSE(service->IsAnonymous());
    SetSetting("hiscorelocal", "1");
    SetSetting("hiscoreanon", "1");
    EXPECT_TRUE(service->IsLocalOnly());
    EXPECT_TRUE(service->IsAnonymous());
}

TEST_F(TGameHighScoreServiceTest, ThePlayersServerEntryAnswersItsPlaceInTheTable) {
    TGameOptions::Create();
    TGameOptions::Instance()->CreateNewUser("Ann");
    TQvHiscores* client = TGameOptions::Instance()->GetHiscores();
    int32_t score = 0;
    int32_t rank = 0;
    // A table of overall ranks with a tie: the player's entry is the third,
    // with the service's rank 58.
    ASSERT_TRUE(client->ParseScores(
        "<hiscore><scores><score rank=\"57\" score=\"900\" name=\"Ada\"/>"
        "<score rank=\"58\" score=\"700\" name=\"Bo\"/>"
        "<score rank=\"58\" score=\"700\" name=\"Ann\" account=\"true\"/></scores></hiscore>"));
    ASSERT_TRUE(service->GetPlayerScore(1, &score, &rank));
    EXPECT_EQ(700, score);
    EXPECT_EQ(58, rank);
    EXPECT_EQ(3, service->GetPlayerServerIndex() + 1);
    ASSERT_TRUE(client->ParseScores(
        "<hiscore><scores><score rank=\"1\" score=\"900\" name=\"Ada\"/></scores></hiscore>"));
    EXPECT_FALSE(service->GetPlayerScore(1, &score, &rank));
    EXPECT_EQ(-1, service->GetPlayerServerIndex());
}

}  // namespace
