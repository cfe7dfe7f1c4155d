// The Windows half of the sound manager: the named mutex, the worker thread
// and the DirectSound device.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <string>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/win32/SoundDevice.h"

namespace {
TDirectSoundCreateFunction gCreate = nullptr;
std::string gMutexName = kSoundManagerMutexName;

// The primary buffer's format: 44,100 Hz, 16-bit stereo PCM.
const WORD kPrimaryChannels = 2;
const DWORD kPrimaryRate = 44100;
const WORD kPrimaryBits = 16;

DWORD WINAPI WorkerThread(LPVOID argument) {
    // Nothing may unwind out of a thread procedure.
    try {
        TSoundManager::WorkerMain(argument);
    } catch (...) {
    }
    return 0;
}
}  // namespace

TDirectSoundCreateFunction SetDirectSoundCreateFunction(TDirectSoundCreateFunction function) {
    TDirectSoundCreateFunction previous = gCreate;
    gCreate = function;
    return previous;
}

void SetSoundMutexName(const char* name) {
    gMutexName = name != nullptr ? name : kSoundManagerMutexName;
}

void* TSoundManager::CreateLock() { return CreateMutexA(nullptr, FALSE, gMutexName.c_str()); }

void TSoundManager::CloseLock() {
    if (mLock != nullptr) CloseHandle(static_cast<HANDLE>(mLock));
    mLock = nullptr;
}

void TSoundManager::Lock() { WaitForSingleObject(static_cast<HANDLE>(mLock), INFINITE); }

void TSoundManager::Unlock() { ReleaseMutex(static_cast<HANDLE>(mLock)); }

bool TSoundManager::StartWorker() {
    DWORD id = 0;
    mWorker = CreateThread(nullptr, 0, &WorkerThread, this, 0, &id);
    return mWorker != nullptr;
}

void TSoundManager::JoinWorker() {
    if (mWorker == nullptr) return;
    WaitForSingleObject(static_cast<HANDLE>(mWorker), INFINITE);
    CloseHandle(static_cast<HANDLE>(mWorker));
    mWorker = nullptr;
}

void TSoundManager::WorkerSleep(uint32_t ms) { ::Sleep(ms); }

bool TSoundManager::OpenDevice(int32_t* failure) {
    TDirectSoundCreateFunction create = gCreate != nullptr ? gCreate : &DirectSoundCreate;
    IDirectSound* device = nullptr;
    HRESULT hr = create(nullptr, &device, nullptr);
    if (SUCCEEDED(hr) && device != nullptr) {
        hr = device->SetCooperativeLevel(static_cast<HWND>(SoundMainWindow()), DSSCL_PRIORITY);
    } else if (SUCCEEDED(hr)) {
        hr = E_FAIL;
    }
    IDirectSoundBuffer* primary = nullptr;
    if (SUCCEEDED(hr)) {
        DSBUFFERDESC desc;
        ZeroMemory(&desc, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        hr = device->CreateSoundBuffer(&desc, &primary, nullptr);
    }
    if (FAILED(hr)) {
        // A half-made device is given back: the program runs silent.
        if (primary != nullptr) primary->Release();
        if (device != nullptr) device->Release();
        *failure = static_cast<int32_t>(hr);
        return false;
    }
    WAVEFORMATEX format;
    ZeroMemory(&format, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kPrimaryChannels;
    format.nSamplesPerSec = kPrimaryRate;
    format.wBitsPerSample = kPrimaryBits;
    format.nBlockAlign = static_cast<WORD>(kPrimaryBits / 8 * kPrimaryChannels);
    format.nAvgBytesPerSec = format.nBlockAlign * kPrimaryRate;
    format.cbSize = 0;
    // Devices that keep their own format still play every buffer.
    primary->SetFormat(&format);
    mDevice = device;
    mPrimaryBuffer = primary;
    return true;
}

void TSoundManager::CloseDevice() {
    if (mPrimaryBuffer != nullptr) mPrimaryBuffer->Release();
    mPrimaryBuffer = nullptr;
    if (mDevice != nullptr) mDevice->Release();
    mDevice = nullptr;
}
