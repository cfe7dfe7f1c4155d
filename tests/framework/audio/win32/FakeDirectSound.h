// Test doubles of IDirectSound, IDirectSoundBuffer and IDirectSoundNotify:
// one FakeSound "world" installs itself as the device creation, holds the
// results to inject and a journal of the calls; every secondary buffer made
// keeps its memory and cursors (set by the test) for inspection.
#ifndef VELM_TESTS_FRAMEWORK_AUDIO_WIN32_FAKEDIRECTSOUND_H
#define VELM_TESTS_FRAMEWORK_AUDIO_WIN32_FAKEDIRECTSOUND_H

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <deque>
#include <string>
#include <vector>

#include "framework/audio/win32/SoundDevice.h"

class FakeSoundBuffer;

class FakeSound {
public:
    FakeSound();
    ~FakeSound();
    FakeSound(const FakeSound&) = delete;
    FakeSound& operator=(const FakeSound&) = delete;
    static FakeSound* Current();

    // --- results to inject ----------------------------------------------------
    HRESULT createResult = DS_OK;
    HRESULT cooperativeResult = DS_OK;
    HRESULT primaryResult = DS_OK;
    HRESULT setFormatResult = DS_OK;
    // Answers of the next secondary CreateSoundBuffer calls (then DS_OK).
    std::deque<HRESULT> bufferResults;
    // QueryInterface for IDirectSoundNotify on new buffers.
    HRESULT notifyResult = DS_OK;

    // --- what happened ----------------------------------------------------------
    std::vector<std::string> journal;
    DWORD cooperativeLevel = 0;
    DWORD primaryDescSize = 0;
    WAVEFORMATEX primaryFormat = {};
    // Secondary buffers in creation order (the world keeps a reference).
    std::vector<FakeSoundBuffer*> buffers;
    int deviceReleases = 0;

    FakeSoundBuffer* Buffer(size_t index) { return index < buffers.size() ? buffers[index] : nullptr; }

private:
    static HRESULT WINAPI Create(LPCGUID, LPDIRECTSOUND* out, LPUNKNOWN);
    TDirectSoundCreateFunction mPrevious;
};

class FakeSoundBuffer : public IDirectSoundBuffer {
public:
    FakeSoundBuffer(const DSBUFFERDESC& desc, bool primary);
    virtual ~FakeSoundBuffer() {}

    // --- set by the test ----------------------------------------------------------
    DWORD play = 0;
    DWORD write = 0;
    bool lost = false;
    std::deque<HRESULT> lockResults;
    std::deque<HRESULT> positionResults;
    std::deque<HRESULT> volumeResults;

    // --- recorded -------------------------------------------------------------------
    bool primary;
    DWORD flags;
    DWORD descSize;
    WAVEFORMATEX format = {};
    std::vector<uint8_t> memory;
    std::vector<std::string> calls;    // "Play(1)", "Stop", "Restore", "Lock(0,100)", ...
    std::vector<LONG> volumes;         // every SetVolume value
    std::vector<DSBPOSITIONNOTIFY> notes;
    bool playing = false;
    // Each region as it was unlocked: offset and bytes.
    struct Fill {
        DWORD offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Fill> fills;

    ULONG RefCount() const { return mRefs; }
    DWORD Half() const { return static_cast<DWORD>(memory.size() / 2); }
    // Lock calls seen.
    size_t LockCount() const;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetCaps)(LPDSBCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetCurrentPosition)(LPDWORD playCursor, LPDWORD writeCursor) override;
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(LPDWORD status) override;
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return E_NOTIMPL; }
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                    LPDWORD secondBytes, DWORD flags) override;
    STDMETHOD(Play)(DWORD, DWORD, DWORD flags) override;
    STDMETHOD(SetCurrentPosition)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX format) override;
    STDMETHOD(SetVolume)(LONG volume) override;
    STDMETHOD(SetPan)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetFrequency)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Stop)() override;
    STDMETHOD(Unlock)(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override;
    STDMETHOD(Restore)() override;

private:
    ULONG mRefs = 1;
    DWORD mLockOffset = 0;
};

#endif  // VELM_TESTS_FRAMEWORK_AUDIO_WIN32_FAKEDIRECTSOUND_H
