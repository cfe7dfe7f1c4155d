#include "framework/audio/TSoundInstance.h"

#include "framework/audio/TSound.h"
#include "framework/audio/TSoundLock.h"

TSoundInstance::TSoundInstance(TSoundStream* stream) : mStream(stream), mCallback(nullptr) {}

TSoundInstance::~TSoundInstance() {}

void TSoundInstance::Stop() {
    // The worker may switch the stream to the queued sound meanwhile.
    TSoundLock lock;
    if (std::shared_ptr<TSound> sound = mCurrentSound.lock()) sound->StopInstance(shared_from_this());
}

void TSoundInstance::QueueNext(TSoundCallBack* callback, const std::shared_ptr<TSound>& next) {
    TSoundLock lock;
    if (std::shared_ptr<TSound> sound = mCurrentSound.lock()) {
        sound->QueueNextForInstance(shared_from_this(), callback, next);
    }
}
