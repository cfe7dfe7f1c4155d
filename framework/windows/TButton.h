// TButton: a push, toggle or radio button with a script action. Declared
// here with what the window core uses (the default-button search of modal
// windows); the button code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TBUTTON_H
#define VELM_FRAMEWORK_WINDOWS_TBUTTON_H

#include <cstdint>

#include "framework/windows/TLayeredWindow.h"

class TButton : public TLayeredWindow {
    VELM_CLASS_DECL(TButton)

public:
    // Button options (SetOptions adds, never clears).
    enum : uint8_t {
        kOptionBeginGroup = 1,
        kOptionSendToParent = 2,
        kOptionClose = 4,
        kOptionDefault = 8
    };

    // The creation function of the window type "Button"; its address is
    // the class id.
    static TWindow* CreateButton();
    // The window as a button, or null.
    static TButton* Cast(TWindow* window) { return KindCast<TButton>(window); }

    TButton();
    ~TButton() override;

    // Adds options.
    void SetOptions(uint8_t options);
    bool HasOption(uint8_t option) const;
    // Presses the button (close message, action, kButtonPress); true when
    // the button has left the window tree during the press.
    bool Press();
};

#endif  // VELM_FRAMEWORK_WINDOWS_TBUTTON_H
