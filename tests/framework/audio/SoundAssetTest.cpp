// TSound::Get and TSoundData::Open over the generated Ogg fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/audio/TSound.h"
#include "framework/audio/TSoundData.h"
#include "framework/core/files/FileSystem.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace {

// Enters virtual names for fixtures in the file-name map for one test.
class MappedNames {
public:
    ~MappedNames() {
        for (const std::string& name : mNames) GetFileNameMap().erase(str(name.c_str()));
    }
    void Map(const char* name, const char* fixture) {
        GetFileNameMap()[str(name)] = str((std::string("audio/") + fixture).c_str());
        mNames.push_back(name);
    }

private:
    std::vector<std::string> mNames;
};

TEST(SoundGet, SameKeySharesTheSoundAndAReleasedOneIsLoadedAgain) {
    SoundWorld world(false);
    MappedNames names;
    names.Map("sfx/buy.ogg", "tone_0_3.ogg");
    std::shared_ptr<TSound> first = TSound::Get("sfx/buy.ogg", true, 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, TSound::Get("sfx/buy.ogg", true, 1000));
    // Another flag or group is another sound.
    std::shared_ptr<TSound> streamed = TSound::Get("sfx/buy.ogg", false, 1000);
    std::shared_ptr<TSound> otherGroup = TSound::Get("sfx/buy.ogg", true, 0);
    ASSERT_TRUE(streamed && otherGroup);
    EXPECT_NE(first, streamed);
    EXPECT_NE(first, otherGroup);
    EXPECT_NEAR(0.3, first->GetData()->GetDuration(), 1e-6);

    // Released: the registry no longer finds it, and the file is read again.
    first.reset();
    names.Map("sfx/buy.ogg", "tone_1_0.ogg");
    std::shared_ptr<TSound> again = TSound::Get("sfx/buy.ogg", true, 1000);
    ASSERT_TRUE(again);
    EXPECT_NEAR(1.0, again->GetData()->GetDuration(), 1e-6);
}

TEST(SoundGet, GroupSuffixSetsTheGroupAndIsCutFromTheName) {
    SoundWorld world(false);
    MappedNames names;
    names.Map("sfx/buy.ogg", "tone_0_3.ogg");
    struct Case {
        const char* name;
        int32_t group;
        const char* key;
        int32_t expectedGroup;
    } cases[] = {
        {"sfx/buy.ogg?group=7", 1000, "sfx/buy.ogg;1;7", 7},
        {"sfx/buy.ogg?volume=3", 1000, "sfx/buy.ogg;1;1000", 1000},
        {"sfx/buy.ogg?x=1&group=-12abc", 5, "sfx/buy.ogg;1;-12", -12},
        // Exact case only.
        {"sfx/buy.ogg?GROUP=9", 4, "sfx/buy.ogg;1;4", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<TSound> sound = TSound::Get(c.name, true, c.group);
        ASSERT_TRUE(sound);
        EXPECT_TRUE(world.assets.HasEntry(c.key));
        EXPECT_EQ(c.expectedGroup, sound->GetData()->GetGroup());
        EXPECT_STREQ("sfx/buy.ogg", sound->GetData()->GetName().CStr());
    }
}

TEST(SoundGet, NamesAndFilesThatGiveNoSound) {
    SoundWorld world(false);
    LogCapture log;
    // Virtual names are looked up in lower case; the file keeps its capitals.
    MappedNames names;
    names.Map("sfx/upper.ogg", "UPPER.OGG");
    struct Case {
        std::string name;
        bool loads;
        const char* logLine;  // null: nothing logged
    } cases[] = {
        {"", false, nullptr},
        {Fixture("tone_0_3.wav"), false, nullptr},
        {"::audio/tone_0_3", false, nullptr},
        {"sfx/UPPER.OGG", true, nullptr},
        {Fixture("missing.ogg"), false, "OGG file not found: ::audio/missing.ogg"},
        {Fixture("not_ogg.ogg"), false, "OGG file could not be opened"},
        {Fixture("not_ogg.ogg?group=3"), false, "OGG file could not be opened"},
    };
    size_t lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<TSound> sound = TSound::Get(c.name.c_str(), true, 0);
        EXPECT_EQ(c.loads, static_cast<bool>(sound));
        std::vector<std::string> now = log.Lines();
        if (c.logLine != nullptr) {
            ASSERT_EQ(lines + 1, now.size());
            EXPECT_EQ(c.logLine, now.back());
        } else {
            EXPECT_EQ(lines, now.size());
        }
        lines = now.size();
    }
    // A failed load leaves no living sound: the next Get tries again.
    EXPECT_FALSE(world.assets.Find("::audio/not_ogg.ogg;1;0"));
}

TEST(SoundData, ShortSoundsInMemoryAreDecodedWholeLongerOnesOnDemand) {
    SoundWorld world(false);
    struct Case {
        const char* file;
        bool inMemory;
        bool whole;
        int32_t rate, channels;
        double duration;
    } cases[] = {
        {"tone_1_0.ogg", true, true, 44100, 2, 1.0},
        {"frames_88200.ogg", true, true, 44100, 2, 2.0},
        {"tone_2_01.ogg", true, false, 44100, 2, 88641.0 / 44100},
        {"tone_0_3.ogg", false, false, 44100, 2, 0.3},
        {"mono_22050.ogg", true, true, 22050, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::shared_ptr<TSound> sound = TSound::Get(Fixture(c.file).c_str(), c.inMemory, 0);
        ASSERT_TRUE(sound);
        const std::shared_ptr<TSoundData>& data = sound->GetData();
        EXPECT_EQ(c.whole, data->GetPcm() != nullptr);
        EXPECT_EQ(!c.whole, data->GetDecoder() != nullptr);
        EXPECT_EQ(c.rate, data->GetSamplesPerSecond());
        EXPECT_EQ(c.channels, data->GetChannels());
        EXPECT_NEAR(c.duration, data->GetDuration(), 1e-6);
        if (c.whole) {
            const std::vector<uint8_t> reference = DecodeFixture(c.file);
            ASSERT_EQ(static_cast<int32_t>(reference.size()), data->GetDecodedBytes());
            EXPECT_EQ(0, std::memcmp(reference.data(), data->GetPcm(), reference.size()));
        }
    }
}

TEST(SoundData, OneSecondStereoGetsItsMarginAndFourSpareBytes) {
    SoundWorld world(false);
    std::shared_ptr<TSound> sound = TSound::Get(Fixture("tone_1_0.ogg").c_str(), true, 0);
    ASSERT_TRUE(sound);
    const std::shared_ptr<TSoundData>& data = sound->GetData();
    EXPECT_EQ(194040, data->GetPcmCapacity());
    EXPECT_EQ(176400, data->GetDecodedBytes());
    // Everything behind the decoded bytes, spare bytes included, is silence.
    for (int32_t i = data->GetDecodedBytes(); i < data->GetPcmCapacity() + 4; ++i) {
        ASSERT_EQ(0, data->GetPcm()[i]) << i;
    }
}

}  // namespace
