// The sound-effect controller: loading into the cache, playing, failed loads
// tried again, and the script functions.
#include "game/audio/TVelmSound.h"

#include "framework/audio/TSound.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/game/GameTestSupport.h"

namespace {

// The fixture provides one effect file, builds a sound world and then the controller, which the
// tests reach directly and through its script functions. Playing a name loads its file from "sfx/"
// with ".ogg" added unless it is cached, then starts a new stream. Comparing the cache's size with
// the manager's stream count tells loading from playing.
class TVelmSoundTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        CopyAsset(Home() / "audio" / "tone_0_3.ogg", "sfx/click.ogg");
        UseNoSoundDevice();
        world.reset(new SoundWorld());
        sound = new TVelmSound();
    }
    void TearDown() override {
        delete sound;
        world.reset();
        GameFolderTest::TearDown();
    }

    RecordingGameHost host;
    std::unique_ptr<SoundWorld> world;
    TVelmSound* sound = nullptr;
};

TEST_F(TVelmSoundTest, PlayLoadsOnceAndPlaysEachRequest) {
    ASSERT_TRUE(host.Run("PlaySound('click')"));
    std::shared_ptr<TSound> cached = sound->GetCached("click");
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(1u, world->manager->GetStreamCount());
    ASSERT_TRUE(host.Run("PlaySound('click') LoadSound('click')"));
    EXPECT_EQ(cached, sound->GetCached("click"));  // the same cached sound
    // Both streams come from the two PlaySound calls; LoadSound on a cached name adds neither a
    // stream nor an entry.
    EXPECT_EQ(2u, world->manager->GetStreamCount());  // two overlapping instances
    EXPECT_EQ(1u, sound->GetCacheSize());
    EXPECT_FLOAT_EQ(1.0f, world->manager->GetVolume(kEffectsChannel));
}

TEST_F(TVelmSoundTest, MissingEffectsAreTriedAgain) {
    // Run must succeed: a missing effect raises no script error, and SetAmbient starts no stream.
    ASSERT_TRUE(host.Run("PlaySound('buy') PlaySound('click.ogg') SetAmbient('sea')"));
    EXPECT_EQ(nullptr, sound->GetCached("buy"));
    EXPECT_EQ(nullptr, sound->GetCached("click.ogg"));  // "sfx/click.ogg.ogg" does not exist
    EXPECT_EQ(0u, world->manager->GetStreamCount());
    CopyAsset(Home() / "audio" / "tone_0_3.ogg", "sfx/buy.ogg");
    // The earlier failure left no entry in the cache, so this request goes to the file again and
    // finds it.
    sound->PlaySound("buy");
    EXPECT_NE(nullptr, sound->GetCached("buy"));
    EXPECT_EQ(1u, world->manager->GetStreamCount());
}

TEST_F(TVelmSoundTest, FunctionsAreNilAfterDestruction) {
    EXPECT_EQ(sound, TVelmSound::Instance());
    EXPECT_EQ("function function function",
              host.Eval("type(SetAmbient) .. ' ' .. type(LoadSound) .. ' ' .. type(PlaySound)"));
    delete sound;
    // Keeps TearDown from deleting the controller twice.
    sound = nullptr;
    EXPECT_EQ(nullptr, TVelmSound::Instance());
    EXPECT_EQ("nil nil nil",
              host.Eval("tostring(SetAmbient) .. ' ' .. tostring(LoadSound) .. ' ' .. tostring(PlaySound)"));
}

}  // namespace
