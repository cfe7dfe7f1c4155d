// The DirectSound half of the sound manager and streams, on doubles of the
// DirectSound interfaces: the test sets the cursors and steps the refill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "framework/audio/TSound.h"
#include "framework/audio/TSoundData.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/TSoundStream.h"
#include "tests/framework/audio/AudioTestSupport.h"
#include "tests/framework/audio/win32/FakeDirectSound.h"

namespace {

const DWORD kHalf = 176400;  // one second of 44.1 kHz stereo 16-bit
const HRESULT kOutOfVideoMemory = static_cast<HRESULT>(0x8876017CUL);

std::shared_ptr<TSound> Load(const char* file, bool inMemory = true, int32_t group = 0) {
    return TSound::Get(Fixture(file).c_str(), inMemory, group);
}

// The bytes of every fill, in fill order.
std::vector<uint8_t> Heard(const FakeSoundBuffer* buffer) {
    std::vector<uint8_t> heard;
    for (const FakeSoundBuffer::Fill& fill : buffer->fills) {
        heard.insert(heard.end(), fill.bytes.begin(), fill.bytes.end());
    }
    return heard;
}

bool AllZero(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    for (size_t i = from; i < to && i < bytes.size(); ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

TEST(SoundDevice, InitSetsUpThePrimaryBufferOnce) {
    FakeSound fake;
    fake.setFormatResult = E_FAIL;  // ignored
    SoundWorld world;
    EXPECT_TRUE(world.initResult);
    EXPECT_TRUE(world.manager->IsInitialised());
    EXPECT_EQ(static_cast<DWORD>(DSSCL_PRIORITY), fake.cooperativeLevel);
    EXPECT_EQ(sizeof(DSBUFFERDESC), fake.primaryDescSize);
    EXPECT_EQ(44100u, fake.primaryFormat.nSamplesPerSec);
    EXPECT_EQ(2u, fake.primaryFormat.nChannels);
    EXPECT_EQ(16u, fake.primaryFormat.wBitsPerSample);
    EXPECT_EQ(4u, fake.primaryFormat.nBlockAlign);
    EXPECT_EQ(176400u, fake.primaryFormat.nAvgBytesPerSec);
    EXPECT_TRUE(world.manager->Init());
    EXPECT_EQ(4u, fake.journal.size());
    EXPECT_EQ(0, world.outOfVideoMemoryReports);
}

TEST(SoundDevice, FailedSetUpRunsSilentAndReportsOnlyOutOfVideoMemory) {
    struct Case {
        const char* name;
        HRESULT FakeSound::*step;
        HRESULT result;
        int reports;
    } cases[] = {
        {"create", &FakeSound::createResult, DSERR_NODRIVER, 0},
        {"create", &FakeSound::createResult, kOutOfVideoMemory, 1},
        {"cooperative", &FakeSound::cooperativeResult, DSERR_INVALIDPARAM, 0},
        {"cooperative", &FakeSound::cooperativeResult, kOutOfVideoMemory, 1},
        {"primary", &FakeSound::primaryResult, DSERR_OUTOFMEMORY, 0},
        {"primary", &FakeSound::primaryResult, kOutOfVideoMemory, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSound fake;
        fake.*(c.step) = c.result;
        LogCapture log;
        SoundWorld world;
        EXPECT_FALSE(world.initResult);
        // The trace log says why the game is silent, with the device's error.
        char expected[96];
        snprintf(expected, sizeof(expected),
                 "Sound device could not be opened (error 0x%08X): the game runs without sound",
                 static_cast<unsigned>(c.result));
        EXPECT_EQ(std::vector<std::string>{expected}, log.Lines());
        EXPECT_EQ(nullptr, world.manager->GetDevice());
        EXPECT_EQ(c.reports, world.outOfVideoMemoryReports);
        // A device made before the failure is given back.
        EXPECT_EQ(c.step == &FakeSound::createResult ? 0 : 1, fake.deviceReleases);
        // Sounds still play, without a buffer.
        std::shared_ptr<TSound> sound = Load("tone_0_3.ogg");
        std::shared_ptr<TSoundInstance> instance = sound->Play(false);
        ASSERT_TRUE(instance);
        EXPECT_NE(nullptr, instance->GetStream());
        EXPECT_TRUE(fake.buffers.empty());
    }
}

TEST(SoundDevice, CreateMakesAPrimedBufferOfTwoSeconds) {
    FakeSound fake;
    SoundWorld world;
    struct Case {
        const char* file;
        DWORD bytes;
        WORD channels;
        DWORD rate;
    } cases[] = {{"tone_0_3.ogg", 352800, 2, 44100}, {"mono_22050.ogg", 88200, 1, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::shared_ptr<TSound> sound = Load(c.file);
        std::shared_ptr<TSoundInstance> instance = sound->Play(false);
        FakeSoundBuffer* buffer = fake.buffers.back();
        EXPECT_EQ(0x18180u, buffer->flags);
        EXPECT_EQ(sizeof(DSBUFFERDESC), buffer->descSize);
        ASSERT_EQ(c.bytes, buffer->memory.size());
        EXPECT_EQ(c.channels, buffer->format.nChannels);
        EXPECT_EQ(c.rate, buffer->format.nSamplesPerSec);
        EXPECT_FLOAT_EQ(2.0f, instance->GetStream()->GetBufferSeconds());
        ASSERT_EQ(2u, buffer->notes.size());
        EXPECT_EQ(0u, buffer->notes[0].dwOffset);
        EXPECT_EQ(c.bytes / 2, buffer->notes[1].dwOffset);
        // The first half holds the sound, then silence.
        const std::vector<uint8_t> reference = DecodeFixture(c.file);
        ASSERT_EQ(1u, buffer->fills.size());
        const std::vector<uint8_t>& primed = buffer->fills[0].bytes;
        ASSERT_EQ(c.bytes / 2, primed.size());
        const size_t audible = std::min(reference.size(), primed.size());
        EXPECT_EQ(0, std::memcmp(reference.data(), primed.data(), audible));
        EXPECT_TRUE(AllZero(primed, audible, primed.size()));
    }
}

TEST(SoundDevice, RefillChoosesTheHalfAwayFromThePlayCursor) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_2_01.ogg", false);
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(true);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    ASSERT_NE(nullptr, buffer);
    struct Step {
        DWORD play, write;
        int lockedAt;  // -1: nothing written
    } steps[] = {
        {0, 8820, static_cast<int>(kHalf)},     // playing the first half: fill the second
        {4410, 13230, -1},                      // second half filled already
        {kHalf - 8820, kHalf, -1},              // write cursor in the second half, play not yet
        {kHalf, kHalf + 8820, -1},              // play cursor exactly at the boundary
        {kHalf + 4, kHalf + 8824, 0},           // play in the second half: fill the first
        {kHalf + 9000, kHalf + 18000, -1},
        {100, 9000, static_cast<int>(kHalf)},   // wrapped: the second half again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.play);
        buffer->play = step.play;
        buffer->write = step.write;
        const size_t fills = buffer->fills.size();
        EXPECT_TRUE(stream->Update(false));
        if (step.lockedAt < 0) {
            EXPECT_EQ(fills, buffer->fills.size());
        } else {
            ASSERT_EQ(fills + 1, buffer->fills.size());
            EXPECT_EQ(static_cast<DWORD>(step.lockedAt), buffer->fills.back().offset);
            EXPECT_EQ(kHalf, buffer->fills.back().bytes.size());
        }
    }
}

TEST(SoundDevice, OneShotEffectEndsOneHalfAfterItsSilence) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_0_3.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(false);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    EXPECT_TRUE(stream->IsOneShot());
    EXPECT_EQ("Play(0)", buffer->calls.back());
    // The second half gets silence; the end comes when play enters it.
    buffer->play = 8820;
    buffer->write = 17640;
    EXPECT_TRUE(stream->Update(false));
    ASSERT_EQ(2u, buffer->fills.size());
    EXPECT_TRUE(AllZero(buffer->fills[1].bytes, 0, kHalf));
    buffer->play = kHalf + 8820;
    buffer->write = kHalf + 17640;
    EXPECT_FALSE(stream->Update(false));
    EXPECT_EQ("Stop", buffer->calls.back());
    EXPECT_FALSE(stream->HasSpooler());
}

TEST(SoundDevice, OneShotBufferThatStoppedByItselfHasEnded) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(false);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    buffer->play = 100;
    buffer->write = 200;
    EXPECT_TRUE(stream->Update(false));  // second half filled
    // Stopped at the end of the buffer: both cursors in the second half
    // again, equal.
    buffer->play = buffer->write = 1000;
    EXPECT_FALSE(stream->Update(false));
}

TEST(SoundDevice, StreamedSoundEndsOneBufferAfterItsLastData) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_2_01.ogg", false);
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(false);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    EXPECT_FALSE(stream->IsOneShot());
    EXPECT_EQ("Play(1)", buffer->calls.back());
    const DWORD cursors[][2] = {{0, 100}, {kHalf + 100, kHalf + 200}, {100, 200}, {kHalf + 100, kHalf + 200}};
    // Second second; then the last 0.01 s and silence; then a silent half.
    for (int i = 0; i < 3; ++i) {
        buffer->play = cursors[i][0];
        buffer->write = cursors[i][1];
        EXPECT_TRUE(stream->Update(false)) << i;
    }
    EXPECT_EQ(4u, buffer->fills.size());
    EXPECT_TRUE(AllZero(buffer->fills[3].bytes, 0, kHalf));
    const std::vector<uint8_t> heard = Heard(buffer);
    const std::vector<uint8_t> reference = DecodeFixture("tone_2_01.ogg");
    EXPECT_EQ(0, std::memcmp(reference.data(), heard.data(), reference.size()));
    EXPECT_TRUE(AllZero(heard, reference.size(), heard.size()));
    // Play enters the silent half: the last samples have been heard.
    buffer->play = cursors[3][0];
    buffer->write = cursors[3][1];
    EXPECT_FALSE(stream->Update(false));
}

TEST(SoundDevice, QueuedSoundFollowsWithoutAGap) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> first = Load("tone_0_7.ogg");
    std::shared_ptr<TSound> next = Load("tone_1_0.ogg", false);
    // Queued after the priming: the queued source takes over at the next
    // refill, from its first sample.
    std::shared_ptr<TSoundInstance> instance = first->Play(false);
    RecordingCallback callback;
    instance->QueueNext(&callback, next);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    // The priming happened before the queue: refill both halves now.
    buffer->play = 0;
    buffer->write = 100;
    EXPECT_TRUE(stream->Update(false));
    buffer->play = kHalf + 100;
    buffer->write = kHalf + 200;
    EXPECT_TRUE(stream->Update(false));
    const std::vector<uint8_t> a = DecodeFixture("tone_0_7.ogg");
    const std::vector<uint8_t> b = DecodeFixture("tone_1_0.ogg");
    const std::vector<uint8_t> heard = Heard(buffer);
    // First half: the first sound and silence (it was primed alone).
    ASSERT_EQ(3 * kHalf, heard.size());
    EXPECT_EQ(0, std::memcmp(a.data(), heard.data(), a.size()));
    EXPECT_TRUE(AllZero(heard, a.size(), kHalf));
    // Then the queued sound from its first sample, in full, then silence.
    EXPECT_EQ(0, std::memcmp(b.data(), heard.data() + kHalf, b.size()));
    EXPECT_TRUE(AllZero(heard, kHalf + b.size(), heard.size()));
    EXPECT_EQ(next, instance->GetCurrentSound());
    world.manager->DispatchCallbacks();
    ASSERT_EQ(1u, callback.events.size());
    EXPECT_FALSE(callback.events[0].next);
}

