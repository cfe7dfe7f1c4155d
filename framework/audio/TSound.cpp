#include "framework/audio/TSound.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TMemSpooler.h"
#include "framework/audio/TSoundCallBack.h"
#include "framework/audio/TSoundData.h"
#include "framework/audio/TSoundInstance.h"
#include "framework/audio/TSoundLock.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/TSoundStream.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/TFile.h"

VELM_CLASS_IMPL(TSound, TAsset)

namespace {
// Every stream buffer holds this much sound.
const float kStreamBufferSeconds = 2.0f;
const uint32_t kStreamBitsPerSample = 16;
const char kGroupKey[] = "group=";

bool ContainsOggExtension(const char* name) {
    for (const char* p = name; *p != '\0'; ++p) {
        if (p[0] == '.' && (p[1] == 'o' || p[1] == 'O') && (p[2] == 'g' || p[2] == 'G') &&
            (p[3] == 'g' || p[3] == 'G')) {
            return true;
        }
    }
    return false;
}
}  // namespace

str MakeSoundKey(str name, bool inMemory, int32_t group) {
    return str(name) + str::Format(";%d;%d", inMemory ? 1 : 0, static_cast<int>(group));
}

str SplitSoundName(str name, int32_t* group) {
    const std::string text(name.CStr());
    const size_t mark = text.find('?');
    if (mark == std::string::npos) return name;
    const size_t key = text.find(kGroupKey, mark);
    if (key != std::string::npos) {
        *group = static_cast<int32_t>(std::atoi(text.c_str() + key + std::strlen(kGroupKey)));
    }
    return str(text.substr(0, mark).c_str());
}

TSound::TSound() : mData(std::make_shared<TSoundData>()) { mData->SetOwner(this); }

TSound::~TSound() {
    TSoundLock lock;
    // No end notification is delivered for the instances of a sound that goes.
    for (const std::weak_ptr<TSoundInstance>& entry : mData->Instances()) {
        if (std::shared_ptr<TSoundInstance> instance = entry.lock()) instance->SetCallback(nullptr);
    }
    mData->SetOwner(nullptr);
    Stop();
    mData.reset();
}

std::shared_ptr<TSound> TSound::Self() {
    return std::static_pointer_cast<TSound>(shared_from_this());
}

std::shared_ptr<TSound> TSound::Get(str name, bool inMemory, int32_t group) {
    if (name.IsEmpty()) return std::shared_ptr<TSound>();
    name = SplitSoundName(name, &group);
    const str key = MakeSoundKey(name, inMemory, group);
    TAssetManager* assets = GetAssetManager();
    if (assets != nullptr) {
        if (std::shared_ptr<TSound> found = KindCast<TSound>(assets->Find(key))) return found;
    }
    std::shared_ptr<TSound> sound = std::make_shared<TSound>();
    if (assets != nullptr) assets->Register(key, sound);
    sound->mData->SetName(name);
    sound->mData->SetGroup(group);
    if (!ContainsOggExtension(name.CStr())) return std::shared_ptr<TSound>();
    TFile* file = FileOpen(name.CStr(), kFileReadBinary);
    if (file == nullptr) {
        TraceLog("OGG file not found: %s", name.CStr());
        return std::shared_ptr<TSound>();
    }
    // Open takes the file, and closes it on failure.
    if (!sound->mData->Open(file, !inMemory)) return std::shared_ptr<TSound>();
    return sound;
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop) {
    if (!mData) {
        TraceLog("Play of uninitialized sound");
        return std::shared_ptr<TSoundInstance>();
    }
    if (CurrentSoundManager() == nullptr) {
        TraceLog("No Sound Manager");
        return std::shared_ptr<TSoundInstance>();
    }
    // Held to the end, so the worker never sees a stream half set up.
    TSoundLock lock;
    TSoundStream* stream =
        new TSoundStream(new TMemSpooler(mData), loop, mData->GetGroup(), mData);
    std::shared_ptr<TSoundInstance> instance = std::make_shared<TSoundInstance>(stream);
    instance->SetCurrentSound(Self());
    mData->Instances().insert(instance);
    stream->Create(static_cast<uint32_t>(mData->GetSamplesPerSecond()),
                   static_cast<uint32_t>(mData->GetChannels()), kStreamBitsPerSample,
                   kStreamBufferSeconds);
    const bool oneShot = !loop && stream->GetBufferSeconds() > mData->GetDuration();
    stream->Play(oneShot);
    stream->SetInstance(instance);
    return instance;
}

bool TSound::Stop() {
    if (!mData) return false;
    // Stopping changes the set: collect the live instances first.
    std::vector<std::shared_ptr<TSoundInstance>> live;
    for (const std::weak_ptr<TSoundInstance>& entry : mData->Instances()) {
        if (std::shared_ptr<TSoundInstance> instance = entry.lock()) live.push_back(instance);
    }
    bool stopped = false;
    for (const std::shared_ptr<TSoundInstance>& instance : live) {
        if (StopInstance(instance)) stopped = true;
    }
    return stopped;
}

bool TSound::StopInstance(const std::shared_ptr<TSoundInstance>& instance) {
    if (!instance) return false;
    TSoundLock lock;
    if (mData) mData->Instances().erase(instance);
    TSoundStream* stream = instance->GetStream();
    if (stream == nullptr) return true;
    // A queued sound that took over is left playing.
    if (mData && stream->GetCurrentData() == std::static_pointer_cast<TStreamNotify>(mData)) {
        stream->Stop(false);
    }
    return true;
}

void TSound::QueueNextForInstance(const std::shared_ptr<TSoundInstance>& instance,
                                  TSoundCallBack* callback, const std::shared_ptr<TSound>& next) {
    if (!instance) return;
    // The worker may be switching this instance's stream at the same moment.
    TSoundLock lock;
    if (next) {
        TMemSpooler* spooler = new TMemSpooler(next->GetData());
        TSoundStream* stream = instance->GetStream();
        if (stream != nullptr && stream->SetNext(next->GetData(), spooler)) {
            instance->SetQueuedSound(next);
            if (callback != nullptr) callback->AddInstance(instance);
            instance->SetCallback(callback);
        } else {
            spooler->Dispose();
        }
        return;
    }
    if (callback == nullptr) {
        instance->SetCallback(nullptr);
        instance->SetQueuedSound(std::shared_ptr<TSound>());
        return;
    }
    callback->AddInstance(instance);
    instance->SetCurrentSound(Self());
    instance->SetCallback(callback);
    instance->SetQueuedSound(std::shared_ptr<TSound>());
}
