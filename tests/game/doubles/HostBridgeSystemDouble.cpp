// The host bridge's platform system for the game's portable tests under
// Windows, where the real one reaches the application object (which these
// tests do not make): no host window, and the master volume through the
// hooks the test installs, as in the native build.
#include <windows.h>

#include "web/THostBridgeSystem.h"

namespace {
class TTestHostBridgeSystem : public THostBridgeSystem {
public:
    uint32_t GetTicks() override { return GetTickCount(); }
    bool HasHostWindow() override { return false; }
    void PostToHost(uint32_t, uint32_t) override {}
    void ReleaseMouseCapture() override {}
    void ShowArrowCursor() override {}
    void RestoreGameCursor() override {}
    bool GetMasterVolume(float* volume) override { return ReadHostMasterVolume(volume); }
    void SetMasterVolume(float volume) override { WriteHostMasterVolume(volume); }
};
}  // namespace

THostBridgeSystem* GetPlatformHostBridgeSystem() {
    static TTestHostBridgeSystem system;
    return &system;
}
