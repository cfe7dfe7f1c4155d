// The sound manager, streams, instances and end notifications without a
// sound device: streams are timed by their clocks, the test steps the
// manager (no worker) and sets the application clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/audio/TSound.h"
#include "framework/audio/TSoundData.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/TSoundStream.h"
#include "framework/core/AppClock.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace {

const uint32_t kStepMs = 100;

std::shared_ptr<TSound> Load(const char* file, int32_t group = 0) {
    return TSound::Get(Fixture(file).c_str(), true, group);
}

// Steps until the callback has count events or limit ms have passed.
void StepUntil(SoundWorld& world, const RecordingCallback& callback, size_t count, uint32_t limit) {
    for (uint32_t waited = 0; waited < limit && callback.events.size() < count; waited += kStepMs) {
        world.Step(kStepMs);
    }
}

TEST(SoundManager, WithoutADeviceInitFailsAndEveryStreamIsTimedByItsClock) {
    SoundWorld world;
    EXPECT_FALSE(world.initResult);
    EXPECT_FALSE(world.manager->IsInitialised());
    EXPECT_FALSE(world.manager->Init());
    std::shared_ptr<TSound> sound = Load("frames_88200.ogg");
    ASSERT_TRUE(sound);
    const uint32_t start = world.clock.Get();
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_TRUE(instance);
    ASSERT_NE(nullptr, instance->GetStream());
    EXPECT_FALSE(instance->GetStream()->HasBuffer());
    RecordingCallback callback;
    instance->QueueNext(&callback, std::shared_ptr<TSound>());
    StepUntil(world, callback, 1, 10000);
    ASSERT_EQ(1u, callback.events.size());
    // Refill passes come every 600 ms of 100 ms steps (the gate is "more
    // than 500 ms"); the first one after 2.0 s is at 2.4 s, and its retired
    // stream is released by the dispatch of the same turn.
    EXPECT_EQ(2400u, callback.events[0].time - start);
    EXPECT_EQ(instance, callback.events[0].instance);
    EXPECT_FALSE(callback.events[0].next);
    EXPECT_EQ(nullptr, instance->GetStream());
    EXPECT_EQ(0u, world.manager->GetStreamCount());
}

TEST(SoundManager, PausedTimeDoesNotCountTowardsTheEnd) {
    SoundWorld world;
    std::shared_ptr<TSound> sound = Load("frames_88200.ogg", 1001);
    ASSERT_TRUE(sound);
    const uint32_t start = world.clock.Get();
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    RecordingCallback callback;
    instance->QueueNext(&callback, std::shared_ptr<TSound>());
    for (int i = 0; i < 10; ++i) world.Step(kStepMs);
    world.manager->PauseChannel(true, 1001);
    for (int i = 0; i < 30; ++i) world.Step(kStepMs);
    EXPECT_TRUE(callback.events.empty());
    world.manager->PauseChannel(false, 1001);
    StepUntil(world, callback, 1, 10000);
    ASSERT_EQ(1u, callback.events.size());
    const uint32_t ended = callback.events[0].time - start;
    EXPECT_GT(ended, 5000u);
    EXPECT_LE(ended, 5600u);
}

// Without a device; the owner pauses the music before the deactivation or
// while the application is inactive: either way the pause is the owner's
// and outlasts the reactivation, while the effect resumes.
TEST(SoundManager, OwnersPauseOutlastsADeactivation) {
    for (const bool pauseWhileInactive : {false, true}) {
        SCOPED_TRACE(pauseWhileInactive ? "paused while inactive" : "paused before");
        SoundWorld world;
        std::shared_ptr<TSound> music = Load("tone_1_5.ogg", 1001);
        std::shared_ptr<TSound> effect = Load("tone_1_0.ogg", 1000);
        std::shared_ptr<TSoundInstance> musicPlay = music->Play(true);
        std::shared_ptr<TSoundInstance> effectPlay = effect->Play(true);
        TSoundStream* musicStream = musicPlay->GetStream();
        TSoundStream* effectStream = effectPlay->GetStream();
        if (!pauseWhileInactive) world.manager->PauseChannel(true, 1001);
        world.manager->SetActive(false);
        if (pauseWhileInactive) world.manager->PauseChannel(true, 1001);
        EXPECT_TRUE(musicStream->IsPaused());
        EXPECT_TRUE(effectStream->IsPaused());
        world.manager->SetActive(true);
        EXPECT_TRUE(musicStream->IsPaused());
        EXPECT_FALSE(effectStream->IsPaused());
        // The paused music's clock stands still: it does not end.
        for (int i = 0; i < 40; ++i) world.Step(kStepMs);
        EXPECT_EQ(musicStream, musicPlay->GetStream());
        world.manager->PauseChannel(false, 1001);
        EXPECT_FALSE(musicStream->IsPaused());
    }
}

