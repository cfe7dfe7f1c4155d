// TMemSpooler over sounds decoded whole and decoded on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/audio/TMemSpooler.h"
#include "framework/audio/TSound.h"
#include "framework/audio/TSoundData.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace {

const int32_t kOneSecond = 176400;  // 44.1 kHz stereo 16-bit

std::shared_ptr<TSound> Load(const char* file, bool inMemory) {
    return TSound::Get(Fixture(file).c_str(), inMemory, 0);
}

TEST(MemSpooler, LoopedSoundWrapsInsideOneRead) {
    // The manager is created but not initialised: the tests here read their spoolers directly and
    // play nothing.
    SoundWorld world(false);
    const std::vector<uint8_t> reference = DecodeFixture("tone_0_7.ogg");
    ASSERT_EQ(123480u, reference.size());  // 0.7 s
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "decoded whole" : "decoded on demand");
        std::shared_ptr<TSound> sound = Load("tone_0_7.ogg", inMemory);
        ASSERT_TRUE(sound);
        TMemSpooler spooler(sound->GetData());
        // The fill value makes bytes that a read leaves untouched differ from the zeros of
        // silence.
        std::vector<uint8_t> region(kOneSecond, 0xAA);
        int32_t count = -1;
        EXPECT_TRUE(spooler.Read(kOneSecond, region.data(), &count, true));
        EXPECT_EQ(kOneSecond, count);
        // The read asks for 176400 bytes and the tone has 123480, so the remaining 52920 must come
        // from its start again, within the same call.
        const size_t rest = kOneSecond - reference.size();
        EXPECT_EQ(0, std::memcmp(reference.data(), region.data(), reference.size()));
        EXPECT_EQ(0, std::memcmp(reference.data(), region.data() + reference.size(), rest));
    }
}

TEST(MemSpooler, ShortReadAtTheEndLeavesSilenceAndEnds) {
    SoundWorld world(false);
    std::shared_ptr<TSound> sound = Load("tone_1_0.ogg", true);
    ASSERT_TRUE(sound);
    TMemSpooler spooler(sound->GetData());
    // Skipping 176300 of the tone's 176400 bytes leaves exactly 100 for the next read.
    std::vector<uint8_t> skip(kOneSecond - 100);
    int32_t count = 0;
    ASSERT_TRUE(spooler.Read(static_cast<int32_t>(skip.size()), skip.data(), &count, false));
    std::vector<uint8_t> region(1000, 0xAA);
    // The read that meets the end returns false and still delivers data: 100 bytes of tone, then
    // 900 of silence. A caller must therefore use the count even when the result is false.
    EXPECT_FALSE(spooler.Read(1000, region.data(), &count, false));
    EXPECT_EQ(100, count);
    EXPECT_EQ(0, std::memcmp(sound->GetData()->GetPcm() + kOneSecond - 100, region.data(), 100));
    for (size_t i = 100; i < region.size(); ++i) ASSERT_EQ(0, region[i]) << i;
}

TEST(MemSpooler, SpoolersSharingOneDecoderEachReadTheirOwnPosition) {
    SoundWorld world(false);
    const std::vector<uint8_t> reference = DecodeFixture("tone_1_5.ogg");
    std::shared_ptr<TSound> sound = Load("tone_1_5.ogg", false);
    ASSERT_TRUE(sound);
    // Without a decoder the sound would be read from memory and the two spoolers would have
    // nothing to share.
    ASSERT_NE(nullptr, sound->GetData()->GetDecoder());
    TMemSpooler first(sound->GetData());
    TMemSpooler second(sound->GetData());
    std::vector<uint8_t> heardFirst, heardSecond;
    // Different read sizes, so the two positions never agree.
    const int32_t sizes[2] = {40000, 27000};
    bool firstMore = true, secondMore = true;
    // The reads alternate, so each spooler finds the shared decoder where the other one left it.
    // The output matches the reference only if every read continues from the spooler's own
    // position.
    while (firstMore || secondMore) {
        std::vector<uint8_t> block(sizes[0]);
        int32_t count = 0;
        if (firstMore) {
            firstMore = first.Read(sizes[0], block.data(), &count, false);
            // Appended whatever the read returned, since the last one can bring bytes together
            // with false. Only count bytes are taken, because the rest of the block is not sound.
            heardFirst.insert(heardFirst.end(), block.begin(), block.begin() + count);
        }
        block.assign(sizes[1], 0);
        count = 0;
        if (secondMore) {
            secondMore = second.Read(sizes[1], block.data(), &count, false);
            heardSecond.insert(heardSecond.end(), block.begin(), block.begin() + count);
        }
    }
    EXPECT_TRUE(heardFirst == reference);
    EXPECT_TRUE(heardSecond == reference);
}

