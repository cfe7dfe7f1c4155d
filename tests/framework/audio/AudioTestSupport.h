// Support of the audio tests: a sound "world" (a manager without its worker
// installed as the program's, an asset registry and a settable application
// clock), the generated Ogg fixtures, reference decodes, a trace-log reader
// and a recording end-of-sound callback.
#ifndef VELM_TESTS_FRAMEWORK_AUDIO_AUDIOTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_AUDIO_AUDIOTESTSUPPORT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSound.h"
#include "framework/audio/TSoundCallBack.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundManager.h"
#include "framework/core/TAssetManager.h"
#include "tests/framework/core/FakeAppClock.h"

// "::audio/<file>": a fixture in the working folder's audio/ folder.
std::string Fixture(const char* file);
// The whole file decoded as the spoolers decode it (16-bit little-endian
// signed), through the decoder's own file reader.
std::vector<uint8_t> DecodeFixture(const char* file);

// The program's sound manager for one test. Without a device (the Windows
// build is given a device creation that fails) unless the test installs its
// own device first; Init is called unless told otherwise.
class SoundWorld {
public:
    explicit SoundWorld(bool init = true, TSoundManager::TWorkerMode mode = TSoundManager::kWithoutWorker);
    ~SoundWorld();
    SoundWorld(const SoundWorld&) = delete;
    SoundWorld& operator=(const SoundWorld&) = delete;

    // One worker step and one main-thread dispatch after ms of time.
    void Step(uint32_t ms);
    // Deletes the manager now (the services still name it while it goes).
    void DestroyManager();

    FakeAppClock clock;
    TAssetManager assets;
    TSoundManager* manager = nullptr;
    bool initResult = false;
    int outOfVideoMemoryReports = 0;
    bool reportOnMainThread = true;

    static SoundWorld* Current();

private:
    TSoundServices mPrevious;
};

// Makes Windows builds refuse the device (DirectSound under Wine would
// otherwise open the test machine's null device).
void UseNoSoundDevice();

// The trace log of one test, in a folder of its own.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // The text parts of the lines written so far.
    std::vector<std::string> Lines() const;

private:
    std::string mFolder;
};

struct SoundEvent {
    std::shared_ptr<TSoundInstance> instance;
    std::shared_ptr<TSound> next;
    uint32_t time;
};

class RecordingCallback : public TSoundCallBack {
public:
    void OnSoundEvent(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override;

    std::vector<SoundEvent> events;
    // Run after recording (may start or stop sounds).
    std::function<void(const SoundEvent&)> action;
    // Shared log of several callbacks, in call order.
    std::vector<std::string>* order = nullptr;
    std::string name;
};

#endif  // VELM_TESTS_FRAMEWORK_AUDIO_AUDIOTESTSUPPORT_H
