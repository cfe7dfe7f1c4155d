// Recording double of the master-volume hook of the host bridge (the real
// one is in web/). A file of its own: a test program that links the real
// web services never pulls it in.
#include "tests/framework/app/win32/support/Fakes.h"
#include "web/THostBridgeSystem.h"

void SetHostVolumeAccess(THostVolumeGetter getter, THostVolumeSetter setter) {
    FakeHostBridge().volumeGetter = getter;
    FakeHostBridge().volumeSetter = setter;
}
