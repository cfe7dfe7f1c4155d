#include "framework/audio/TSoundManager.h"

#include "framework/core/TraceLog.h"

#include <vector>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundData.h"
#include "framework/audio/TSoundStream.h"

const char kSoundManagerMutexName[] = "TSoundManagerMutex";

namespace {
// ApplyVolume first moves the volume this far and then sets it, so that a
// buffer which lost its volume setting takes the value again.
const float kVolumeNudge = 0.05f;

typedef std::vector<std::weak_ptr<TSoundStream>> TStreamSnapshot;

// The streams as they are now; callers visit the ones still alive, so the
// walk stays valid when a visit starts or stops streams.
template <class List>
TStreamSnapshot Snapshot(const List& streams) {
    return TStreamSnapshot(streams.begin(), streams.end());
}

// Moves the first entry holding stream out of the list (empty when none).
template <class List>
std::shared_ptr<TSoundStream> TakeOut(List& streams, TSoundStream* stream) {
    for (auto it = streams.begin(); it != streams.end(); ++it) {
        if (it->get() == stream) {
            std::shared_ptr<TSoundStream> taken = std::move(*it);
            streams.erase(it);
            return taken;
        }
    }
    return std::shared_ptr<TSoundStream>();
}
}  // namespace

TSoundManager::TSoundManager() { Construct(); }

TSoundManager::TSoundManager(TWorkerMode mode) {
    Construct();
    mWorkerMode = mode;
}

void TSoundManager::Construct() {
    mWorkerMode = kWithWorker;
    mInitialised = false;
    mShuttingDown = false;
    mApplicationActive = true;
    mDevice = nullptr;
    mPrimaryBuffer = nullptr;
    mMasterVolume = 1.0f;
    mWorker = nullptr;
    mStopRequest = false;
    mOutOfVideoMemoryPending = false;
    mLock = CreateLock();
}

TSoundManager::~TSoundManager() {
    Lock();
    mStopRequest = true;
    Unlock();
    // Without a worker there is nothing to wait for.
    JoinWorker();
    mShuttingDown = true;
    Lock();
    // Released outside the lists, so nothing sees a list half cleared.
    TStreamList retired;
    retired.swap(mRetired);
    retired.clear();
    TStreamList streams;
    streams.swap(mStreams);
    streams.clear();
    CloseDevice();
    Unlock();
    CloseLock();
}

bool TSoundManager::Init() {
    if (mInitialised) return true;
    if (mWorkerMode == kWithWorker && mWorker == nullptr) StartWorker();
    Lock();
    mClock.Reset();
    mClock.Resume();
    Unlock();
    int32_t failure = 0;
    if (!OpenDevice(&failure)) {
        // The player and the log reader learn why the game is silent.
        TraceLog("Sound device could not be opened (error 0x%08X): the game runs without sound",
                 static_cast<unsigned>(failure));
        if (failure == kSoundOutOfVideoMemory) ReportSoundOutOfVideoMemory();
        return false;
    }
    mInitialised = true;
    return true;
}

void TSoundManager::WorkerMain(void* argument) {
    TSoundManager* manager = static_cast<TSoundManager*>(argument);
    while (!manager->mStopRequest) {
        manager->Lock();
        if (!manager->mStopRequest) manager->Update(true);
        manager->Unlock();
        WorkerSleep(kSoundWorkerSleepMs);
    }
}

void TSoundManager::Update(bool retainFinished) {
    Lock();
    if (mClock.Now() <= kSoundRefillIntervalMs) {
        Unlock();
        return;
    }
    mClock.Reset();
    mClock.Resume();
    bool restart = true;
    while (restart) {
        restart = false;
        for (auto it = mStreams.rbegin(); it != mStreams.rend(); ++it) {
            std::shared_ptr<TSoundStream> stream = *it;
            if (stream->Update(false)) continue;
            if (retainFinished) {
                RetireStream(stream.get());
            } else {
                RemoveStream(stream.get());
            }
            mClock.Reset();
            mClock.Resume();
            restart = true;
            break;
        }
    }
    Unlock();
}