TEST(MemSpooler, ReleasedSoundEndsAtOnceAndHasNoDuration) {
    SoundWorld world(false);
    std::shared_ptr<TSound> sound = Load("tone_1_0.ogg", false);
    ASSERT_TRUE(sound);
    TMemSpooler spooler(sound->GetData());
    EXPECT_FLOAT_EQ(1.0f, spooler.GetDuration());
    // Dropping the test's reference is enough to end the spooler, which must not rely on the sound
    // staying alive.
    sound.reset();
    uint8_t region[64];
    std::memset(region, 0xAA, sizeof(region));
    int32_t count = -1;
    EXPECT_FALSE(spooler.Read(64, region, &count, true));
    // Unlike an ordinary end, this one writes neither the count nor the buffer, so both keep what
    // the caller put there. Looping makes no difference.
    EXPECT_EQ(-1, count);
    EXPECT_EQ(0xAA, region[0]);
    EXPECT_FLOAT_EQ(0.0f, spooler.GetDuration());
}

TEST(MemSpooler, EmptyLoopedSourceEndsInsteadOfWrappingForever) {
    SoundWorld world(false);
    for (bool inMemory : {true, false}) {
        std::shared_ptr<TSound> sound = Load("empty.ogg", inMemory);
        ASSERT_TRUE(sound);
        TMemSpooler spooler(sound->GetData());
        std::vector<uint8_t> region(4096, 0xAA);
        int32_t count = -1;
        // Wrapping a source of zero bytes never makes progress, so a looped read has to give up
        // here. It still sets the count to 0 and silences the buffer, in contrast to a released
        // sound.
        EXPECT_FALSE(spooler.Read(4096, region.data(), &count, true));
        EXPECT_EQ(0, count);
        EXPECT_EQ(0, region[4095]);
    }
}

TEST(MemSpooler, DataWithoutPcmOrDecoderIsSilenceThatNeverEnds) {
    std::shared_ptr<TSoundData> data = std::make_shared<TSoundData>();
    TMemSpooler spooler(data);
    uint8_t region[32];
    std::memset(region, 0xAA, sizeof(region));
    int32_t count = 12345;
    EXPECT_TRUE(spooler.Read(32, region, &count, false));
    // The buffer is zeroed but the count is left alone, so a true result does not by itself mean
    // that the count was set.
    EXPECT_EQ(12345, count);
    for (uint8_t byte : region) EXPECT_EQ(0, byte);
}

TEST(MemSpooler, RewindAndSeekPlaceTheSource) {
    SoundWorld world(false);
    const std::vector<uint8_t> reference = DecodeFixture("tone_1_0.ogg");
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "decoded whole" : "decoded on demand");
        std::shared_ptr<TSound> sound = Load("tone_1_0.ogg", inMemory);
        ASSERT_TRUE(sound);
        TMemSpooler spooler(sound->GetData());
        std::vector<uint8_t> block(4000);
        int32_t count = 0;
        spooler.Read(4000, block.data(), &count, false);
        // Without the rewind the second read would deliver bytes 4000 to 7999 instead of the first
        // 4000.
        spooler.Rewind();
        spooler.Read(4000, block.data(), &count, false);
        EXPECT_EQ(0, std::memcmp(reference.data(), block.data(), 4000));
        // The position counts from the start of the sound, not from the 4000 bytes already read:
        // half of 176400 is byte 88200, which is where the comparison begins.
        spooler.Seek(0.5f);
        spooler.Read(4000, block.data(), &count, false);
        EXPECT_EQ(0, std::memcmp(reference.data() + kOneSecond / 2, block.data(), 4000));
    }
}

}  // namespace
