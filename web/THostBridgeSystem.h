// THostBridgeSystem: the platform calls of the host bridge behind one narrow
// interface, so the bridge's rules build and run without Windows and tests
// can stand in for the host window, the clock, the cursor and the sound.
#ifndef VELM_WEB_THOSTBRIDGESYSTEM_H
#define VELM_WEB_THOSTBRIDGESYSTEM_H

#include <cstdint>

class THostBridgeSystem {
public:
    virtual ~THostBridgeSystem() {}

    // Milliseconds of the system tick counter (wraps around).
    virtual uint32_t GetTicks() = 0;
    // The host window (the "-wnd=" window) is set and exists.
    virtual bool HasHostWindow() = 0;
    // Posts one script piece (WM_USER) to the host window.
    virtual void PostToHost(uint32_t wParam, uint32_t lParam) = 0;
    // When some window holds the mouse capture, releases it.
    virtual void ReleaseMouseCapture() = 0;
    // The game's hardware cursor off, the system arrow shown.
    virtual void ShowArrowCursor() = 0;
    // The game's own cursor image and hot spot again, hardware cursor on,
    // applied by the display.
    virtual void RestoreGameCursor() = 0;
    // The sound manager's master volume; false when there is no sound.
    virtual bool GetMasterVolume(float* volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

// The platform's own system, made on first use: on Windows the system's
// ticks, capture and arrow cursor, without a host window (the program
// installs one that knows the application: SetHostBridgeSystem); elsewhere
// no host at all.
THostBridgeSystem* GetPlatformHostBridgeSystem();

// How the platform system reaches the sound manager's master volume: the
// owner of the sound manager sets these (null: no sound, nothing to mute).
typedef bool (*THostVolumeGetter)(float* volume);
typedef void (*THostVolumeSetter)(float volume);
void SetHostVolumeAccess(THostVolumeGetter getter, THostVolumeSetter setter);
bool ReadHostMasterVolume(float* volume);
void WriteHostMasterVolume(float volume);

#endif  // VELM_WEB_THOSTBRIDGESYSTEM_H
