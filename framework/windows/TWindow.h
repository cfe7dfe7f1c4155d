// TWindow: the base of every on-screen element. The framework core uses only
// what is declared here; the window system defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOW_H

#include "framework/core/TRect.h"

class TWindow {
public:
    TWindow();
    virtual ~TWindow();

    // right = left + width, bottom = top + height; marks the frame dirty.
    void SetSize(int width, int height);
    // The window's rectangle in play-area (screen) coordinates.
    void GetScreenRect(TRect* out);
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOW_H
