#include "framework/audio/TSoundStream.h"

#include <cmath>
#include <cstring>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundData.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundLock.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/TStreamSpooler.h"

namespace {
const double kSilenceRangeHundredths = 5000.0;
}  // namespace

int32_t SoundVolumeToHundredths(float volume) {
    if (volume == 0.0f) return kSoundVolumeSilence;
    double v = volume;
    if (v < 0.0) v = 0.0;
    if (v > 1.0) v = 1.0;
    double hundredths = -kSilenceRangeHundredths * (1.0 - v);
    // Volumes arrive as floats: 0.1 is 0.100000001, which must still give
    // -4500 and not -4499. Values within float noise of a whole number
    // take that number; the rest truncate toward zero.
    const double nearest = std::floor(hundredths + 0.5);
    if (std::fabs(hundredths - nearest) < 0.01) hundredths = nearest;
    return static_cast<int32_t>(hundredths);
}

uint32_t SoundBufferBytes(uint32_t bytesPerSecond, float seconds) {
    double bytes = std::floor(static_cast<double>(bytesPerSecond) * seconds + 0.5);
    if (bytes < 0.0) bytes = 0.0;
    if (bytes > kSoundBufferMaxBytes) bytes = kSoundBufferMaxBytes;
    uint32_t whole = static_cast<uint32_t>(bytes);
    whole = (whole + 7u) & ~7u;
    if (whole < kSoundBufferMinBytes) whole = kSoundBufferMinBytes;
    if (whole > kSoundBufferMaxBytes) whole = kSoundBufferMaxBytes;
    return whole;
}

TSoundStream::TSoundStream(TStreamSpooler* spooler, bool loop, int32_t channel,
                           const std::shared_ptr<TStreamNotify>& data)
    : mSpooler(spooler),
      mQueuedSpooler(nullptr),
      mCurrentData(data),
      mBuffer(nullptr),
      mSourceEnded(true),
      mOneShot(false),
      mBufferBytes(0),
      mBufferSeconds(0.0f),
      mBytesLeftAfterEnd(0),
      mChannel(channel),
      mLoop(loop),
      mPaused(false),
      mSuspended(false),
      mCreated(false),
      mLastHalf(0),
      mSamplesPerSecond(0),
      mChannels(0) {
    mBuffer = NewBuffer();
    if (TSoundManager* manager = CurrentSoundManager()) manager->AddStream(this);
}

TSoundStream::~TSoundStream() {
    DisposeSpooler();
    // Each data is notified while it lives; the notification clears the
    // finished data, so read each one at its turn.
    if (std::shared_ptr<TStreamNotify> finished = mFinishedData.lock()) finished->OnStreamEvent(this);
    if (std::shared_ptr<TStreamNotify> current = mCurrentData.lock()) current->OnStreamEvent(this);
    if (std::shared_ptr<TStreamNotify> next = mNextData.lock()) next->OnStreamEvent(this);
    DisposeQueuedSpooler();
    if (std::shared_ptr<TSoundInstance> instance = mInstance.lock()) instance->SetStream(nullptr);
    DeleteBuffer();
}

void TSoundStream::DisposeSpooler() {
    if (mSpooler != nullptr) mSpooler->Dispose();
    mSpooler = nullptr;
}

void TSoundStream::DisposeQueuedSpooler() {
    if (mQueuedSpooler != nullptr) mQueuedSpooler->Dispose();
    mQueuedSpooler = nullptr;
}

bool TSoundStream::Create(uint32_t samplesPerSecond, uint32_t channels, uint32_t bitsPerSample,
                          float seconds) {
    TSoundManager* manager = CurrentSoundManager();
    if (manager == nullptr || !manager->IsInitialised()) return false;
    TSoundLock lock;
    if (!CreateBuffer(samplesPerSecond, channels, bitsPerSample, seconds)) return false;
    mSamplesPerSecond = samplesPerSecond;
    mChannels = channels;
    mBytesLeftAfterEnd = static_cast<int32_t>(mBufferBytes);
    mSourceEnded = false;
    mCreated = true;
    Update(true);
    return true;
}

bool TSoundStream::Update(bool prime) {
    TSoundLock lock;
    if (!HasBuffer()) return UpdateWithoutBuffer();
    return UpdateBuffer(prime);
}

bool TSoundStream::UpdateWithoutBuffer() {
    if (mSpooler == nullptr) return true;
    const double elapsed = mClock.Now() / 1000.0;
    if (mSpooler->GetDuration() >= elapsed) return true;
    if (mQueuedSpooler != nullptr || mLoop) {
        // A looped sound starts over; a queued one takes over.
        if (mQueuedSpooler != nullptr) SwitchToNext();
        mClock.Reset();
        mClock.Resume();
        return true;
    }
    return false;
}

