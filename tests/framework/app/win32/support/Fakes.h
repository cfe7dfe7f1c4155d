// State of the recording test doubles of the framework's neighbours, set by
// tests to steer the framework (device lost, full screen, cursor position,
// movie window showing, host pause...). ResetFakes returns everything to the
// state of a program that has just started.
#ifndef VELM_TESTS_CORE_WIN32_SUPPORT_FAKES_H
#define VELM_TESTS_CORE_WIN32_SUPPORT_FAKES_H

#include <atomic>
#include <cstdint>

#include "framework/audio/SoundServices.h"
#include "framework/core/TRect.h"
#include "web/THostBridgeSystem.h"

struct TFakeDisplay {
    bool exists = false;              // the renderer (and with it the display) was made
    bool deviceReady = true;
    bool fullscreen = false;
    bool setFullscreenResult = true;
    bool applyCursor = false;         // TPlatform::ApplyCursor's answer
    TPoint mouse;                     // TPlatform::GetMousePosition
    TPoint screenOrigin;              // TPlatform::GetScreenOrigin: the play area's top left on the desktop
    TRect viewport = TRect(0, 0, 480, 360);
    std::atomic<int> cursorThreadCalls{0};   // UpdateMouse(-1, -1)
};

struct TFakeWindowSystem {
    bool drawingSuspended = false;
    bool inputBlocked = false;
    std::atomic<bool> managerDeleted{false};
};

struct TFakeHostBridge {
    bool tpz = false;
    bool vantro = false;
    // IsHostPaused answers true this many more times.
    int pausedCalls = 0;
    uint32_t pausedTime = 0;
    int sessionReadyCalls = 0;
    // What the framework hooked in with SetHostVolumeAccess.
    THostVolumeGetter volumeGetter = nullptr;
    THostVolumeSetter volumeSetter = nullptr;
};

struct TFakeAudio {
    int dispatchCalls = 0;
    bool initResult = true;
    float masterVolume = 1.0f;
    // What the framework installed with SetSoundServices.
    TSoundServices services;
};

TFakeDisplay& FakeDisplay();
TFakeWindowSystem& FakeWindowSystem();
TFakeHostBridge& FakeHostBridge();
TFakeAudio& FakeAudio();
// Answer of IsWindowsVistaOrLater.
extern bool gFakeVistaOrLater;

void ResetFakes();

#endif  // VELM_TESTS_CORE_WIN32_SUPPORT_FAKES_H
