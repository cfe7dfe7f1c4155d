#include "framework/audio/TSoundLock.h"

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"

TSoundLock::TSoundLock() : mManager(CurrentSoundManager()) {
    if (mManager != nullptr) mManager->Lock();
}

TSoundLock::~TSoundLock() {
    // Released only through the manager that was locked, and only while the
    // program still has it.
    if (mManager != nullptr && CurrentSoundManager() == mManager) mManager->Unlock();
}
