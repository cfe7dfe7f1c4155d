// Options and player profiles on a real preference store in a scratch user
// folder, the real high-score client (not persistent), a sound manager
// without device and the host bridge's master-volume path.
#include "game/program/TGameOptions.h"

#include <climits>

#include "framework/core/files/TPrefs.h"
#include "game/script/GameOptionsFunctions.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/game/GameTestSupport.h"
#include "web/HostBridge.h"
#include "web/THostBridgeSystem.h"
#include "web/TQvHiscores.h"
#include "web/TQvHiscoresPrivate.h"

namespace {

bool ReadWorldVolume(float* volume) {
    *volume = SoundWorld::Current()->manager->GetVolume(-1);
    return true;
}
void WriteWorldVolume(float volume) { SoundWorld::Current()->manager->SetMasterVolume(volume); }

class TGameOptionsTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        UseNoSoundDevice();
        sound.reset(new SoundWorld());
        ResetHostBridge();
        SetHostVolumeAccess(&ReadWorldVolume, &WriteWorldVolume);
    }
    void TearDown() override {
        TGameOptions::Destroy();
        SetHostVolumeAccess(nullptr, nullptr);
        ResetHostBridge();
        sound.reset();
        GameFolderTest::TearDown();
    }
    TGameOptions* Start() {
        TGameOptions::Create();
        return TGameOptions::Instance();
    }
    float Volume(int32_t channel) { return sound->manager->GetVolume(channel); }
    std::string Category() { return TGameOptions::Instance()->GetHiscores()->GetPrivate().gameType.CStr(); }
    int32_t StoredInt(const char* key, int32_t user) {
        return TGameOptions::Instance()->GetPrefs()->GetInt(key, -99, user);
    }

    RecordingGameHost host;
    std::unique_ptr<SoundWorld> sound;
};

TEST_F(TGameOptionsTest, FirstStartWithoutAFile) {
    TGameOptions* options = Start();
    EXPECT_EQ("Qm7dTz2Rx9Lp", std::string(GetSetting("encryptionkey", "").CStr()));
    EXPECT_EQ(0, options->GetNumUsers());
    EXPECT_EQ(-1, options->GetCurrentUser());
    EXPECT_EQ(-1, StoredInt("curuser", -1));
    EXPECT_EQ(0, options->GetCurrentGameMode());
    EXPECT_EQ("velmora2_story", Category());
    options->ApplyStoredDisplay();
    EXPECT_EQ(std::vector<std::string>{"SetDisplayMode 480x360 windowed"}, host.calls);
    EXPECT_FLOAT_EQ(1.0f, Volume(-1));
    EXPECT_FLOAT_EQ(0.75f, Volume(1000));
    EXPECT_FLOAT_EQ(0.75f, Volume(0));
    EXPECT_FLOAT_EQ(0.75f, Volume(1001));
    EXPECT_TRUE(scratch::Exists("user/prefs.dat"));
}

TEST_F(TGameOptionsTest, AConfiguredKeyIsKept) {
    SetSetting("encryptionkey", "Other1Key234");
    Start();
    EXPECT_EQ("Other1Key234", std::string(GetSetting("encryptionkey", "").CStr()));
}

TEST_F(TGameOptionsTest, ScriptFunctionsInTheirOrder) {
    const char* const expected[] = {
        "ToggleFullScreen", "ToggleSoundMute", "SetCurrentGameMode", "GetCurrentGameMode",
        "GetNumUsers",      "CreateNewUser",   "SetCurrentUser",     "GetCurrentUser",
        "GetUserName",      "SetUserName",     "ChangeCurrentUserName", "DeleteUser",
        "IsNameInUse",      "QuitToMainMenu",  "kesLogScore"};
    ASSERT_EQ(15u, GetGameOptionsFunctionCount());
    for (size_t i = 0; i < 15; ++i) EXPECT_STREQ(expected[i], GetGameOptionsFunctionName(i)) << i;
    Start();
    for (const char* name : expected) EXPECT_EQ("function", host.Eval(std::string("type(") + name + ")")) << name;
}

