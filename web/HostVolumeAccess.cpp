// The master-volume hooks of the platform's host-bridge system.
#include "web/THostBridgeSystem.h"

namespace {
THostVolumeGetter gGetter = nullptr;
THostVolumeSetter gSetter = nullptr;
}  // namespace

void SetHostVolumeAccess(THostVolumeGetter getter, THostVolumeSetter setter) {
    gGetter = getter;
    gSetter = setter;
}

bool ReadHostMasterVolume(float* volume) { return gGetter != nullptr && gGetter(volume); }

void WriteHostMasterVolume(float volume) {
    if (gSetter != nullptr) gSetter(volume);
}
