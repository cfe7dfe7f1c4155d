// The music controller driven by Tick on a sound manager without device:
// start, the one-second fade, the random gap, "silent", a music level of 0,
// PauseMusic during a fade, and the script functions.
#include "game/audio/TVelmMusic.h"

#include "framework/audio/TSoundStream.h"
#include "framework/core/TRandom15.h"
#include "framework/core/files/TPrefs.h"
#include "game/program/TGameOptions.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/game/GameTestSupport.h"

namespace {

// The fixture puts three short tracks in the game folder, then builds a sound world and a
// controller on the host's task list. Most tests call Tick by hand; the last one lets the task
// list do it. Track time is moved with sound->Step, while fade and gap run down by 100 ms a Tick,
// so a test can end a track and still find its gap whole. Script calls made through host reach the
// same controller.
class TVelmMusicTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        const std::filesystem::path audio = Home() / "audio";
        // Short tracks: 0.3 s for the menu, 0.7 s for the mini-game.
        CopyAsset(audio / "tone_0_3.ogg", "music/gameplay4.ogg");
        CopyAsset(audio / "tone_0_7.ogg", "music/minigame_wait.ogg");
        CopyAsset(audio / "tone_1_0.ogg", "music/extra.ogg");
        UseNoSoundDevice();
        sound.reset(new SoundWorld());
        music = new TVelmMusic(&host.tasks);
    }
    // The controller goes before the sound world it was built on. The ticker test deletes it
    // itself and leaves null here, on which delete does nothing.
    void TearDown() override {
        delete music;
        TGameOptions::Destroy();
        sound.reset();
        GameFolderTest::TearDown();
    }
    float MusicVolume() { return sound->manager->GetVolume(kMusicChannel); }
    // Lets the sound world run until the track ends (at most limit ms).
    void PlayToEnd(uint32_t limit = 3000) {
        // No Tick is made here, so the gap drawn at the track's start is untouched when it ends.
        // The limit keeps a looping or paused track from hanging the test, so callers check
        // IsPlaying afterwards.
        for (uint32_t t = 0; t < limit && music->IsPlaying(); t += 50) sound->Step(50);
    }

    RecordingGameHost host;
    std::unique_ptr<SoundWorld> sound;
    TVelmMusic* music = nullptr;
};

TEST_F(TVelmMusicTest, TheFirstTickStartsTheStateTrack) {
    SeedRandom15(1);  // first draw 41: a gap of 41 % 9000 + 1000
    music->SetMusicState("mainmenu", "");
    EXPECT_FALSE(music->IsPlaying());
    // With nothing playing, SetMusicState only notes the state: track and gap both wait for the
    // next Tick.
    EXPECT_EQ(0u, music->GetGap());
    music->Tick();
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_EQ("music/gameplay4.ogg", std::string(music->GetCurrentTrack().CStr()));
    EXPECT_FLOAT_EQ(0.75f, MusicVolume());
    // The gap is drawn when the track starts, not when it ends.
    EXPECT_EQ(1041u, music->GetGap());
    // The same state again is ignored.
    music->SetMusicState("mainmenu", "");
    EXPECT_EQ(0u, music->GetFade());
}

TEST_F(TVelmMusicTest, GapsFollowTheProcessGenerator) {
    music->SetMusicState("normal", "");
    for (uint32_t seed : {1u, 1234u, 99999u, 0xFFFFFFFFu}) {
        // A private generator with the same seed predicts the draw. The shared one is seeded right
        // before StartNextTrack, so the gap must come from the first number drawn after it.
        TRandom15 expected(seed);
        const uint32_t gap = static_cast<uint32_t>(expected.Next() % 9000) + 1000;
        SeedRandom15(seed);
        music->StartNextTrack();
        ASSERT_TRUE(music->IsPlaying());
        EXPECT_EQ(gap, music->GetGap()) << seed;
        // A remainder of 0 to 8999 plus 1000 gives these bounds.
        EXPECT_GE(music->GetGap(), 1000u);
        EXPECT_LE(music->GetGap(), 9999u);
    }
}

TEST_F(TVelmMusicTest, AStateChangeFadesOverTenTicks) {
    music->SetMusicState("mainmenu", "");
    music->Tick();
    ASSERT_TRUE(music->IsPlaying());
    music->SetMusicState("normal", "");
    EXPECT_EQ(1000u, music->GetFade());
    // The first Tick leaves 900 of the 1000 ms, so step 9 expects 0.75 * 9 / 10 = 0.675, and step
    // 1 expects 0.075.
    for (int step = 9; step >= 1; --step) {
        music->Tick();
        ASSERT_TRUE(music->IsPlaying()) << step;
        EXPECT_NEAR(0.75f * step / 10.0f, MusicVolume(), 1e-6) << step;
    }
    music->Tick();  // the tenth stops the track
    EXPECT_FALSE(music->IsPlaying());
    // A track stopped by a fade leaves no gap; otherwise the next Tick would wait at least a
    // second instead of starting the new track.
    EXPECT_EQ(0u, music->GetGap());
    music->Tick();  // the eleventh starts the state's track
    ASSERT_TRUE(music->IsPlaying());
    // Both states use this file, so the name alone would not show the change; the stop checked
    // before it does.
    EXPECT_EQ("music/gameplay4.ogg", std::string(music->GetCurrentTrack().CStr()));
    EXPECT_FLOAT_EQ(0.75f, MusicVolume());
}

