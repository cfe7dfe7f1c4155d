// TSoundLock: a scoped hold of the sound lock. Takes it when a sound manager
// exists, and releases it only when one still exists at the end, so a guard
// taken while no manager exists releases nothing.
#ifndef VELM_FRAMEWORK_AUDIO_TSOUNDLOCK_H
#define VELM_FRAMEWORK_AUDIO_TSOUNDLOCK_H

class TSoundManager;

class TSoundLock {
public:
    TSoundLock();
    ~TSoundLock();
    TSoundLock(const TSoundLock&) = delete;
    TSoundLock& operator=(const TSoundLock&) = delete;

private:
    TSoundManager* mManager;
};

#endif  // VELM_FRAMEWORK_AUDIO_TSOUNDLOCK_H
