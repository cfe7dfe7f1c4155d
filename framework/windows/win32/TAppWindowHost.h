// TAppWindowHost: the window host of the running program. It draws through
// the renderer (TRenderer, only while it exists: the window system never
// creates it), asks the display back-end whether the device is ready, and
// answers the framework questions from TFramework and the application object.
//
// The framework entry installs it (InstallProgramWindowHost) before it builds
// the framework object, whose constructor hands the window script to the
// window manager.
#ifndef VELM_FRAMEWORK_WINDOWS_WIN32_TAPPWINDOWHOST_H
#define VELM_FRAMEWORK_WINDOWS_WIN32_TAPPWINDOWHOST_H

#include "framework/windows/TWindowHost.h"

class TAppWindowHost : public TWindowHost {
public:
    bool BeginDraw() override;
    void EndDraw(bool present) override;
    bool Begin2d() override;
    void End2d() override;
    void PushViewport(const TRect& rect) override;
    void PopViewport() override;
    TRect GetViewport() override;
    void PushClipRect(const TRect& rect) override;
    void PopClipRect() override;
    TRect GetClipRect() override;
    void FillRect(const TRect& rect, const TVec4& colour,
                  std::shared_ptr<TTexture> texture) override;
    bool IsDeviceReady() override;

    bool HasApplication() override;
    TWindowManager* GetWindowManager() override;
    uint32_t GetTime() override;
    bool IsForeground() override;
    bool IsFullscreen() override;
    bool IsFlipDone() override;
    bool IsHostedOrEmbedded() override;
    int32_t GetMouseMode() override;
    void PostQuit(int32_t code) override;
    TTaskList* GetAppTaskList() override;
};

// Makes the program's window host the one in use (SetWindowHost).
void InstallProgramWindowHost();

#endif  // VELM_FRAMEWORK_WINDOWS_WIN32_TAPPWINDOWHOST_H
