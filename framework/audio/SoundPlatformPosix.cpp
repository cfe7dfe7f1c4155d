// The platform half of the sound manager and streams on systems other than
// Windows (the native build): a recursive mutex and a thread, and never a
// device, so every stream is timed by its clock. The Windows half is in
// win32/.
#if !defined(_WIN32)

#include <chrono>
#include <mutex>
#include <thread>

#include "framework/audio/TSoundManager.h"
#include "framework/audio/TSoundStream.h"

void* TSoundManager::CreateLock() { return new std::recursive_mutex; }

void TSoundManager::CloseLock() {
    delete static_cast<std::recursive_mutex*>(mLock);
    mLock = nullptr;
}

void TSoundManager::Lock() { static_cast<std::recursive_mutex*>(mLock)->lock(); }

void TSoundManager::Unlock() { static_cast<std::recursive_mutex*>(mLock)->unlock(); }

bool TSoundManager::StartWorker() {
    mWorker = new std::thread(&TSoundManager::WorkerMain, this);
    return true;
}

void TSoundManager::JoinWorker() {
    std::thread* worker = static_cast<std::thread*>(mWorker);
    if (worker == nullptr) return;
    worker->join();
    delete worker;
    mWorker = nullptr;
}

void TSoundManager::WorkerSleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TSoundManager::OpenDevice(int32_t* failure) {
    *failure = 0;
    return false;
}

void TSoundManager::CloseDevice() {}

TSoundBuffer* TSoundStream::NewBuffer() { return nullptr; }

void TSoundStream::DeleteBuffer() {}

bool TSoundStream::HasBuffer() const { return false; }

bool TSoundStream::CreateBuffer(uint32_t, uint32_t, uint32_t, float) { return false; }

bool TSoundStream::UpdateBuffer(bool) { return true; }

void TSoundStream::StartBuffer() {}

void TSoundStream::StopBuffer() {}

void TSoundStream::SetBufferVolume(int32_t) {}

#endif  // !_WIN32
