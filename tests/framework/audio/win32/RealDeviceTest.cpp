// The real DirectSound of the test machine (under Wine the tests' null ALSA
// device): the set-up succeeds and a sound plays through to its end
// notification. Bounded in time, no timing asserts (the null device runs
// faster than real time).
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/audio/TSound.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundStream.h"
#include "framework/audio/win32/SoundDevice.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace {

HWND gWindow = nullptr;

void* TestWindow() { return gWindow; }

TEST(SoundRealDevice, InitSucceedsAndASoundPlaysToItsCallback) {
    TDirectSoundCreateFunction previous = SetDirectSoundCreateFunction(&DirectSoundCreate);
    gWindow = CreateWindowExA(0, "STATIC", "sound test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, gWindow);
    {
        SoundWorld world(false, TSoundManager::kWithWorker);
        TSoundServices services = SetSoundServices(TSoundServices());
        services.mainWindow = &TestWindow;
        SetSoundServices(services);
        ASSERT_TRUE(world.manager->Init());
        std::shared_ptr<TSound> sound = TSound::Get(Fixture("tone_0_3.ogg").c_str(), true, 1000);
        ASSERT_TRUE(sound);
        std::shared_ptr<TSoundInstance> instance = sound->Play(false);
        ASSERT_TRUE(instance);
        ASSERT_NE(nullptr, instance->GetStream());
        EXPECT_TRUE(instance->GetStream()->HasBuffer());
        RecordingCallback callback;
        instance->QueueNext(&callback, std::shared_ptr<TSound>());
        // The worker refills; the application clock moves with real time.
        for (int i = 0; i < 1000 && callback.events.empty(); ++i) {
            Sleep(20);
            world.clock.Advance(20);
            world.manager->DispatchCallbacks();
        }
        EXPECT_EQ(1u, callback.events.size());
        EXPECT_EQ(nullptr, instance->GetStream());
    }
    DestroyWindow(gWindow);
    gWindow = nullptr;
    SetDirectSoundCreateFunction(previous);
}

}  // namespace
