// TSoundCallBack: told when an instance's sound has ended, or has been
// followed by the sound queued after it. Called on the main thread with the
// sound lock held; implementations may start, stop and queue sounds. A
// callback may be destroyed while its instances still play: they are
// detached and report nothing more.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDCALLBACK_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDCALLBACK_H

#include <memory>
#include <set>

class TSound;
class TSoundInstance;

class TSoundCallBack {
public:
    TSoundCallBack();
    virtual ~TSoundCallBack();
    TSoundCallBack(const TSoundCallBack&) = delete;
    TSoundCallBack& operator=(const TSoundCallBack&) = delete;

    // instance ended; next is the sound queued to follow it that did not get
    // to play (empty in the ordinary case and at a switch).
    virtual void OnSoundEvent(std::shared_ptr<TSoundInstance> instance,
                              std::shared_ptr<TSound> next) = 0;

    void AddInstance(const std::shared_ptr<TSoundInstance>& instance);
    void RemoveInstance(const std::shared_ptr<TSoundInstance>& instance);

private:
    typedef std::set<std::weak_ptr<TSoundInstance>, std::owner_less<std::weak_ptr<TSoundInstance>>>
        TInstanceSet;
    TInstanceSet* mInstances;
};

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDCALLBACK_H
