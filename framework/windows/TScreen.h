// TScreen: the root window of the tree, the modal window at the bottom of
// the modal stack that fills the play area (opaque and background flags
// set). TFramework::SetDisplayMode makes one with new; the window manager
// owns it once it is the screen.
#ifndef VELM_FRAMEWORK_WINDOWS_TSCREEN_H
#define VELM_FRAMEWORK_WINDOWS_TSCREEN_H

#include "framework/windows/TModalWindow.h"

class TScreen : public TModalWindow {
    VELM_CLASS_DECL(TScreen)

public:
    TScreen();
    ~TScreen() override;

    // While the screen is the top modal window, clears the viewport to
    // black; under a dialog it draws nothing of its own.
    void Draw() override;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TSCREEN_H