TEST_F(TGameOptionsTest, UsersThroughTheScripts) {
    Start();
    ASSERT_TRUE(host.Run("CreateNewUser('Ann')"));
    EXPECT_EQ("0", host.Eval("GetCurrentUser()"));
    EXPECT_EQ(750, StoredInt("soundlevel", 0));
    EXPECT_EQ(0, StoredInt("soundoff", 0));
    EXPECT_EQ("Ann", host.Eval("GetUserName(0)"));
    // A second user copies the current user's levels and mute.
    TGameOptions::Instance()->GetPrefs()->SetInt("musiclevel", 300, 0, true);
    ASSERT_TRUE(host.Run("ToggleSoundMute() CreateNewUser('Bob') CreateNewUser('Cy')"));
    EXPECT_EQ(300, StoredInt("musiclevel", 1));
    EXPECT_EQ(1, StoredInt("soundoff", 1));
    EXPECT_EQ("3 2", host.Eval("GetNumUsers() .. ' ' .. GetCurrentUser()"));
    EXPECT_EQ("true false false", host.Eval("tostring(IsNameInUse('Bob')) .. ' ' .. tostring(IsNameInUse('bob')) "
                                            ".. ' ' .. tostring(IsNameInUse('Dee'))"));
    // Deleting user 0 of three renumbers the others and selects the last.
    ASSERT_TRUE(host.Run("DeleteUser(0)"));
    EXPECT_EQ("2 1 Bob Cy", host.Eval("GetNumUsers() .. ' ' .. GetCurrentUser() .. ' ' .. GetUserName(0) .. ' ' "
                                      ".. GetUserName(1)"));
    ASSERT_TRUE(host.Run("ChangeCurrentUserName('Cyd') SetUserName(0, 'Bo')"));
    EXPECT_EQ("Bo Cyd", host.Eval("GetUserName(0) .. ' ' .. GetUserName(1)"));
    EXPECT_EQ("Cyd", std::string(TGameOptions::Instance()->GetCurrentUserName().CStr()));
    ASSERT_TRUE(host.Run("DeleteUser(1) DeleteUser(0)"));
    EXPECT_EQ("0 -1", host.Eval("GetNumUsers() .. ' ' .. GetCurrentUser()"));
}

TEST_F(TGameOptionsTest, IndexGuards) {
    TGameOptions* options = Start();
    options->CreateNewUser("Ann");
    options->CreateNewUser("Bob");
    struct Case {
        const char* script;
        const char* check;
        const char* expected;
    };
    const Case cases[] = {
        {"SetCurrentUser(2)", "GetCurrentUser()", "1"},       // at the count: ignored
        {"SetCurrentUser(-7)", "GetCurrentUser()", "-1"},     // negative: no user
        {"SetCurrentUser(0)", "GetCurrentUser()", "0"},
        {"SetUserName(-1, 'X')", "GetUserName(-1)", ""},      // negative: ignored
        {"SetUserName(5, 'X')", "GetNumUsers()", "2"},        // beyond the end: ignored
        {"SetUserName(2, 'Cy')", "GetNumUsers()", "3"},       // at the end: a new user
        {"SetUserName(1024, 'X')", "GetNumUsers()", "3"},
        {"DeleteUser(9)", "GetNumUsers() .. ' ' .. GetCurrentUser()", "3 0"},  // user 8 does not exist
        {"SetCurrentGameMode(3) SetCurrentGameMode(-1)", "GetCurrentGameMode()", "0"},
        {"SetCurrentGameMode(1)", "GetCurrentGameMode()", "1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(host.Run(c.script)) << c.script;
        EXPECT_EQ(c.expected, host.Eval(c.check)) << c.script;
    }
    EXPECT_EQ("velmora2_freeplay", Category());
    // The global element holds no name.
    EXPECT_EQ("", std::string(options->GetPrefs()->GetValue("name", "", -1).CStr()));
}

TEST_F(TGameOptionsTest, MuteFromAStoredMinusOneAndThroughAPageMute) {
    TGameOptions* options = Start();
    options->CreateNewUser("Ann");
    options->GetPrefs()->SetInt("soundoff", -1, 0, true);
    options->ToggleSoundMute();
    EXPECT_EQ(0, StoredInt("soundoff", 0));
    EXPECT_FLOAT_EQ(1.0f, Volume(-1));
    options->ToggleSoundMute();
    EXPECT_EQ(1, StoredInt("soundoff", 0));
    EXPECT_FLOAT_EQ(0.0f, Volume(-1));
    options->ToggleSoundMute();
    EXPECT_FLOAT_EQ(1.0f, Volume(-1));
}

TEST_F(TGameOptionsTest, FullScreenToggleAndSave) {
    TGameOptions* options = Start();
    EXPECT_EQ("true", host.Eval("ToggleFullScreen()"));
    EXPECT_EQ(1, StoredInt("fullscreen", -1));
    host.switchWorks = false;
    EXPECT_EQ("false", host.Eval("ToggleFullScreen()"));
    EXPECT_EQ(1, StoredInt("fullscreen", -1));
    host.fullscreen = false;
    options->SaveFullScreen();
    EXPECT_EQ(0, StoredInt("fullscreen", -1));
    ASSERT_TRUE(host.Run("QuitToMainMenu()"));
    EXPECT_EQ("PopModalsToScreen", host.calls.back());
}

TEST_F(TGameOptionsTest, LogScoreRecordsInTheWebCategoryAndLeavesModeZero) {
    TGameOptions* options = Start();
    options->CreateNewUser("Ann");
    options->SetCurrentGameMode(1);
    ASSERT_TRUE(host.Run("kesLogScore(1234, 'data text', 5)"));
    EXPECT_EQ(0, options->GetCurrentGameMode());
    EXPECT_EQ(0, StoredInt("mode", 0));
    EXPECT_EQ("velmora2_story", Category());
    HiscoreTable* table = options->GetHiscores()->FindLocalTable("velmora2_web_story");
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1, table->Count());
    EXPECT_EQ(1234, table->records[0].score);
    EXPECT_EQ("data text", std::string(table->records[0].gameData.CStr()));
    EXPECT_EQ("<medal name='velmora2_web_novice' per='game'/><medal name='velmora2_web_entrep' per='game'/>",
              std::string(table->records[0].serverData.CStr()));
}