TEST(SoundManager, VolumesAreMasterTimesChannel) {
    SoundWorld world;
    EXPECT_FLOAT_EQ(1.0f, world.manager->GetVolume(-1));
    world.manager->SetMasterVolume(0.5f);
    world.manager->SetChannelVolume(1001, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, world.manager->GetVolume(-1));
    EXPECT_FLOAT_EQ(0.25f, world.manager->GetVolume(1001));
    EXPECT_FLOAT_EQ(0.5f, world.manager->GetVolume(1000));
    world.manager->SetChannelVolume(1001, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, world.manager->GetVolume(1001));
}

TEST(SoundManager, VolumeToHundredthsOfDecibel) {
    struct Case {
        float volume;
        int32_t hundredths;
    } cases[] = {{1.0f, 0},      {0.5f, -2500}, {0.1f, -4500},  {0.45f, -2750},
                 {0.0f, -10000}, {-0.2f, -5000}, {2.0f, 0},      {0.25f, -3750},
                 {0.001f, -4995}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.hundredths, SoundVolumeToHundredths(c.volume)) << c.volume;
    }
}

TEST(SoundManager, BufferSizesAreWholeMultiplesOfEightWithinLimits) {
    struct Case {
        uint32_t bytesPerSecond;
        float seconds;
        uint32_t bytes;
    } cases[] = {{176400, 2.0f, 352800}, {44100, 2.0f, 88200}, {1, 1.0f, 8},
                 {0, 1.0f, 4},           {3, 1.5f, 8},          {0x7FFFFFFF, 100.0f, 0x0FFFFFFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, SoundBufferBytes(c.bytesPerSecond, c.seconds)) << c.bytesPerSecond;
    }
}

TEST(SoundManager, ExplicitStopCallsBackBeforeItReturns) {
    SoundWorld world;
    std::shared_ptr<TSound> sound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = sound->Play(true);
    RecordingCallback callback;
    instance->QueueNext(&callback, std::shared_ptr<TSound>());
    instance->Stop();
    ASSERT_EQ(1u, callback.events.size());
    EXPECT_EQ(instance, callback.events[0].instance);
    EXPECT_EQ(nullptr, instance->GetStream());
    EXPECT_EQ(0u, world.manager->GetStreamCount());
    // The stopped instance is no longer the sound's.
    EXPECT_FALSE(sound->Stop());
}

TEST(SoundManager, SoundStopStopsEveryInstance) {
    SoundWorld world;
    std::shared_ptr<TSound> sound = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> a = sound->Play(true);
    std::shared_ptr<TSoundInstance> b = sound->Play(false);
    EXPECT_EQ(2u, world.manager->GetStreamCount());
    EXPECT_TRUE(sound->Stop());
    EXPECT_EQ(0u, world.manager->GetStreamCount());
    EXPECT_EQ(nullptr, a->GetStream());
    EXPECT_EQ(nullptr, b->GetStream());
}

TEST(SoundManager, ReleasedInstanceKeepsPlayingAndEndsSilently) {
    SoundWorld world;
    std::shared_ptr<TSound> sound = Load("tone_0_3.ogg");
    sound->Play(false);
    EXPECT_EQ(1u, world.manager->GetStreamCount());
    for (int i = 0; i < 10; ++i) world.Step(kStepMs);
    EXPECT_EQ(0u, world.manager->GetStreamCount());
}

