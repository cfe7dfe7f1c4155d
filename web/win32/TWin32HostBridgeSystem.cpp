// The host bridge's platform calls on Windows: the application object's host
// window, the tick counter, the cursor of the framework and the display.
#include <windows.h>

#include "framework/core/TFramework.h"
#include "framework/app/win32/TWin32App.h"
#include "framework/graphics/TPlatform.h"
#include "web/THostBridgeSystem.h"

namespace {
TWin32App* Application() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetApplication() : nullptr;
}

HWND HostWindow() {
    TWin32App* app = Application();
    return app ? app->GetExternalWindowParent() : nullptr;
}

class TWin32HostBridgeSystem : public THostBridgeSystem {
public:
    uint32_t GetTicks() override { return GetTickCount(); }

    bool HasHostWindow() override {
        HWND host = HostWindow();
        return host != nullptr && IsWindow(host);
    }

    void PostToHost(uint32_t wParam, uint32_t lParam) override {
        // A window that has gone loses the post without notice.
        if (HWND host = HostWindow()) {
            PostMessageA(host, WM_USER, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
        }
    }

    void ReleaseMouseCapture() override {
        if (GetCapture() != nullptr) ReleaseCapture();
    }

    void ShowArrowCursor() override {
        if (TFramework* framework = TFramework::Instance()) framework->ShowSystemCursor(false);
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }

    void RestoreGameCursor() override {
        TFramework* framework = TFramework::Instance();
        TWin32App* app = Application();
        if (framework == nullptr || app == nullptr) return;
        framework->SetCursor(app->GetCursorImage(), app->GetCursorHotX(), app->GetCursorHotY(),
                             false);
        framework->ShowSystemCursor(true);
        if (TPlatform* platform = TPlatform::Instance()) platform->ApplyCursor();
    }

    bool GetMasterVolume(float* volume) override { return ReadHostMasterVolume(volume); }
    void SetMasterVolume(float volume) override { WriteHostMasterVolume(volume); }
};
}  // namespace

THostBridgeSystem* GetPlatformHostBridgeSystem() {
    static TWin32HostBridgeSystem system;
    return &system;
}
