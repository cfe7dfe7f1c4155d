// The Windows half of the stream: its DirectSound buffer, the refill of its
// halves, and starting, stopping and the volume of the buffer.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstring>

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"
#include "framework/audio/TSoundStream.h"
#include "framework/audio/TStreamSpooler.h"

// The buffer record: the buffer, its notification entries and events.
struct TSoundBuffer {
    IDirectSoundBuffer* buffer = nullptr;
    DSBPOSITIONNOTIFY notes[3];
    HANDLE events[3] = {nullptr, nullptr, nullptr};
    IDirectSoundNotify* notify = nullptr;
};

namespace {
// Buffer capabilities: volume, position notification, heard while another
// program has the focus, exact play cursor.
const DWORD kStreamBufferFlags =
    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
const DWORD kNoCursor = 0xFFFFFFFF;
// Which half was filled last.
const int32_t kFirstHalf = 1;
const int32_t kSecondHalf = 2;

void Note(HRESULT hr) {
    if (FAILED(hr)) {
        if (TSoundManager* manager = CurrentSoundManager()) manager->NoteFailure(static_cast<int32_t>(hr));
    }
}

// Gives back the buffer's parts, leaving the record without a buffer.
void ReleaseParts(TSoundBuffer* record) {
    if (record->notify != nullptr) record->notify->Release();
    record->notify = nullptr;
    if (record->buffer != nullptr) {
        record->buffer->Stop();
        record->buffer->Release();
    }
    record->buffer = nullptr;
    for (HANDLE& event : record->events) {
        if (event != nullptr) CloseHandle(event);
        event = nullptr;
    }
}
}  // namespace

TSoundBuffer* TSoundStream::NewBuffer() { return new TSoundBuffer; }

void TSoundStream::DeleteBuffer() {
    if (mBuffer == nullptr) return;
    ReleaseParts(mBuffer);
    delete mBuffer;
    mBuffer = nullptr;
}

bool TSoundStream::HasBuffer() const { return mBuffer != nullptr && mBuffer->buffer != nullptr; }

bool TSoundStream::CreateBuffer(uint32_t samplesPerSecond, uint32_t channels,
                                uint32_t bitsPerSample, float seconds) {
    TSoundManager* manager = CurrentSoundManager();
    if (manager == nullptr || manager->GetDevice() == nullptr || mBuffer == nullptr) return false;
    WAVEFORMATEX format;
    ZeroMemory(&format, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = samplesPerSecond;
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * samplesPerSecond;
    format.cbSize = 0;
    if (format.nAvgBytesPerSec == 0) return false;
    mBufferBytes = SoundBufferBytes(format.nAvgBytesPerSec, seconds);
    mBufferSeconds = static_cast<float>(mBufferBytes) / format.nAvgBytesPerSec;

    DSBUFFERDESC desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = kStreamBufferFlags;
    desc.dwBufferBytes = mBufferBytes;
    desc.lpwfxFormat = &format;
    HRESULT hr = manager->GetDevice()->CreateSoundBuffer(&desc, &mBuffer->buffer, nullptr);
    if (FAILED(hr) || mBuffer->buffer == nullptr) {
        Note(hr);
        mBuffer->buffer = nullptr;
        return false;
    }
    bool ok = true;
    for (HANDLE& event : mBuffer->events) {
        event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (event == nullptr) ok = false;
    }
    mBuffer->notes[0].dwOffset = 0;
    mBuffer->notes[0].hEventNotify = mBuffer->events[0];
    mBuffer->notes[1].dwOffset = mBufferBytes / 2;
    mBuffer->notes[1].hEventNotify = mBuffer->events[1];
    mBuffer->notes[2].dwOffset = DSBPN_OFFSETSTOP;
    mBuffer->notes[2].hEventNotify = mBuffer->events[2];
    if (ok) {
        hr = mBuffer->buffer->QueryInterface(IID_IDirectSoundNotify,
                                             reinterpret_cast<void**>(&mBuffer->notify));
        if (SUCCEEDED(hr) && mBuffer->notify != nullptr) {
            // Nothing waits on the events: the refill polls the cursors.
            hr = mBuffer->notify->SetNotificationPositions(2, mBuffer->notes);
        } else if (SUCCEEDED(hr)) {
            hr = E_NOINTERFACE;
        }
        if (FAILED(hr)) {
            Note(hr);
            ok = false;
        }
    }
    if (!ok) {
        // Half made: the stream goes on without a buffer, timed by its clock.
        ReleaseParts(mBuffer);
        mBufferBytes = 0;
        mBufferSeconds = 0.0f;
        return false;
    }
    return true;
}

bool TSoundStream::UpdateBuffer(bool prime) {
    IDirectSoundBuffer* buffer = mBuffer->buffer;
    DWORD play = kNoCursor;
    DWORD write = kNoCursor;
    HRESULT hr = buffer->GetCurrentPosition(&play, &write);
    if (FAILED(hr)) {
        Note(hr);
        play = write = kNoCursor;
    }
    const DWORD half = mBuffer->notes[1].dwOffset;
    int32_t due;
    DWORD offset;
    if (prime) {
        due = kFirstHalf;
        offset = 0;
    } else if (write < half) {
        due = kSecondHalf;
        offset = half;
    } else if (play <= half) {
        return true;
    } else {
        due = kFirstHalf;
        offset = 0;
    }
    if (due == mLastHalf) {
        // A one-shot buffer that has stopped by itself has played out.
        if (mOneShot && play >= write) return false;
        return true;
    }
    mLastHalf = due;
    if (mSourceEnded) {
        // One buffer after the source ran dry, the last samples and the
        // silence behind them have been heard.
        mBytesLeftAfterEnd -= static_cast<int32_t>(half);
        if (mBytesLeftAfterEnd <= 0 && mQueuedSpooler == nullptr) {
            StopBuffer();
            DisposeSpooler();
            return false;
        }
    }
    void* region = nullptr;
    DWORD regionBytes = 0;
    void* wrapped = nullptr;
    DWORD wrappedBytes = 0;
    hr = buffer->Lock(offset, half, &region, &regionBytes, &wrapped, &wrappedBytes, 0);
    if (FAILED(hr) || region == nullptr) {
        Note(hr);
        return false;
    }
    FillRegion(static_cast<uint8_t*>(region), static_cast<int32_t>(regionBytes));
    Note(buffer->Unlock(region, regionBytes, wrapped, wrappedBytes));
    return true;
}

void TSoundStream::StartBuffer() {
    if (!HasBuffer()) return;
    Note(mBuffer->buffer->Play(0, 0, mOneShot ? 0 : DSBPLAY_LOOPING));
}

void TSoundStream::StopBuffer() {
    if (!HasBuffer()) return;
    Note(mBuffer->buffer->Stop());
}

void TSoundStream::SetBufferVolume(int32_t hundredthsOfDecibel) {
    IDirectSoundBuffer* buffer = mBuffer->buffer;
    DWORD status = 0;
    if (SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_BUFFERLOST) != 0) {
        Note(buffer->Restore());
    }
    Note(buffer->SetVolume(hundredthsOfDecibel));
}