TEST(SoundManager, DestroyedCallbackObjectIsNeverCalled) {
    SoundWorld world;
    std::shared_ptr<TSound> sound = Load("tone_0_3.ogg");
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    std::unique_ptr<RecordingCallback> callback(new RecordingCallback);
    instance->QueueNext(callback.get(), std::shared_ptr<TSound>());
    callback.reset();
    EXPECT_EQ(nullptr, instance->GetCallback());
    for (int i = 0; i < 10; ++i) world.Step(kStepMs);
    EXPECT_EQ(nullptr, instance->GetStream());
}

TEST(SoundManager, DyingManagerAndDyingSoundCallNothing) {
    RecordingCallback callback;
    {
        SoundWorld world;
        std::shared_ptr<TSound> sound = Load("tone_1_5.ogg");
        std::shared_ptr<TSoundInstance> instance = sound->Play(true);
        instance->QueueNext(&callback, std::shared_ptr<TSound>());
        world.DestroyManager();
        EXPECT_EQ(nullptr, instance->GetStream());
    }
    {
        SoundWorld world;
        std::shared_ptr<TSound> sound = Load("tone_1_5.ogg");
        std::shared_ptr<TSoundInstance> instance = sound->Play(true);
        instance->QueueNext(&callback, std::shared_ptr<TSound>());
        sound.reset();
        EXPECT_EQ(nullptr, instance->GetStream());
        EXPECT_EQ(0u, world.manager->GetStreamCount());
    }
    EXPECT_TRUE(callback.events.empty());
}

TEST(SoundManager, StreamsEndingInOnePassRetireLaterCreatedFirst) {
    SoundWorld world;
    std::shared_ptr<TSound> sound = Load("tone_0_3.ogg");
    std::vector<std::string> order;
    RecordingCallback first, second;
    first.name = "first";
    second.name = "second";
    first.order = second.order = &order;
    std::shared_ptr<TSoundInstance> earlier = sound->Play(false);
    std::shared_ptr<TSoundInstance> later = sound->Play(false);
    earlier->QueueNext(&first, std::shared_ptr<TSound>());
    later->QueueNext(&second, std::shared_ptr<TSound>());
    // The retired streams wait for the main thread.
    world.clock.Advance(600);
    world.manager->Update(true);
    EXPECT_EQ(0u, world.manager->GetStreamCount());
    EXPECT_EQ(2u, world.manager->GetRetiredCount());
    EXPECT_TRUE(order.empty());
    world.manager->DispatchCallbacks();
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), order);
    EXPECT_EQ(0u, world.manager->GetRetiredCount());
}

TEST(SoundManager, QueuedSoundTakesOverAndCallbacksMayStopTheNextStream) {
    SoundWorld world;
    std::shared_ptr<TSound> first = Load("tone_0_3.ogg");
    std::shared_ptr<TSound> queued = Load("tone_1_0.ogg");
    std::shared_ptr<TSound> other = Load("tone_1_5.ogg");
    std::shared_ptr<TSoundInstance> instance = first->Play(false);
    std::shared_ptr<TSoundInstance> otherPlay = other->Play(true);
    RecordingCallback switched, stopped;
    instance->QueueNext(&switched, queued);
    otherPlay->QueueNext(&stopped, std::shared_ptr<TSound>());
    EXPECT_EQ(queued, instance->GetQueuedSound());
    // At the switch the callback stops the stream after its own in the list.
    switched.action = [&](const SoundEvent&) {
        if (switched.events.size() == 1) otherPlay->Stop();
    };
    world.Step(600);
    ASSERT_EQ(1u, switched.events.size());
    EXPECT_FALSE(switched.events[0].next);
    ASSERT_EQ(1u, stopped.events.size());
    // The instance plays on, now with the queued sound.
    EXPECT_NE(nullptr, instance->GetStream());
    EXPECT_EQ(queued, instance->GetCurrentSound());
    EXPECT_FALSE(instance->GetQueuedSound());
    EXPECT_EQ(1u, world.manager->GetStreamCount());
    // Stopping through the sound it switched away from leaves it playing.
    EXPECT_TRUE(first->StopInstance(instance));
    EXPECT_NE(nullptr, instance->GetStream());
    // It keeps its callback: its final end is reported too.
    StepUntil(world, switched, 2, 5000);
    EXPECT_EQ(2u, switched.events.size());
    EXPECT_EQ(nullptr, instance->GetStream());
}

