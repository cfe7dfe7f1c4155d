// TAppDisplayHost: the display host of the running program. It answers from
// the framework object, the application object and the window manager, and
// reaches the framework's services (clock, sleep, out-of-video-memory
// report, cursor, asset walks, restore listeners) through TFramework.
//
// The framework entry installs it (InstallProgramDisplayHost) before it
// creates the renderer. It lives in the application layer, above the
// display, so that the display can be built and tested without the
// framework.
#ifndef VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPDISPLAYHOST_H
#define VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPDISPLAYHOST_H

#include "framework/graphics/win32/TDisplayHost.h"

class TWin32App;

class TAppDisplayHost : public TDisplayHost {
public:
    bool HasApplication() override;
    HWND GetOwnWindow() override;
    HWND GetHostWindow() override;
    bool IsEmbedded() override;
    bool IsTestMode() override;
    float GetWindowScale() override;
    bool IsVisible() override;
    bool IsActive() override;
    bool IsActivationChanged() override;
    bool IsMinimised() override;
    void SetDisplayChanged() override;
    bool IsParentHostMode() override;
    bool IsVantroMode() override;
    bool UseHardwareCursor() override;

    uint32_t GetTime() override;
    void Sleep(uint32_t ms) override;
    void ReportOutOfVideoMemory() override;
    void InstallDefaultCursor() override;
    bool HasAssets() override;
    void ReleaseAllAssets() override;
    void RestoreAllAssets() override;
    void RunRestoreListeners() override;
    bool HasWindowManager() override;
    bool IsDrawingSuspended() override;
    void SetDirty() override;
    bool AddRestoreListener(TTask* task) override;

private:
    TWin32App* App();
};

// Makes the program's display host the one in use (SetDisplayHost).
void InstallProgramDisplayHost();

#endif  // VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPDISPLAYHOST_H