TEST(SoundDevice, QueuedSoundStartsInTheHalfWhereTheFirstEnds) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> first = Load("tone_1_5.ogg");
    std::shared_ptr<TSound> next = Load("tone_0_7.ogg", false);
    std::shared_ptr<TSoundInstance> instance = first->Play(false);
    RecordingCallback callback;
    instance->QueueNext(&callback, next);
    FakeSoundBuffer* buffer = fake.Buffer(0);
    buffer->play = 0;
    buffer->write = 100;
    EXPECT_TRUE(instance->GetStream()->Update(false));
    const std::vector<uint8_t> a = DecodeFixture("tone_1_5.ogg");
    const std::vector<uint8_t> b = DecodeFixture("tone_0_7.ogg");
    const std::vector<uint8_t> heard = Heard(buffer);
    ASSERT_EQ(2 * kHalf, heard.size());
    EXPECT_EQ(0, std::memcmp(a.data(), heard.data(), a.size()));
    // Sample by sample: the queued sound starts right after the last one.
    EXPECT_EQ(0, std::memcmp(b.data(), heard.data() + a.size(), 2 * kHalf - a.size()));
    EXPECT_EQ(next, instance->GetCurrentSound());
}

TEST(SoundDevice, VolumesReachTheBufferInHundredthsOfDecibel) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(true);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    struct Case {
        float volume;
        LONG hundredths;
    } cases[] = {{0.0f, -10000}, {-0.2f, -5000}, {2.0f, 0}, {0.5f, -2500}};
    for (const Case& c : cases) {
        stream->SetVolume(c.volume);
        EXPECT_EQ(c.hundredths, buffer->volumes.back()) << c.volume;
    }
    // Channel changes nudge first, then set the value.
    buffer->volumes.clear();
    world.manager->SetChannelVolume(0, 0.5f);
    EXPECT_EQ((std::vector<LONG>{-2750, -2500}), buffer->volumes);
    buffer->volumes.clear();
    world.manager->SetChannelVolume(0, 0.2f);
    EXPECT_EQ((std::vector<LONG>{-3750, -4000}), buffer->volumes);
}

