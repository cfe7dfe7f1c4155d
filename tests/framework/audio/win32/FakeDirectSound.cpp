#include "tests/framework/audio/win32/FakeDirectSound.h"

#include <cstdio>
#include <string>

namespace {
FakeSound* gFake = nullptr;

std::string Text(const char* format, unsigned long a, unsigned long b = 0) {
    char line[96];
    std::snprintf(line, sizeof(line), format, a, b);
    return line;
}

HRESULT Next(std::deque<HRESULT>& results) {
    if (results.empty()) return DS_OK;
    HRESULT hr = results.front();
    results.pop_front();
    return hr;
}

class FakeNotify : public IDirectSoundNotify {
public:
    explicit FakeNotify(FakeSoundBuffer* buffer) : mBuffer(buffer) { mBuffer->AddRef(); }
    virtual ~FakeNotify() { mBuffer->Release(); }
    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(SetNotificationPositions)(DWORD count, LPCDSBPOSITIONNOTIFY notes) override {
        mBuffer->notes.assign(notes, notes + count);
        mBuffer->calls.push_back(Text("SetNotificationPositions(%lu)", count));
        return DS_OK;
    }

private:
    FakeSoundBuffer* mBuffer;
    ULONG mRefs = 1;
};

class FakeDevice : public IDirectSound {
public:
    virtual ~FakeDevice() {}
    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) {
            if (gFake) ++gFake->deviceReleases;
            delete this;
        }
        return left;
    }
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out, IUnknown*) override {
        *out = nullptr;
        const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
        HRESULT hr = primary ? gFake->primaryResult : Next(gFake->bufferResults);
        gFake->journal.push_back(Text(primary ? "CreateSoundBuffer(primary,%lu)=%lx"
                                              : "CreateSoundBuffer(%lu)=%lx",
                                      primary ? desc->dwSize : desc->dwBufferBytes,
                                      static_cast<unsigned long>(hr)));
        if (FAILED(hr)) return hr;
        FakeSoundBuffer* buffer = new FakeSoundBuffer(*desc, primary);
        if (primary) {
            gFake->primaryDescSize = desc->dwSize;
        } else {
            buffer->AddRef();  // the world's reference
            gFake->buffers.push_back(buffer);
        }
        *out = buffer;
        return DS_OK;
    }
    STDMETHOD(GetCaps)(LPDSCAPS) override { return E_NOTIMPL; }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD level) override {
        gFake->cooperativeLevel = level;
        gFake->journal.push_back(Text("SetCooperativeLevel(%lu)", level));
        return gFake->cooperativeResult;
    }
    STDMETHOD(Compact)() override { return E_NOTIMPL; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPCGUID) override { return E_NOTIMPL; }

private:
    ULONG mRefs = 1;
};
}  // namespace

FakeSound::FakeSound() {
    gFake = this;
    mPrevious = SetDirectSoundCreateFunction(&FakeSound::Create);
}

FakeSound::~FakeSound() {
    for (FakeSoundBuffer* buffer : buffers) buffer->Release();
    SetDirectSoundCreateFunction(mPrevious);
    gFake = nullptr;
}

FakeSound* FakeSound::Current() { return gFake; }

HRESULT WINAPI FakeSound::Create(LPCGUID, LPDIRECTSOUND* out, LPUNKNOWN) {
    *out = nullptr;
    gFake->journal.push_back(Text("DirectSoundCreate=%lx", static_cast<unsigned long>(gFake->createResult)));
    if (FAILED(gFake->createResult)) return gFake->createResult;
    *out = new FakeDevice;
    return DS_OK;
}

FakeSoundBuffer::FakeSoundBuffer(const DSBUFFERDESC& desc, bool isPrimary)
    : primary(isPrimary), flags(desc.dwFlags), descSize(desc.dwSize) {
    if (desc.lpwfxFormat != nullptr) format = *desc.lpwfxFormat;
    memory.assign(desc.dwBufferBytes, 0xAA);
}

size_t FakeSoundBuffer::LockCount() const {
    size_t count = 0;
    for (const std::string& call : calls) {
        if (call.compare(0, 5, "Lock(") == 0) ++count;
    }
    return count;
}

HRESULT FakeSoundBuffer::QueryInterface(REFIID iid, void** out) {
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IDirectSoundNotify)) {
        HRESULT hr = gFake ? gFake->notifyResult : DS_OK;
        if (FAILED(hr)) return hr;
        *out = static_cast<IDirectSoundNotify*>(new FakeNotify(this));
        return DS_OK;
    }
    return E_NOINTERFACE;
}

ULONG FakeSoundBuffer::Release() {
    const ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
}

HRESULT FakeSoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
    HRESULT hr = Next(positionResults);
    if (FAILED(hr)) return hr;
    if (playCursor) *playCursor = play;
    if (writeCursor) *writeCursor = write;
    return DS_OK;
}

HRESULT FakeSoundBuffer::GetStatus(LPDWORD status) {
    *status = (playing ? DSBSTATUS_PLAYING : 0) | (lost ? DSBSTATUS_BUFFERLOST : 0);
    return DS_OK;
}

HRESULT FakeSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes,
                              LPVOID* second, LPDWORD secondBytes, DWORD) {
    calls.push_back(Text("Lock(%lu,%lu)", offset, bytes));
    HRESULT hr = Next(lockResults);
    if (FAILED(hr)) return hr;
    if (offset + bytes > memory.size()) return DSERR_INVALIDPARAM;
    mLockOffset = offset;
    *first = memory.data() + offset;
    *firstBytes = bytes;
    if (second) *second = nullptr;
    if (secondBytes) *secondBytes = 0;
    return DS_OK;
}

HRESULT FakeSoundBuffer::Unlock(LPVOID first, DWORD firstBytes, LPVOID, DWORD) {
    Fill fill;
    fill.offset = mLockOffset;
    const uint8_t* bytes = static_cast<const uint8_t*>(first);
    fill.bytes.assign(bytes, bytes + firstBytes);
    fills.push_back(fill);
    calls.push_back(Text("Unlock(%lu)", firstBytes));
    return DS_OK;
}

HRESULT FakeSoundBuffer::Play(DWORD, DWORD, DWORD playFlags) {
    calls.push_back(Text("Play(%lu)", playFlags));
    playing = true;
    return DS_OK;
}

HRESULT FakeSoundBuffer::SetFormat(LPCWAVEFORMATEX newFormat) {
    format = *newFormat;
    if (gFake) {
        gFake->primaryFormat = *newFormat;
        gFake->journal.push_back("SetFormat");
        return gFake->setFormatResult;
    }
    return DS_OK;
}

HRESULT FakeSoundBuffer::SetVolume(LONG volume) {
    HRESULT hr = Next(volumeResults);
    calls.push_back(Text("SetVolume(%ld)", static_cast<unsigned long>(volume)));
    if (FAILED(hr)) return hr;
    volumes.push_back(volume);
    return DS_OK;
}

HRESULT FakeSoundBuffer::Stop() {
    calls.push_back("Stop");
    playing = false;
    return DS_OK;
}

HRESULT FakeSoundBuffer::Restore() {
    calls.push_back("Restore");
    lost = false;
    return DS_OK;
}
