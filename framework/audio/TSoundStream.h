// TSoundStream: one playing use of sound data. A DirectSound secondary
// buffer of about two seconds, fed half by half from a spooler, with an
// optional queued spooler that continues the current one without a gap.
// Without a device there is no buffer: the stream's clock alone times it,
// so its end still comes when its source's duration has passed.
//
// Owned by the sound manager's stream list from construction; refilled on
// the worker thread; started, paused, stopped and queued on the main thread;
// every operation runs under the sound lock.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDSTREAM_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDSTREAM_H

#include <cstdint>
#include <memory>

#include "framework/core/TClock.h"

class TSoundInstance;
class TSoundManager;
class TStreamNotify;
class TStreamSpooler;
struct TSoundBuffer;

// Buffer sizes DirectSound accepts (DSBSIZE_MIN, DSBSIZE_MAX).
const uint32_t kSoundBufferMinBytes = 4;
const uint32_t kSoundBufferMaxBytes = 0x0FFFFFFF;

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
public:
    // Registers the stream with the current sound manager, which owns it
    // from then on; the spooler belongs to the stream.
    TSoundStream(TStreamSpooler* spooler, bool loop, int32_t channel,
                 const std::shared_ptr<TStreamNotify>& data);
    // Notifies the finished, current and next data, detaches the instance
    // and releases the buffer.
    virtual ~TSoundStream();
    TSoundStream(const TSoundStream&) = delete;
    TSoundStream& operator=(const TSoundStream&) = delete;

    // Makes the buffer and primes its first half. false (and no buffer)
    // without a device or when DirectSound refuses.
    bool Create(uint32_t samplesPerSecond, uint32_t channels, uint32_t bitsPerSample,
                float seconds);
    // One refill step; false: the stream has finished.
    bool Update(bool prime);
    void Play(bool oneShot);
    void Pause(bool pause);
    // Pause for a deactivated application; leaves streams paused by their
    // owner alone.
    void Suspend(bool suspend);
    // Stops playing. retainForDispatch: the stream is retired and released
    // (and its end notified) at the next DispatchCallbacks; otherwise it is
    // removed at once, and destroyed here when that was its last reference.
    void Stop(bool retainForDispatch);
    void SetVolume(float volume);
    // Queues a continuation; false when the stream has played out or the
    // format differs (the caller keeps the spooler).
    bool SetNext(const std::shared_ptr<TStreamNotify>& next, TStreamSpooler* spooler);
    // Makes the queued source current (sound lock held).
    void SwitchToNext();

    void SetInstance(const std::shared_ptr<TSoundInstance>& instance) { mInstance = instance; }
    std::shared_ptr<TSoundInstance> GetInstance() const { return mInstance.lock(); }
    void SetFinishedData(const std::shared_ptr<TStreamNotify>& data) { mFinishedData = data; }
    std::shared_ptr<TStreamNotify> GetFinishedData() const { return mFinishedData.lock(); }
    std::shared_ptr<TStreamNotify> GetCurrentData() const { return mCurrentData.lock(); }
    std::shared_ptr<TStreamNotify> GetNextData() const { return mNextData.lock(); }

    int32_t GetChannel() const { return mChannel; }
    bool HasBuffer() const;
    bool IsPaused() const { return mPaused; }
    bool IsSuspended() const { return mSuspended; }
    bool IsOneShot() const { return mOneShot; }
    bool IsSourceEnded() const { return mSourceEnded; }
    uint32_t GetBufferBytes() const { return mBufferBytes; }
    float GetBufferSeconds() const { return mBufferSeconds; }
    int32_t GetBytesLeftAfterEnd() const { return mBytesLeftAfterEnd; }
    bool HasSpooler() const { return mSpooler != nullptr; }
    bool HasQueuedSpooler() const { return mQueuedSpooler != nullptr; }

private:
    bool UpdateWithoutBuffer();
    // Reads the spooler into a locked region, switching to the queued
    // source without a gap when the current one ends inside it.
    void FillRegion(uint8_t* region, int32_t bytes);
    void DisposeSpooler();
    void DisposeQueuedSpooler();

    // Platform half: the DirectSound buffer (win32/), or none (native).
    TSoundBuffer* NewBuffer();
    void DeleteBuffer();
    bool CreateBuffer(uint32_t samplesPerSecond, uint32_t channels, uint32_t bitsPerSample,
                      float seconds);
    bool UpdateBuffer(bool prime);
    void StartBuffer();
    void StopBuffer();
    void SetBufferVolume(int32_t hundredthsOfDecibel);
    bool SameFormat(const std::shared_ptr<TStreamNotify>& next) const;

    TStreamSpooler* mSpooler;
    TStreamSpooler* mQueuedSpooler;
    std::weak_ptr<TStreamNotify> mCurrentData;
    std::weak_ptr<TStreamNotify> mNextData;
    std::weak_ptr<TStreamNotify> mFinishedData;
    TSoundBuffer* mBuffer;
    std::weak_ptr<TSoundInstance> mInstance;
    bool mSourceEnded;
    bool mOneShot;
    uint32_t mBufferBytes;
    float mBufferSeconds;
    int32_t mBytesLeftAfterEnd;
    int32_t mChannel;
    bool mLoop;
    bool mPaused;
    bool mSuspended;
    bool mCreated;
    TClock mClock;
    int32_t mLastHalf;
    uint32_t mSamplesPerSecond;
    uint32_t mChannels;
};

// The DirectSound volume for a volume in 0..1: -5000 x (1 - v) hundredths
// of a decibel, truncated; exactly 0 is silence (-10000); a negative volume
// counts as 0 but is not silence (-5000).
int32_t SoundVolumeToHundredths(float volume);
const int32_t kSoundVolumeSilence = -10000;
// The buffer size for seconds of sound: rounded to whole bytes, then up to a
// multiple of 8, within kSoundBufferMinBytes..kSoundBufferMaxBytes.
uint32_t SoundBufferBytes(uint32_t bytesPerSecond, float seconds);

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDSTREAM_H
