// TButton: a push, toggle or radio button with a script action. Declared
// here with what the window core (the default-button search of modal
// windows) and the window-script functions use; the button code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TBUTTON_H
#define VELM_FRAMEWORK_WINDOWS_TBUTTON_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/windows/TLayeredWindow.h"

class TLuaFunction;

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

    // What a press runs before its kButtonPress message is posted.
    class Action {
    public:
        virtual ~Action();
        virtual void Execute(TButton* button) = 0;
    };
    // Hands a kLuaAction message named "LuaAction:" + the button's name and
    // the script function to the window script.
    class LuaAction : public Action {
    public:
        // Takes the function over.
        explicit LuaAction(TLuaFunction* function);
        ~LuaAction() override;
        void Execute(TButton* button) override;

    private:
        TLuaFunction* mFunction;  // owned
    };
    // Takes the action over and deletes the previous one.
    void SetAction(Action* action);

    // Switches the toggled-on flag (a radio button switched on switches off
    // the rest of its group) and shows the matching picture.
    void SetToggleState(bool on);
    // The toggled-on flag.
    bool GetToggleState() const;

    // The text of the "label" child (a text window at any depth); setting
    // without one does nothing, reading gives "".
    void SetLabel(str text);
    str GetLabel();
};

#endif  // VELM_FRAMEWORK_WINDOWS_TBUTTON_H