TEST_F(TGameOptionsTest, MedalXml) {
    EXPECT_EQ("", std::string(TGameOptions::BuildMedalXml(0).CStr()));
    EXPECT_EQ("", std::string(TGameOptions::BuildMedalXml(0xFFFF8000u).CStr()));  // bits 15-31 ignored
    EXPECT_EQ("<medal name='velmora2_exotic_12' per='game'/>",
              std::string(TGameOptions::BuildMedalXml(1u << 14).CStr()));
    const std::string all = TGameOptions::BuildMedalXml(0x7FFF).CStr();
    EXPECT_EQ(0u, all.find("<medal name='velmora2_web_novice'"));
    EXPECT_EQ(15u * std::string("<medal name='' per='game'/>").size() +
                  std::string("velmora2_web_novicevelmora2_web_squarevelmora2_web_entrepvelmora2_lab_7"
                              "velmora2_inventor_8velmora2_infusion_3velmora2_shop_4velmora2_sauce_6"
                              "velmora2_velm_13velmora2_praline_9velmora2_master_15velmora2_ports_14"
                              "velmora2_factory_10velmora2_truffle_11velmora2_exotic_12").size(),
              all.size());
}

TEST_F(TGameOptionsTest, RestartKeepsUsersAndResetsTheMode) {
    TGameOptions* options = Start();
    options->CreateNewUser("Ann");
    options->CreateNewUser("Bob");
    options->SetCurrentUser(0);
    options->SetCurrentGameMode(1);
    options->GetPrefs()->SetInt("musiclevel", 200, 0, true);
    TGameOptions::Destroy();
    EXPECT_EQ(nullptr, TGameOptions::Instance());
    options = Start();
    EXPECT_EQ(2, options->GetNumUsers());
    EXPECT_EQ(0, options->GetCurrentUser());
    EXPECT_EQ(0, options->GetCurrentGameMode());
    EXPECT_EQ(0, StoredInt("mode", 0));
    EXPECT_EQ("Ann", std::string(options->GetHiscores()->GetPrivate().playerName.CStr()));
    EXPECT_FLOAT_EQ(0.2f, Volume(1001));
}

TEST_F(TGameOptionsTest, APageMuteHoldsTheMasterVolume) {
    // While the page mutes the game the master volume stays 0 and the
    // options' writes change only the volume restored afterwards.
    TGameOptions* options = Start();
    options->CreateNewUser("Ann");
    SetVantroMode();  // a host mode
    OnHostCommand(kHostMuteOn, 0);
    ASSERT_FLOAT_EQ(0.0f, Volume(-1));
    options->ToggleSoundMute();  // the player mutes too
    EXPECT_FLOAT_EQ(0.0f, Volume(-1));
    options->ToggleSoundMute();  // and unmutes: still held by the page
    EXPECT_FLOAT_EQ(0.0f, Volume(-1));
    options->ToggleSoundMute();
    OnHostCommand(kHostMuteOff, 0);
    EXPECT_FLOAT_EQ(0.0f, Volume(-1));  // the player's own mute stands
    options->ToggleSoundMute();
    EXPECT_FLOAT_EQ(1.0f, Volume(-1));
}

}  // namespace