TEST(SoundManager, StoppingAQueuedSoundThatDidNotPlayReportsIt) {
    SoundWorld world;
    std::shared_ptr<TSound> first = Load("tone_1_5.ogg");
    std::shared_ptr<TSound> queued = Load("tone_1_0.ogg");
    std::shared_ptr<TSoundInstance> instance = first->Play(false);
    RecordingCallback callback;
    instance->QueueNext(&callback, queued);
    // Queuing again replaces the queued sound.
    instance->QueueNext(&callback, queued);
    instance->Stop();
    ASSERT_EQ(1u, callback.events.size());
    EXPECT_EQ(queued, callback.events[0].next);
}

TEST(SoundManager, UninitialisedManagerWithWorkerModeGoesAtOnce) {
    // Never initialised: no worker was started, so there is nothing to wait for.
    SoundWorld world(false, TSoundManager::kWithWorker);
    std::shared_ptr<TSound> sound = Load("tone_1_5.ogg");
    RecordingCallback callback;
    sound->Play(true)->QueueNext(&callback, std::shared_ptr<TSound>());
    world.DestroyManager();
    EXPECT_TRUE(callback.events.empty());
}

// Marks the worker thread: armed on the worker's first clock reading, it
// records the thread's exit when the thread's own objects go.
struct WorkerExitWitness {
    static inline std::atomic<bool> armed{false};
    static inline std::atomic<bool> exited{false};
    static inline std::thread::id mainThread;
    static inline TAppClockSource previous = nullptr;
    bool active = false;
    ~WorkerExitWitness() {
        if (active) exited = true;
    }
    static uint32_t Read() {
        if (std::this_thread::get_id() != mainThread) {
            thread_local WorkerExitWitness witness;
            witness.active = true;
            armed = true;
        }
        return previous();
    }
};

TEST(SoundManager, WorkerEndsWhenTheManagerGoes) {
    SoundWorld world(true, TSoundManager::kWithWorker);
    WorkerExitWitness::mainThread = std::this_thread::get_id();
    WorkerExitWitness::previous = SetAppClockSource(&WorkerExitWitness::Read);
    std::shared_ptr<TSound> sound = Load("tone_0_3.ogg");
    sound->Play(true);
    // The worker reads the clock every turn; wait for its first turn (the
    // bound only keeps a broken build from hanging).
    for (int i = 0; i < 30000 && !WorkerExitWitness::armed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WorkerExitWitness::armed);
    EXPECT_FALSE(WorkerExitWitness::exited);
    world.DestroyManager();
    // Gone means joined: the worker thread has ended, not merely been told to.
    EXPECT_TRUE(WorkerExitWitness::exited);
    SetAppClockSource(WorkerExitWitness::previous);
}

// A callback attached with a queued sound is told of the switch; destroyed
// after it, it must not be called at the final end of the queued sound.
TEST(SoundManager, CallbackDestroyedAfterASwitchIsNotCalledAtTheEnd) {
    SoundWorld world;
    std::shared_ptr<TSound> first = Load("tone_0_3.ogg");
    std::shared_ptr<TSound> queued = Load("tone_0_3.ogg", 7);
    std::shared_ptr<TSoundInstance> instance = first->Play(false);
    std::unique_ptr<RecordingCallback> callback(new RecordingCallback);
    instance->QueueNext(callback.get(), queued);
    StepUntil(world, *callback, 1, 5000);
    ASSERT_EQ(1u, callback->events.size());
    ASSERT_NE(nullptr, instance->GetStream());
    EXPECT_EQ(queued, instance->GetCurrentSound());
    callback.reset();
    EXPECT_EQ(nullptr, instance->GetCallback());
    for (int i = 0; i < 50 && instance->GetStream() != nullptr; ++i) world.Step(kStepMs);
    EXPECT_EQ(nullptr, instance->GetStream());
}

TEST(SoundManager, PlayWithoutAManagerLogsAndGivesNothing) {
    std::shared_ptr<TSound> sound;
    {
        SoundWorld world(false);
        sound = Load("tone_0_3.ogg");
        ASSERT_TRUE(sound);
    }
    LogCapture log;
    EXPECT_FALSE(sound->Play(false));
    EXPECT_EQ((std::vector<std::string>{"No Sound Manager"}), log.Lines());
}

}  // namespace
