// TScreen: the root window of the tree, a modal window that fills the screen
// (opaque and background flags set). TFramework::SetDisplayMode makes one
// with new; the window manager owns it once it is the screen.
#ifndef VELM_FRAMEWORK_WINDOWS_TSCREEN_H
#define VELM_FRAMEWORK_WINDOWS_TSCREEN_H

#include "framework/windows/TWindow.h"

class TScreen : public TWindow {
public:
    TScreen();
};

#endif  // VELM_FRAMEWORK_WINDOWS_TSCREEN_H
