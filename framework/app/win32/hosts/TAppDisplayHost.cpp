/*
 * Answers the display's questions from the running program and passes its requests on. No object
 * pointer is kept: the framework, application and window manager are looked up again at the time
 * of the call, so installing the host does not need them to exist yet. While one of them is
 * missing, queries that depend on it give a neutral answer (null, false, scale 1.0), time and
 * sleep fall back on Windows, and the other requests do nothing.
 */
#include "framework/app/win32/hosts/TAppDisplayHost.h"

#include <mmsystem.h>

#include "framework/app/win32/TWin32App.h"
#include "framework/core/CommandLine.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/TFramework.h"
#include "framework/windows/TWindowManager.h"
#include "web/HostBridge.h"

namespace {

TWindowManager* WindowManager() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetWindowManager() : nullptr;
}

}  // namespace

// Null in two cases: there is no framework, or the framework has no application object at the
// moment. Callers test only this one result.
TWin32App* TAppDisplayHost::App() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetApplication() : nullptr;
}

bool TAppDisplayHost::HasApplication() { return App() != nullptr; }

HWND TAppDisplayHost::GetOwnWindow() {
    TWin32App* app = App();
    return app ? app->GetWindow() : nullptr;
}

// In test mode this is the program's own window, so a non-null result alone does not prove a
// foreign host.
HWND TAppDisplayHost::GetHostWindow() {
    TWin32App* app = App();
    return app ? app->GetExternalWindowParent() : nullptr;
}

bool TAppDisplayHost::IsEmbedded() {
    TWin32App* app = App();
    return app && app->IsEmbedded();
}

bool TAppDisplayHost::IsTestMode() {
    TWin32App* app = App();
    return app && app->IsTestMode();
}

float TAppDisplayHost::GetWindowScale() {
    TWin32App* app = App();
    return app ? app->GetWindowScale() : 1.0f;
}

bool TAppDisplayHost::IsVisible() {
    TWin32App* app = App();
    return app && app->IsVisible();
}

bool TAppDisplayHost::IsActive() {
    TWin32App* app = App();
    return app && app->IsActive();
}

bool TAppDisplayHost::IsActivationChanged() {
    TWin32App* app = App();
    return app && app->IsActivationChanged();
}

bool TAppDisplayHost::IsMinimised() {
    TWin32App* app = App();
    return app && app->IsMinimised();
}

void TAppDisplayHost::SetDisplayChanged() {
    if (TWin32App* app = App()) app->SetDisplayChanged();
}

// The leading :: picks the free function; without it the member would call itself endlessly.
bool TAppDisplayHost::IsParentHostMode() { return ::IsParentHostMode(); }

bool TAppDisplayHost::IsVantroMode() { return ::IsVantroMode(); }

bool TAppDisplayHost::UseHardwareCursor() {
    TWin32App* app = App();
    return app && app->IsHardwareCursor();
}

// The fallback counts from a different start than the application clock, so a time taken without
// the framework must not be subtracted from one taken with it.
uint32_t TAppDisplayHost::GetTime() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetTime() : timeGetTime();
}

void TAppDisplayHost::Sleep(uint32_t ms) {
    if (TFramework* framework = TFramework::Instance())
        framework->Sleep(ms);
    else
        ::Sleep(ms);
}

void TAppDisplayHost::ReportOutOfVideoMemory() {
    if (TFramework* framework = TFramework::Instance()) framework->ReportOutOfVideoMemory();
}

void TAppDisplayHost::InstallDefaultCursor() {
    if (TFramework* framework = TFramework::Instance())
        framework->SetCursor(std::shared_ptr<TTexture>(), 2, 2, false);
}

// An asset manager with no entries counts as having no assets.
bool TAppDisplayHost::HasAssets() {
    TAssetManager* assets = GetAssetManager();
    return assets && assets->GetEntryCount() > 0;
}

void TAppDisplayHost::ReleaseAllAssets() {
    if (TAssetManager* assets = GetAssetManager()) assets->ReleaseAll();
}

void TAppDisplayHost::RestoreAllAssets() {
    if (TAssetManager* assets = GetAssetManager()) assets->RestoreAll();
}

void TAppDisplayHost::RunRestoreListeners() {
    if (TFramework* framework = TFramework::Instance()) framework->GetRestoreListeners()->RunAll(0);
}

// False means the task was not passed on, because there is no framework.
bool TAppDisplayHost::AddRestoreListener(TTask* task) {
    TFramework* framework = TFramework::Instance();
    if (!framework) return false;
    framework->AddRestoreListener(task);
    return true;
}

bool TAppDisplayHost::HasWindowManager() { return WindowManager() != nullptr; }

// Also false without a window manager; HasWindowManager tells the two cases apart.
bool TAppDisplayHost::IsDrawingSuspended() {
    TWindowManager* manager = WindowManager();
    return manager && manager->IsDrawingSuspended();
}

void TAppDisplayHost::SetDirty() {
    if (TWindowManager* manager = WindowManager()) manager->SetDirty();
}

void InstallProgramDisplayHost() {
    static TAppDisplayHost host;
    SetDisplayHost(&host);
}
