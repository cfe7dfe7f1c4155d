// How the audio classes reach the rest of the program: the program's sound
// manager (the framework's), the out-of-video-memory notice and the window
// DirectSound cooperates with. The framework installs these when it starts
// the sound manager; tests install their own. Until then there is no sound
// manager, and the notice and window are no-ops.
#ifndef VELM_FRAMEWORK_AUDIO_SOUNDSERVICES_H
#define VELM_FRAMEWORK_AUDIO_SOUNDSERVICES_H

#include <cstdint>

class TSoundManager;

struct TSoundServices {
    TSoundManager* (*soundManager)() = nullptr;
    void (*reportOutOfVideoMemory)() = nullptr;
    // The main window's handle (an HWND), or null.
    void* (*mainWindow)() = nullptr;
};

// Replaces the services; returns the previous ones.
TSoundServices SetSoundServices(const TSoundServices& services);

// The sound manager, or null when there is none.
TSoundManager* CurrentSoundManager();
void ReportSoundOutOfVideoMemory();
void* SoundMainWindow();

// The DirectDraw/DirectSound out-of-video-memory code, the one failure code
// the audio classes report (HRESULT 0x8876017C).
const int32_t kSoundOutOfVideoMemory = static_cast<int32_t>(0x8876017CU);

#endif  // VELM_FRAMEWORK_AUDIO_SOUNDSERVICES_H