TEST(SoundDevice, LostBufferIsRestoredBeforeItsVolumeIsSet) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(true);
    FakeSoundBuffer* buffer = fake.Buffer(0);
    buffer->lost = true;
    buffer->calls.clear();
    instance->GetStream()->SetVolume(1.0f);
    EXPECT_EQ((std::vector<std::string>{"Restore", "SetVolume(0)"}), buffer->calls);
}

TEST(SoundDevice, SoundStartedWhileInactiveWaitsForActivation) {
    FakeSound fake;
    SoundWorld world;
    world.manager->SetActive(false);
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(true);
    TSoundStream* stream = instance->GetStream();
    FakeSoundBuffer* buffer = fake.Buffer(0);
    EXPECT_FALSE(buffer->playing);
    EXPECT_TRUE(stream->IsPaused());
    EXPECT_TRUE(stream->IsSuspended());
    world.manager->SetActive(true);
    EXPECT_TRUE(buffer->playing);
    EXPECT_EQ(0u, buffer->play);
    EXPECT_FALSE(stream->IsPaused());
}

TEST(SoundDevice, MusicPausedByItsOwnerStaysPausedAcrossDeactivation) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> musicSound = Load("tone_1_5.ogg", false, 1001);
    std::shared_ptr<TSoundInstance> music = musicSound->Play(true);
    std::shared_ptr<TSound> effectSound = Load("tone_1_0.ogg", true, 1000);
    std::shared_ptr<TSoundInstance> effect = effectSound->Play(true);
    FakeSoundBuffer* musicBuffer = fake.Buffer(0);
    FakeSoundBuffer* effectBuffer = fake.Buffer(1);
    world.manager->PauseChannel(true, 1001);
    EXPECT_FALSE(musicBuffer->playing);
    world.manager->SetActive(false);
    EXPECT_FALSE(effectBuffer->playing);
    world.manager->SetActive(true);
    EXPECT_FALSE(musicBuffer->playing);
    EXPECT_TRUE(effectBuffer->playing);
    world.manager->PauseChannel(false, 1001);
    EXPECT_TRUE(musicBuffer->playing);
}

