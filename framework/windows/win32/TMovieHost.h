// TMovieHost: what the movie window needs from the program besides the
// window manager and the window host: the main window, the application's
// hardware-cursor flag, the display's cursor image and GDI surface, and the
// programmatic id of the player control. The base class answers as if no
// application existed (no main window: no movie starts); the program
// installs the application layer's TAppMovieHost, tests their own.
// Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_WIN32_TMOVIEHOST_H
#define VELM_FRAMEWORK_WINDOWS_WIN32_TMOVIEHOST_H

#include <windows.h>

class TMovieHost {
public:
    virtual ~TMovieHost();
    // The game's main window; null without an application.
    virtual HWND GetMainWindow();
    // The application's hardware-cursor flag and its setter.
    virtual bool IsSystemCursorShown();
    virtual void ShowSystemCursor(bool show);
    // The display forgets the software cursor's saved background.
    virtual void InvalidateMouseImage();
    // Full screen: the GDI surface becomes the visible one, so native child
    // windows show. Nothing without a display.
    virtual void FlipToGDISurface();
    // The player control's programmatic id for a movie with or without
    // translated texts.
    virtual const char* GetProgId(bool translate);
};

// The host in use (the base class unless one was installed).
TMovieHost* GetMovieHost();
// Installs host (not owned) and returns the previous one; null returns to
// the base class.
TMovieHost* SetMovieHost(TMovieHost* host);

#endif  // VELM_FRAMEWORK_WINDOWS_WIN32_TMOVIEHOST_H