TEST_F(TVelmMusicTest, ANamedTrackPlaysOnceThenTheStateFollows) {
    music->SetMusicState("mainmenu", "");
    music->Tick();
    music->SetMusicState("normal", "music/missing.ogg");  // cannot be opened: ignored
    EXPECT_EQ(0u, music->GetFade());
    music->SetMusicState("normal", "music/extra.ogg");
    // Ten Ticks of fade and one to start the track make eleven at most.
    for (int i = 0; i < 11 && std::string(music->GetCurrentTrack().CStr()) != "music/extra.ogg"; ++i) music->Tick();
    ASSERT_EQ("music/extra.ogg", std::string(music->GetCurrentTrack().CStr()));
    PlayToEnd();
    ASSERT_FALSE(music->IsPlaying());
    const uint32_t gap = music->GetGap();
    // One Tick per 100 ms begun: a gap of 1041 takes 11. The Tick that uses up the gap starts
    // nothing yet; the one after it does.
    for (uint32_t waited = 0; waited < gap; waited += 100) music->Tick();
    EXPECT_FALSE(music->IsPlaying());
    music->Tick();
    EXPECT_EQ("music/gameplay4.ogg", std::string(music->GetCurrentTrack().CStr()));
}

TEST_F(TVelmMusicTest, SilentLetsTheTrackEndAndStartsNothing) {
    music->SetMusicState("mainmenu", "");
    music->Tick();
    music->SetMusicState("silent", "");
    // Unlike the change from "mainmenu" to "normal", this one begins no fade.
    EXPECT_EQ(0u, music->GetFade());
    EXPECT_TRUE(music->IsPlaying());
    PlayToEnd();
    ASSERT_FALSE(music->IsPlaying());
    // 120 Ticks are 12 s, more than the longest gap of 9999 ms, so the quiet cannot be a gap still
    // running.
    for (int i = 0; i < 120; ++i) music->Tick();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ("silent", std::string(music->GetState().CStr()));
    // Another state starts music again.
    music->SetMusicState("factory_wait", "");
    music->Tick();
    EXPECT_EQ("music/minigame_wait.ogg", std::string(music->GetCurrentTrack().CStr()));
    // This state loops: the track never ends by itself.
    for (int i = 0; i < 40; ++i) sound->Step(50);
    // The 2000 ms stepped are almost three times the 0.7 s file.
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(TVelmMusicTest, AMissingStateTrackIsTriedEachTickAndLoggedOnce) {
    LogCapture log;
    std::filesystem::remove("assets/music/minigame.ogg");  // never there
    music->SetMusicState("factory", "");
    for (int i = 0; i < 30; ++i) music->Tick();
    EXPECT_FALSE(music->IsPlaying());
    // A failed start leaves the gap at 0, which is why the next Tick tries again at once.
    EXPECT_EQ(0u, music->GetGap());
    int lines = 0;
    for (const std::string& line : log.Lines()) lines += line.find("music/minigame.ogg") != std::string::npos;
    EXPECT_EQ(1, lines);
    // Once the file is there, the next tick starts it.
    CopyAsset(Home() / "audio" / "tone_0_3.ogg", "music/minigame.ogg");
    music->Tick();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ("music/minigame.ogg", std::string(music->GetCurrentTrack().CStr()));
}

TEST_F(TVelmMusicTest, LevelZeroStopsAtTheFirstFadeStep) {
    TGameOptions::Create();
    TGameOptions* options = TGameOptions::Instance();
    options->CreateNewUser("Ann");
    options->GetPrefs()->SetInt("musiclevel", 0, 0, true);
    music->SetMusicState("mainmenu", "");
    music->Tick();
    ASSERT_TRUE(music->IsPlaying());
    // At level 0 the track still starts and counts as playing.
    EXPECT_FLOAT_EQ(0.0f, MusicVolume());
    music->SetMusicState("factory", "");
    // The first step's volume, 0 * 9 / 10, is already 0, so one Tick ends the fade instead of ten.
    music->Tick();
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(TVelmMusicTest, PauseMusicDuringAFadeStillStopsTheTrack) {
    music->SetMusicState("mainmenu", "");
    music->Tick();
    ASSERT_TRUE(host.Run("PauseMusic()"));
    ASSERT_NE(nullptr, music->GetInstance()->GetStream());
    EXPECT_TRUE(music->GetInstance()->GetStream()->IsPaused());
    // Paused, the track counts as playing and no gap runs.
    for (int i = 0; i < 20; ++i) sound->Step(100), music->Tick();
    // The 2 s stepped would have ended the 0.3 s track had it not been paused.
    EXPECT_TRUE(music->IsPlaying());
    ASSERT_TRUE(host.Run("SetMusicState('normal')"));
    // The fade begins on a stream already paused. It counts Ticks, not stream time, so ten still
    // finish it.
    for (int i = 0; i < 10; ++i) music->Tick();
    EXPECT_FALSE(music->IsPlaying());
    ASSERT_TRUE(host.Run("ResumeMusic()"));
}

TEST_F(TVelmMusicTest, TheTickerRunsEveryHundredMillisecondsUntilTheControllerGoes) {
    music->SetMusicState("mainmenu", "");
    host.tasks.RunAll(0);  // scheduled from now: not due yet
    EXPECT_FALSE(music->IsPlaying());
    sound->clock.Advance(100);
    host.tasks.RunAll(0);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ("function", host.Eval("type(SetMusicState)"));
    delete music;
    music = nullptr;
    EXPECT_EQ("nil nil nil", host.Eval("tostring(SetMusicState) .. ' ' .. tostring(PauseMusic) .. ' ' .. "
                                       "tostring(ResumeMusic)"));
    sound->clock.Advance(100);
    // The task outlives the controller until it is next due, hence the clock's advance first; that
    // run removes it from the list.
    host.tasks.RunAll(0);  // the ticker ends
    EXPECT_EQ(0u, host.tasks.GetCount());
}

}  // namespace
