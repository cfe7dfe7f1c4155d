// TSoundInstance: one playing use of a sound, as TSound::Play returns it.
// Its owner can stop it, queue another sound to follow it without a gap,
// and attach a callback told on the main thread when the sound ends or the
// queued one takes over. Releasing an instance does not stop its sound.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDINSTANCE_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDINSTANCE_H

#include <memory>

class TSound;
class TSoundCallBack;
class TSoundStream;

class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
public:
    explicit TSoundInstance(TSoundStream* stream);
    virtual ~TSoundInstance();
    TSoundInstance(const TSoundInstance&) = delete;
    TSoundInstance& operator=(const TSoundInstance&) = delete;

    // Stops the sound now playing, when it still exists.
    void Stop();
    // Queues next to follow (or, without next, attaches the callback alone).
    void QueueNext(TSoundCallBack* callback, const std::shared_ptr<TSound>& next);

    // Null once the playback is over.
    TSoundStream* GetStream() const { return mStream; }
    void SetStream(TSoundStream* stream) { mStream = stream; }
    std::shared_ptr<TSound> GetCurrentSound() const { return mCurrentSound.lock(); }
    void SetCurrentSound(const std::shared_ptr<TSound>& sound) { mCurrentSound = sound; }
    std::shared_ptr<TSound> GetQueuedSound() const { return mQueuedSound.lock(); }
    void SetQueuedSound(const std::shared_ptr<TSound>& sound) { mQueuedSound = sound; }
    TSoundCallBack* GetCallback() const { return mCallback; }
    void SetCallback(TSoundCallBack* callback) { mCallback = callback; }

private:
    TSoundStream* mStream;
    std::weak_ptr<TSound> mCurrentSound;
    std::weak_ptr<TSound> mQueuedSound;
    TSoundCallBack* mCallback;
};

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDINSTANCE_H
