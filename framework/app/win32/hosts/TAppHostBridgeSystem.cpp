/*
 * Gives the host bridge the program's host window and switches the pointer between the system
 * arrow and the game's own cursor.
 */
#include "framework/app/win32/hosts/TAppHostBridgeSystem.h"

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"
#include "framework/graphics/TPlatform.h"
#include "web/HostBridge.h"

namespace {
TWin32App* App() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetApplication() : nullptr;
}
}  // namespace

HWND TAppHostBridgeSystem::GetHostWindow() {
    TWin32App* app = App();
    return app ? app->GetExternalWindowParent() : nullptr;
}

void TAppHostBridgeSystem::ShowArrowCursor() {
    if (TFramework* framework = TFramework::Instance()) framework->ShowSystemCursor(false);
    TWin32HostBridgeSystem::ShowArrowCursor();
}

// Sets the last non-direct image and hot spot again, and does nothing unless both framework and
// application exist. ApplyCursor comes last so that the restored cursor is applied now, not at the
// next WM_SETCURSOR.
void TAppHostBridgeSystem::RestoreGameCursor() {
    TFramework* framework = TFramework::Instance();
    TWin32App* app = App();
    if (framework == nullptr || app == nullptr) return;
    framework->SetCursor(app->GetCursorImage(), app->GetCursorHotX(), app->GetCursorHotY(), false);
    framework->ShowSystemCursor(true);
    if (TPlatform* platform = TPlatform::Instance()) platform->ApplyCursor();
}

void InstallProgramHostBridgeSystem() {
    static TAppHostBridgeSystem system;
    SetHostBridgeSystem(&system);
}