void TSoundStream::FillRegion(uint8_t* region, int32_t bytes) {
    int32_t count = 0;
    bool more = false;
    if (mSpooler != nullptr) {
        more = mSpooler->Read(bytes, region, &count, mLoop);
    } else {
        std::memset(region, 0, bytes);
    }
    mSourceEnded = !more;
    if (mSourceEnded && mQueuedSpooler != nullptr) {
        SwitchToNext();
        if (count < bytes) {
            // The queued source goes on right after the last sample.
            mSpooler->Rewind();
            int32_t rest = 0;
            mSourceEnded = !mSpooler->Read(bytes - count, region + count, &rest, mLoop);
        }
    }
}

void TSoundStream::SwitchToNext() {
    DisposeSpooler();
    mSpooler = mQueuedSpooler;
    mQueuedSpooler = nullptr;
    mSourceEnded = false;
    // The new source gets the whole tail of its own when it ends.
    if (mCreated) mBytesLeftAfterEnd = static_cast<int32_t>(mBufferBytes);
    mFinishedData = mCurrentData;
    if (std::shared_ptr<TSoundInstance> instance = mInstance.lock()) {
        instance->SetCurrentSound(instance->GetQueuedSound());
        instance->SetQueuedSound(std::shared_ptr<TSound>());
        instance->SetStream(this);
    }
    mCurrentData = mNextData;
    mNextData.reset();
}

void TSoundStream::Play(bool oneShot) {
    TSoundLock lock;
    if (oneShot) mOneShot = true;
    if (HasBuffer()) {
        TSoundManager* manager = CurrentSoundManager();
        if (manager != nullptr) SetVolume(manager->GetVolume(mChannel));
        if (manager != nullptr && !manager->IsApplicationActive()) {
            // Starts when the application is active again.
            mPaused = true;
            mSuspended = true;
        } else {
            StartBuffer();
        }
    }
    mClock.Reset();
    mClock.Resume();
}

void TSoundStream::Pause(bool pause) {
    TSoundLock lock;
    if (HasBuffer()) {
        if (pause) {
            mPaused = true;
            StopBuffer();
            mSuspended = false;
            mClock.Pause();
        } else {
            mPaused = false;
            Play(mOneShot);
            mClock.Resume();
        }
        return;
    }
    // Without a buffer the clock is the playback: time spent paused does not
    // count. The flag lets Suspend tell an owner's pause from its own; as
    // with a buffer, a pause made while suspended is the owner's, so
    // reactivation leaves it standing.
    mPaused = pause;
    if (pause) {
        mSuspended = false;
        mClock.Pause();
    } else {
        mClock.Resume();
    }
}

void TSoundStream::Suspend(bool suspend) {
    if (suspend) {
        if (!mPaused) {
            Pause(true);
            mSuspended = true;
        }
    } else if (mSuspended) {
        Pause(false);
        mSuspended = false;
    }
}

void TSoundStream::Stop(bool retainForDispatch) {
    TSoundLock lock;
    StopBuffer();
    DisposeQueuedSpooler();
    mNextData.reset();
    // Held to the end of the call: removing the stream may drop the list's
    // reference, and this object must outlive the manager's call.
    std::shared_ptr<TSoundStream> self = weak_from_this().lock();
    TSoundManager* manager = CurrentSoundManager();
    if (manager == nullptr) return;
    if (retainForDispatch) {
        manager->RetireStream(this);
    } else {
        manager->RemoveStream(this);
    }
}

void TSoundStream::SetVolume(float volume) {
    TSoundLock lock;
    const int32_t hundredths = SoundVolumeToHundredths(volume);
    if (HasBuffer()) SetBufferVolume(hundredths);
}

bool TSoundStream::SameFormat(const std::shared_ptr<TStreamNotify>& next) const {
    if (!HasBuffer()) return true;
    const TSoundData* data = dynamic_cast<const TSoundData*>(next.get());
    if (data == nullptr) return true;
    return static_cast<uint32_t>(data->GetSamplesPerSecond()) == mSamplesPerSecond &&
           static_cast<uint32_t>(data->GetChannels()) == mChannels;
}

bool TSoundStream::SetNext(const std::shared_ptr<TStreamNotify>& next, TStreamSpooler* spooler) {
    TSoundLock lock;
    if (mCreated && mSourceEnded && mBytesLeftAfterEnd <= 0) return false;
    // The buffer plays one format: a source of another would play at the
    // wrong speed or as noise.
    if (!SameFormat(next)) return false;
    mNextData = next;
    DisposeQueuedSpooler();
    mQueuedSpooler = spooler;
    return true;
}