void TSoundManager::AddStream(TSoundStream* stream) {
    Lock();
    mStreams.push_back(std::shared_ptr<TSoundStream>(stream));
    Unlock();
}

void TSoundManager::RemoveStream(TSoundStream* stream) {
    Lock();
    std::shared_ptr<TSoundStream> fromStreams = TakeOut(mStreams, stream);
    std::shared_ptr<TSoundStream> fromRetired = TakeOut(mRetired, stream);
    // The stream may be destroyed here, after both lists are consistent and
    // with the lock still held (its end notification runs under it).
    fromStreams.reset();
    fromRetired.reset();
    Unlock();
}

void TSoundManager::RetireStream(TSoundStream* stream) {
    Lock();
    std::shared_ptr<TSoundStream> taken = TakeOut(mStreams, stream);
    if (taken) mRetired.push_back(std::move(taken));
    Unlock();
}

void TSoundManager::DispatchCallbacks() {
    Lock();
    if (mOutOfVideoMemoryPending.exchange(false)) ReportSoundOutOfVideoMemory();
    TStreamList retired;
    retired.swap(mRetired);
    retired.clear();
    for (const std::weak_ptr<TSoundStream>& entry : Snapshot(mStreams)) {
        std::shared_ptr<TSoundStream> stream = entry.lock();
        if (!stream) continue;
        if (std::shared_ptr<TStreamNotify> finished = stream->GetFinishedData()) {
            finished->OnStreamEvent(stream.get());
        }
    }
    Unlock();
}

float TSoundManager::GetVolume(int32_t channel) {
    Lock();
    float volume = mMasterVolume;
    std::map<int32_t, float>::const_iterator found = mChannelVolumes.find(channel);
    if (found != mChannelVolumes.end()) volume *= found->second;
    Unlock();
    return volume;
}

void TSoundManager::SetMasterVolume(float volume) {
    Lock();
    mMasterVolume = volume;
    ApplyVolumes();
    Unlock();
}

void TSoundManager::SetChannelVolume(int32_t channel, float volume) {
    Lock();
    mChannelVolumes[channel] = volume;
    ApplyVolumes();
    Unlock();
}

void TSoundManager::ApplyVolume(TSoundStream* stream) {
    const float volume = GetVolume(stream->GetChannel());
    stream->SetVolume(volume < 0.5f ? volume + kVolumeNudge : volume - kVolumeNudge);
    stream->SetVolume(volume);
}

void TSoundManager::ApplyVolumes() {
    Lock();
    for (const std::weak_ptr<TSoundStream>& entry : Snapshot(mStreams)) {
        if (std::shared_ptr<TSoundStream> stream = entry.lock()) ApplyVolume(stream.get());
    }
    Unlock();
}

void TSoundManager::PauseChannel(bool pause, int32_t channel) {
    Lock();
    for (const std::weak_ptr<TSoundStream>& entry : Snapshot(mStreams)) {
        std::shared_ptr<TSoundStream> stream = entry.lock();
        if (stream && (channel == -1 || stream->GetChannel() == channel)) stream->Pause(pause);
    }
    if (!pause) ApplyVolumes();
    Unlock();
}

void TSoundManager::SetActive(bool active) {
    Lock();
    mApplicationActive = active;
    for (const std::weak_ptr<TSoundStream>& entry : Snapshot(mStreams)) {
        std::shared_ptr<TSoundStream> stream = entry.lock();
        if (!stream) continue;
        stream->Suspend(!active);
        if (active) ApplyVolumes();
    }
    Unlock();
}

void TSoundManager::NoteFailure(int32_t code) {
    if (code == kSoundOutOfVideoMemory) mOutOfVideoMemoryPending = true;
}