TEST(SoundDevice, FailedLockEndsTheStream) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(true);
    FakeSoundBuffer* buffer = fake.Buffer(0);
    buffer->lockResults.push_back(DSERR_BUFFERLOST);
    buffer->play = 0;
    buffer->write = 100;
    EXPECT_FALSE(instance->GetStream()->Update(false));
    EXPECT_EQ(0, world.outOfVideoMemoryReports);
}

TEST(SoundDevice, OutOfVideoMemoryOnTheWorkerIsReportedOnceOnTheMainThread) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(true);
    FakeSoundBuffer* buffer = fake.Buffer(0);
    buffer->lockResults.push_back(kOutOfVideoMemory);
    buffer->play = 0;
    buffer->write = 100;
    world.clock.Advance(600);
    std::thread worker([&] { world.manager->Update(true); });
    worker.join();
    EXPECT_EQ(0, world.outOfVideoMemoryReports);
    EXPECT_EQ(1u, world.manager->GetRetiredCount());
    world.manager->DispatchCallbacks();
    EXPECT_EQ(1, world.outOfVideoMemoryReports);
    world.manager->DispatchCallbacks();
    EXPECT_EQ(1, world.outOfVideoMemoryReports);
}

TEST(SoundDevice, HalfMadeBufferIsGivenBackAndTheStreamRunsOnItsClock) {
    FakeSound fake;
    fake.notifyResult = E_NOINTERFACE;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_0_3.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(false);
    ASSERT_EQ(1u, fake.buffers.size());
    // Only the world's own reference is left.
    EXPECT_EQ(1u, fake.Buffer(0)->RefCount());
    EXPECT_FALSE(instance->GetStream()->HasBuffer());
    RecordingCallback callback;
    instance->QueueNext(&callback, std::shared_ptr<TSound>());
    for (int i = 0; i < 10 && callback.events.empty(); ++i) world.Step(100);
    EXPECT_EQ(1u, callback.events.size());
}

TEST(SoundDevice, QueueRefusesASoundOfAnotherFormat) {
    FakeSound fake;
    SoundWorld world;
    std::shared_ptr<TSound> instanceSound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = instanceSound->Play(false);
    std::shared_ptr<TSound> mono = Load("mono_22050.ogg");
    RecordingCallback callback;
    instance->QueueNext(&callback, mono);
    EXPECT_FALSE(instance->GetQueuedSound());
    EXPECT_FALSE(instance->GetStream()->HasQueuedSpooler());
}

TEST(SoundDevice, StreamsReleaseTheirBuffersAndTheManagerItsDevice) {
    FakeSound fake;
    {
        SoundWorld world;
        std::shared_ptr<TSound> a = Load("tone_1_5.ogg");
        std::shared_ptr<TSound> b = Load("tone_1_0.ogg");
        a->Play(true);
        b->Play(true);
    }
    for (FakeSoundBuffer* buffer : fake.buffers) EXPECT_EQ(1u, buffer->RefCount());
    EXPECT_EQ(1, fake.deviceReleases);
}

}  // namespace
