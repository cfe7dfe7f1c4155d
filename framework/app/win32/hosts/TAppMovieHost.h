// TAppMovieHost: the movie host of the running program. It answers from
// TFramework, the application object and the display. The framework entry
// installs it with the window host (InstallProgramWindowHost).
#ifndef VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPMOVIEHOST_H
#define VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPMOVIEHOST_H

#include "framework/windows/win32/TMovieHost.h"

class TAppMovieHost : public TMovieHost {
public:
    HWND GetMainWindow() override;
    bool IsSystemCursorShown() override;
    void ShowSystemCursor(bool show) override;
    void InvalidateMouseImage() override;
    void FlipToGDISurface() override;
};

#endif  // VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPMOVIEHOST_H
