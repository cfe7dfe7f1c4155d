// TText: a window that shows laid-out text. Declared here with what the
// window core (FindTextWindow) and the window-script functions use; the
// text-window code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TTEXT_H
#define VELM_FRAMEWORK_WINDOWS_TTEXT_H

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TText : public TWindow {
    VELM_CLASS_DECL(TText)

public:
    // The creation function of the window type "Text"; its address is the
    // class id.
    static TWindow* Create();
    // The window as a text window, or null.
    static TText* Cast(TWindow* window) { return KindCast<TText>(window); }

    TText();
    ~TText() override;

    // The shown text; "" (and setting does nothing) without a text layout.
    virtual void SetLabel(str text);
    virtual str GetLabel();
};

#endif  // VELM_FRAMEWORK_WINDOWS_TTEXT_H
