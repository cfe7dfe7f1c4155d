// TAppWindowHost: the window host of the running program. It draws through
// the renderer (TRendererWindowHost) and answers the framework questions from
// TFramework and the application object.
//
// The framework entry installs it (InstallProgramWindowHost) before it builds
// the framework object, whose constructor hands the window script to the
// window manager.
#ifndef VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPWINDOWHOST_H
#define VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPWINDOWHOST_H

#include "framework/windows/win32/TRendererWindowHost.h"

class TAppWindowHost : public TRendererWindowHost {
public:
    bool HasApplication() override;
    TWindowManager* GetWindowManager() override;
    uint32_t GetTime() override;
    bool IsForeground() override;
    bool IsFullscreen() override;
    bool IsFlipDone() override;
    bool IsHostedOrEmbedded() override;
    int32_t GetMouseMode() override;
    uint32_t GetDoubleClickTime() override;
    TPoint GetDoubleClickSize() override;
    void PostQuit(int32_t code) override;
    TTaskList* GetAppTaskList() override;
    TStringTable* GetStringTable() override;
    bool SetClipboardText(str text) override;
    str GetClipboardText() override;
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t flags) override;
    std::shared_ptr<TTexture> GetTextureWithMask(str name, str mask, uint32_t flags) override;
    std::shared_ptr<TTexture> GetAnimatedTexture(str name) override;
    bool OpenUrl(str url) override;
};

// Makes the program's window host the one in use (SetWindowHost), and the
// program's movie host (SetMovieHost).
void InstallProgramWindowHost();

#endif  // VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPWINDOWHOST_H
