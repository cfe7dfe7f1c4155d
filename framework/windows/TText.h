// TText: a window that shows laid-out text. Declared here with what the
// window core uses (FindTextWindow); the text-window code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TTEXT_H
#define VELM_FRAMEWORK_WINDOWS_TTEXT_H

#include "framework/windows/TWindow.h"

class TText : public TWindow {
    VELM_CLASS_DECL(TText)

public:
    // The creation function of the window type "Text"; its address is the
    // class id.
    static TWindow* CreateText();
    // The window as a text window, or null.
    static TText* Cast(TWindow* window) { return KindCast<TText>(window); }

    TText();
    ~TText() override;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TTEXT_H
