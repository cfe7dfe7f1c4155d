// Seams of the Windows sound back-end, set by tests and left alone by the
// program: how the DirectSound device is made, and the name of the sound
// lock's mutex (parallel test programs share one Windows session).
#ifndef VELM_FRAMEWORK_AUDIO_WIN32_SOUNDDEVICE_H
#define VELM_FRAMEWORK_AUDIO_WIN32_SOUNDDEVICE_H

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

typedef HRESULT(WINAPI* TDirectSoundCreateFunction)(LPCGUID device, LPDIRECTSOUND* out,
                                                    LPUNKNOWN outer);

// Replaces the device creation (null: DirectSoundCreate); returns the
// previous function.
TDirectSoundCreateFunction SetDirectSoundCreateFunction(TDirectSoundCreateFunction function);
// The mutex name of sound managers made from now on (null: the program's).
void SetSoundMutexName(const char* name);

#endif  // VELM_FRAMEWORK_AUDIO_WIN32_SOUNDDEVICE_H
