// Recording double of the master-volume hooks of the host bridge (the real
// ones are web/HostVolumeAccess.cpp). It defines the same three functions
// as that file, so a test program that links both libraries pulls in one of
// the two objects whole and never a mix.
#include "tests/framework/app/win32/support/Fakes.h"
#include "web/THostBridgeSystem.h"

void SetHostVolumeAccess(THostVolumeGetter getter, THostVolumeSetter setter) {
    FakeHostBridge().volumeGetter = getter;
    FakeHostBridge().volumeSetter = setter;
}

bool ReadHostMasterVolume(float* volume) {
    THostVolumeGetter getter = FakeHostBridge().volumeGetter;
    return getter != nullptr && getter(volume);
}

void WriteHostMasterVolume(float volume) {
    if (FakeHostBridge().volumeSetter != nullptr) FakeHostBridge().volumeSetter(volume);
}
