// TSoundManager: the owner of the sound device, the playing streams, the
// worker thread that keeps their buffers filled, the master and channel
// volumes, and the delivery of end-of-sound notifications on the main
// thread. One per process; the framework creates it, calls Init once and
// hands it out; the audio classes reach it through CurrentSoundManager().
//
// Every change of the stream lists, the volumes and any stream happens under
// the sound lock (Lock/Unlock, TSoundLock), which is recursive per thread:
// the worker holds it around Update while each stream's Update takes it
// again, and callbacks run under it and may start or stop sounds.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDMANAGER_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDMANAGER_H

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "framework/core/TClock.h"

class TSoundStream;
struct IDirectSound;
struct IDirectSoundBuffer;

// The Win32 mutex that is the sound lock.
extern const char kSoundManagerMutexName[];
// Worker turn and refill gate, in milliseconds.
const uint32_t kSoundWorkerSleepMs = 50;
const uint32_t kSoundRefillIntervalMs = 500;

class TSoundManager {
public:
    // Whether Init starts the worker thread (tests step the manager by hand).
    enum TWorkerMode { kWithWorker, kWithoutWorker };

    // Its clock, state and the sound lock. Starts nothing.
    TSoundManager();
    explicit TSoundManager(TWorkerMode mode);
    // Stops the worker and waits for it, then destroys every stream without
    // calling end-of-sound callbacks.
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // First call: starts the worker thread and DirectSound on the main
    // window; later calls do nothing more. false: the program runs silent
    // and streams are timed by their own clocks.
    bool Init();
    // false when the window is minimised or the application deactivated,
    // true when shown or activated again.
    void SetActive(bool active);
    // Runs the pending end-of-sound callbacks on the calling (main) thread.
    void DispatchCallbacks();

    void Lock();
    void Unlock();
    // One refill pass (the worker's step); finished streams are retired for
    // the main thread (retainFinished) or removed at once.
    void Update(bool retainFinished);

    // master x the channel's volume; the master alone for a channel without
    // a volume of its own (so -1 is the master).
    float GetVolume(int32_t channel);
    void SetMasterVolume(float volume);
    void SetChannelVolume(int32_t channel, float volume);
    // Pauses or resumes every stream of the channel; -1: every stream.
    void PauseChannel(bool pause, int32_t channel);

    // For the streams.
    void AddStream(TSoundStream* stream);
    void RemoveStream(TSoundStream* stream);
    void RetireStream(TSoundStream* stream);
    void ApplyVolume(TSoundStream* stream);
    void ApplyVolumes();
    // A DirectSound call failed with code: the out-of-video-memory code is
    // reported on the main thread, at the next DispatchCallbacks (or at once
    // when the caller is Init).
    void NoteFailure(int32_t code);

    bool IsInitialised() const { return mInitialised; }
    bool IsShuttingDown() const { return mShuttingDown; }
    bool IsApplicationActive() const { return mApplicationActive; }
    IDirectSound* GetDevice() const { return mDevice; }
    size_t GetStreamCount() const { return mStreams.size(); }
    size_t GetRetiredCount() const { return mRetired.size(); }

    // The worker thread's loop over manager (a TSoundManager*): update, then
    // sleep, until the stop request.
    static void WorkerMain(void* manager);

private:
    typedef std::list<std::shared_ptr<TSoundStream>> TStreamList;

    void Construct();

    // Platform half (win32/, or the device-less native one).
    void* CreateLock();
    void CloseLock();
    bool StartWorker();
    void JoinWorker();
    static void WorkerSleep(uint32_t ms);
    // Device, cooperative level, primary buffer and its format; false with
    // the failing code in *failure.
    bool OpenDevice(int32_t* failure);
    void CloseDevice();

    TClock mClock;
    TWorkerMode mWorkerMode;
    bool mInitialised;
    bool mShuttingDown;
    bool mApplicationActive;
    IDirectSound* mDevice;
    IDirectSoundBuffer* mPrimaryBuffer;
    TStreamList mStreams;
    TStreamList mRetired;
    float mMasterVolume;
    std::map<int32_t, float> mChannelVolumes;
    void* mWorker;
    std::atomic<bool> mStopRequest;
    std::atomic<bool> mOutOfVideoMemoryPending;
    void* mLock;
};

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDMANAGER_H
