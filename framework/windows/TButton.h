// TButton: a push button, toggle or radio button made of up to four state
// pictures, one per layer (push: normal, pressed, hover; toggle and radio:
// off, on, hover off, hover on). It follows the pointer while it is hovered
// or pressed, may be shaped by a hit mask, plays a rollover and a click
// sound, and when clicked runs its script action and posts a kButtonPress
// message named after itself. Options make it close its dialog, send its
// message to the window under the dialog, start a radio group, or be the
// dialog's default button for the Enter key.
//
// Layout scripts create it by the type name "Button". Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TBUTTON_H
#define VELM_FRAMEWORK_WINDOWS_TBUTTON_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/str.h"
#include "framework/windows/TLayeredWindow.h"
#include "framework/windows/TWindowSpider.h"

class TLuaFunction;
class TSound;
class TTexture;

class TButton : public TLayeredWindow {
    VELM_CLASS_DECL(TButton)

public:
    // Button types (the layout script's kPush, kToggle, kRadio).
    enum : int32_t { kPush = 0, kToggle = 1, kRadio = 2 };
    // Visual states; kClicked is only ever passed to OnVisualStateChanged.
    enum : int32_t { kNormal = 0, kPressed = 1, kHover = 2, kClicked = 3 };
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

    // Four layers, a push button in the normal state, no options, action,
    // sounds or mask.
    TButton();
    // Leaves first (untracks, normal state), then frees the rest.
    ~TButton() override;

    bool OnAttach() override;
    // Reads the button's description (sounds, mask, type, options, state
    // pictures, command) after the window's own keys.
    void Init(TWindowStyle* style) override;
    void PostInit(TWindowStyle* style) override;
    bool OnMouseDown(TPoint* point) override;
    bool OnMouseUp(TPoint* point) override;
    bool OnMouseMove(TPoint* point) override;
    bool OnMouseLeave() override;

    // --- appended operations ------------------------------------------------
    // Plays the state's sound on a change into it (not into pressed, not out
    // of a click) and shows the state's picture.
    virtual void OnVisualStateChanged(int32_t state, int32_t previous);
    // Stores the state and runs OnVisualStateChanged.
    virtual void SetVisualState(int32_t state);

    void SetType(int32_t type);
    int32_t GetType() const { return static_cast<int32_t>(mState & kTypeMask); }
    int32_t GetVisualState() const { return static_cast<int32_t>((mState >> kVisualShift) & 7); }
    // Adds options.
    void SetOptions(uint8_t options);
    bool HasOption(uint8_t option) const { return (mButtonFlags & option) != 0; }
    // Presses the button: the close message and gReturnValue (close
    // option), the action, then kButtonPress to the parent (or, sending to
    // the parent, to the window under the top dialog). True when the button
    // has left the window tree during the press; its message is then
    // dropped unless it sends to the parent.
    bool Press();

    // What a press runs before its kButtonPress message is posted.
    class Action {
    public:
        virtual ~Action();
        virtual void Execute(TButton* button) = 0;
    };
    // Hands a kLuaAction message named "LuaAction:" + the button's name and
    // the script function to the window script; the function stays here.
    class LuaAction : public Action {
    public:
        // Takes the function over.
        explicit LuaAction(TLuaFunction* function);
        ~LuaAction() override;
        void Execute(TButton* button) override;

    private:
        TLuaFunction* mFunction;  // owned
    };
    // Takes the action over and deletes the previous one (after it has
    // finished, when it is the one running).
    void SetAction(Action* action);

    // Switches the toggled-on flag (a radio button switched on switches off
    // the rest of its group) and shows the matching picture.
    void SetToggleState(bool on);
    // Inverts the toggled-on flag only.
    void FlipToggleState();
    bool GetToggleState() const { return (mButtonFlags & kToggledOn) != 0; }

    // The sound of a visual state (1 click, 2 rollover): TSound::Get(name, in
    // memory, group 0); silent when it does not load.
    void SetSound(str name, int32_t state);
    // Copies the texture's pixels as the hit mask; a texture that cannot be
    // locked leaves the mask as it was.
    void SetMask(const std::shared_ptr<TTexture>& texture);
    bool HasMask() const { return !mMask.empty(); }

    // The text of the "label" child (a text window at any depth); setting
    // without one does nothing, reading gives "".
    void SetLabel(str text);
    str GetLabel();

private:
    enum : uint32_t { kTypeMask = 0xF, kVisualShift = 4 };
    // Button flag bit of the toggled-on state.
    enum : uint8_t { kToggledOn = 2 };
    static const int32_t kSoundSlots = 3;

    bool IsTracking() const;
    // Off the shape (outside the rectangle or on a dark mask pixel): the
    // button leaves and the answer is true.
    bool LeaveIfOutside(const TPoint* point);
    // A screen window is among the ancestors.
    bool IsUnderScreen() const;
    void PlaySound(int32_t slot);

    uint32_t mState;
    uint8_t mButtonFlags;
    Action* mAction;         // owned
    Action* mRetiredAction;  // replaced while it ran; deleted after it
    bool mActionRunning;
    std::shared_ptr<TSound> mSounds[kSoundSlots];
    std::vector<uint32_t> mMask;  // 0xAARRGGBB words
    int32_t mMaskWidth;
    int32_t mMaskHeight;
};

// Switches off the other buttons of a radio group: pass 0 (back to front
// up to the pressed button) finds the group's start, the last window
// flagged kWindowBeginGroup; pass 1 runs from the start to the next such
// window and switches off every button but the pressed one.
class TRadioButtonSpider : public TWindowSpider {
public:
    explicit TRadioButtonSpider(TButton* pressed);
    bool Visit(TWindow* window) override;
    void SetPass(int32_t pass) { mPass = pass; }
    TWindow* GetGroupStart() const { return mGroupStart; }

private:
    int32_t mPass;
    bool mStarted;
    TWindow* mGroupStart;
    TButton* mPressed;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TBUTTON_H
