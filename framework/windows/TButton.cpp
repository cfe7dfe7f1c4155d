/*
 * Shows a button as one of several picture layers and turns pointer events into presses. Init
 * reads type, sounds, mask, pictures and action from the description. The pointer handlers then
 * move the visual state through SetVisualState, which has OnVisualStateChanged choose the layer
 * and sound. Releasing a pressed button calls Press, which posts messages through the window
 * manager and executes the action; the toggle bit changes after that. Type and visual state share
 * mState, while the toggle bit sits with the options in mButtonFlags. Turning a radio button on
 * sends a TRadioButtonSpider over its parent's children to switch off the rest of the group.
 */
#include "framework/windows/TButton.h"

#include <algorithm>
#include <cstdio>

#include "framework/audio/TSound.h"
#include "framework/graphics/TTexture.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TLuaTable.h"
#include "framework/script/TMessage.h"
#include "framework/script/lua/lua.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TInputObserver.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowStyle.h"

namespace {
// A mask pixel whose red, green and blue are all below this is off the shape.
const uint32_t kDarkLimit = 20;
// State pictures of a push button, and of a toggle or radio button.
const int32_t kPushPictures = 3;
const int32_t kTogglePictures = 4;

// The top eight bits are ignored, so transparency plays no part. 0x131313 is dark (19 in each
// channel), but 0x130014 is not: one channel at 20 is enough to put the pixel on the shape.
bool IsDark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < kDarkLimit && ((pixel >> 8) & 0xFF) < kDarkLimit &&
           (pixel & 0xFF) < kDarkLimit;
}

// The wrapped value is a script function.
bool HoldsFunction(const TLuaObjectWrapper* value) {
    lua_State* L = value->GetState();
    value->Push();
    const bool function = lua_isfunction(L, -1) != 0;
    // Push left the value on the Lua stack; popping it leaves the stack as it was found.
    lua_pop(L, 1);
    return function;
}
}  // namespace

VELM_CLASS_IMPL_AS(TButton, TLayeredWindow, "TButton", &TButton::CreateButton)

TWindow* TButton::CreateButton() { return new TButton(); }

TButton::TButton()
    : TLayeredWindow(4),
      mState(kPush),
      mButtonFlags(0),
      mAction(nullptr),
      mRetiredAction(nullptr),
      mActionRunning(false),
      mMaskWidth(0),
      mMaskHeight(0) {}

TButton::~TButton() {
    // Takes the button off the window manager's tracking list while it is still whole, so the list
    // keeps no pointer to a destroyed button.
    TButton::OnMouseLeave();
    mMask.clear();
    delete mAction;
    delete mRetiredAction;
}

bool TButton::OnAttach() {
    SetVisualState(kNormal);
    return true;
}

void TButton::Init(TWindowStyle* style) {
    TWindow::Init(style);
    const str sound = style->GetString("sound", str());
    const str rolloverSound = style->GetString("rolloversound", str());
    const str mask = style->GetString("mask", str());
    // The type must be known first: SetToggleState below treats radio buttons differently, and the
    // number of pictures read from "graphics" depends on it.
    SetType(style->GetInt("type", kPush));
    const float scale = static_cast<float>(style->GetNumber("scale", 1.0));

    uint8_t options = 0;
    if (style->GetBool("sendToParent", false)) options |= kOptionSendToParent;
    if (style->GetBool("beginGroup", false)) options |= kOptionBeginGroup;
    if (style->GetBool("close", false)) options |= kOptionClose;
    if (style->GetBool("default", false)) options |= kOptionDefault;
    if (style->GetBool("on", false)) SetToggleState(true);
    SetOptions(options);

    if (!sound.IsEmpty()) SetSound(sound, kPressed);
    if (!rolloverSound.IsEmpty()) SetSound(rolloverSound, kHover);
    if (!mask.IsEmpty()) {
        if (std::shared_ptr<TTexture> texture = GetWindowHost()->GetTexture(mask, 0))
            SetMask(texture);
    }

    if (TLuaTable* graphics = style->GetTable("graphics")) {
        if (graphics->IsTable()) {
            const int32_t count = GetType() == kPush ? kPushPictures : kTogglePictures;
            uint32_t flip = 0;
            if (style->GetBool("hflip", false)) flip |= TImage::kFlipHorizontal;
            if (style->GetBool("vflip", false)) flip |= TImage::kFlipVertical;
            const bool rotate = style->GetBool("rotate", false);
            for (int32_t i = 0; i < count; ++i) {
                const str name = graphics->GetString(static_cast<double>(i + 1), str());
                TImage* image = nullptr;
                if (!name.IsEmpty()) {
                    image = new TImage(true);
                    image->SetTexture(GetWindowHost()->GetTexture(name, 0), scale);
                    char imageName[32];
                    snprintf(imageName, sizeof(imageName), "image%d", static_cast<int>(i));
                    image->SetName(imageName);
                    image->SetFlip(flip);
                    image->SetRotated(rotate);
                }
                // The layer is selected even when the entry has no name, so later pictures keep
                // their places: without entry 2, layer 1 gets no image and entry 3 still lands in
                // layer 2. An image that AddChild refuses still belongs to this loop and is
                // deleted.
                SetLayer(i);
                if (image && !AddChild(image, true)) delete image;
            }
            FitToChildren();
        }
        // The wrapper belongs to this method and is deleted even when the value turned out not to
        // be a table.
        delete graphics;
    }

    // A script function passes to the LuaAction, whose destructor deletes it. A wrapper around
    // anything else is deleted here and sets no action.
    if (TLuaFunction* command = style->GetFunction("command")) {
        if (HoldsFunction(command))
            SetAction(new LuaAction(command));
        else
            delete command;
    }
    SetLayer(kAllLayers);
}

void TButton::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    SetVisualState(kNormal);
}

// --- states and pictures ---------------------------------------------------------

void TButton::SetVisualState(int32_t state) {
    const int32_t previous = GetVisualState();
    // Keeps the type bits and replaces the visual state, of which only the low three bits (0 to 7)
    // are stored.
    mState = (mState & kTypeMask) | (static_cast<uint32_t>(state & 7) << kVisualShift);
    if (state != previous) {
        if (TInputObserver* observer = GetInputObserver()) observer->OnButtonState(this, previous, state);
    }
    // Called even when the state is unchanged, because the picture also depends on the toggle bit:
    // SetToggleState sets the current state again just to refresh the layer.
    OnVisualStateChanged(state, previous);
}

void TButton::OnVisualStateChanged(int32_t state, int32_t previous) {
    // kPressed is left out because OnMouseUp plays that slot itself, once the release has counted
    // as a click.
    if (state != previous && state != kPressed && previous != kClicked && HasFlags(kWindowVisible))
        PlaySound(state);
    // For a push button the state is the layer number. The other types show layer 0 for off and 1
    // for on, and the opposite one while held down: a button that is on shows layer 1 - 1 = 0.
    // Their hover pictures are at kHover for off and kHover + 1 for on.
    const int32_t on = GetToggleState() ? 1 : 0;
    if (GetType() == kPush) {
        if (state >= kNormal && state <= kHover) SetLayer(state);
    } else if (state == kNormal) {
        SetLayer(on);
    } else if (state == kPressed) {
        SetLayer(1 - on);
    } else if (state == kHover) {
        SetLayer(kHover + on);
    }
}

void TButton::PlaySound(int32_t slot) {
    // A state without a slot or a loaded sound is silent, so callers can pass any state number.
    if (slot < 0 || slot >= kSoundSlots || !mSounds[slot]) return;
    mSounds[slot]->Play(false);
}

void TButton::SetType(int32_t type) {
    mState =
        (mState & ~static_cast<uint32_t>(kTypeMask)) | (static_cast<uint32_t>(type) & kTypeMask);
    MarkFrameDirty();
}

void TButton::SetOptions(uint8_t options) {
    // The group mark goes into the window flags, where TRadioButtonSpider looks for it on any kind
    // of window. The other options are only added, so a second call cannot clear one set earlier.
    if (options & kOptionBeginGroup) AddInitialFlags(kWindowBeginGroup);
    mButtonFlags |= options & (kOptionSendToParent | kOptionClose | kOptionDefault);
}

void TButton::SetSound(str name, int32_t state) {
    if (state < 0 || state >= kSoundSlots) return;
    mSounds[state] = TSound::Get(name, true, 0);
}

void TButton::SetMask(const std::shared_ptr<TTexture>& texture) {
    if (!texture) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(&pixels, &pitch)) return;
    const int32_t width = texture->GetWidth();
    const int32_t height = texture->GetHeight();
    // A private copy lets hit tests read the mask without locking the texture. The pitch counts
    // pixels, as source points to 32-bit values, and the copy drops the padding of the rows: with
    // width 60 and pitch 64, row 2 is read from offset 128 and stored at 120.
    std::vector<uint32_t> mask(static_cast<size_t>(width > 0 ? width : 0) *
                               static_cast<size_t>(height > 0 ? height : 0));
    const uint32_t* source = static_cast<const uint32_t*>(pixels);
    for (int32_t y = 0; y < height; ++y)
        std::copy(source + static_cast<size_t>(y) * pitch,
                  source + static_cast<size_t>(y) * pitch + width,
                  mask.begin() + static_cast<size_t>(y) * width);
    texture->Unlock();
    // Reached only after a successful lock, so a texture that cannot be locked leaves the previous
    // mask in use.
    mMask.swap(mask);
    mMaskWidth = width;
    mMaskHeight = height;
}

// --- pointer -------------------------------------------------------------------------

// A hovered or pressed button follows the pointer even when the window
// manager has already dropped it from its list: a dialog pushed over it
// empties the list before telling each window that the pointer left, and
// the button must still go back to its normal picture then.
bool TButton::IsTracking() const {
    if (GetVisualState() != kNormal) return true;
    TWindowManager* manager = TWindowManager::Instance();
    return manager != nullptr && manager->IsTracked(this);
}

bool TButton::LeaveIfOutside(const TPoint* point) {
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    bool off = point->x < 0 || point->y < 0 || point->x >= width || point->y >= height;
    if (!off && !mMask.empty()) {
        // A button without extent has no point on its shape (and nothing to
        // scale the mask by).
        if (width <= 0 || height <= 0) {
            off = true;
        } else {
            // Scales the point to the mask: x = 50 on a button 200 wide with a mask 64 wide reads
            // column 50 * 64 / 200 = 16. The product is taken in 64 bits so that large sizes do
            // not overflow.
            const int64_t x = static_cast<int64_t>(point->x) * mMaskWidth / width;
            const int64_t y = static_cast<int64_t>(point->y) * mMaskHeight / height;
            off = x < 0 || y < 0 || x >= mMaskWidth || y >= mMaskHeight ||
                  IsDark(mMask[static_cast<size_t>(y * mMaskWidth + x)]);
        }
    }
    // The test also performs the leave, so a handler that gets true can return at once with the
    // button already normal and untracked.
    if (off) OnMouseLeave();
    return off;
}

bool TButton::OnMouseMove(TPoint* point) {
    if (LeaveIfOutside(point)) return false;
    // A pressed button must stay pressed while the pointer moves inside it; going on to kHover
    // would make the release no longer count as a click.
    if (IsTracking()) return true;
    SetVisualState(kHover);
    if (TWindowManager* manager = TWindowManager::Instance()) manager->TrackMouse(this);
    return true;
}

bool TButton::OnMouseDown(TPoint* point) {
    if (!IsTracking()) {
        if (TWindowManager* manager = TWindowManager::Instance()) manager->TrackMouse(this);
    }
    SetVisualState(kPressed);
    // Checked last because it has to undo both the tracking and the pressed state when the point
    // is off the shape. The event counts as handled either way.
    LeaveIfOutside(point);
    return true;
}

bool TButton::OnMouseUp(TPoint* point) {
    if (!IsTracking()) return true;
    if (LeaveIfOutside(point)) return true;
    TWindowManager* manager = TWindowManager::Instance();
    bool onTop = true;
    // Dragging off a pressed button resets it to normal, and coming back gives only kHover, so a
    // release after that does not press.
    if (GetVisualState() == kPressed) {
        // Announces the click without storing it: the visual state stays kPressed and the input
        // observer is not told of kClicked.
        OnVisualStateChanged(kClicked, kPressed);
        if (IsShown()) PlaySound(kPressed);
        // True means the button is no longer below the screen after its action ran, so it is
        // neither toggled nor hovered.
        if (Press()) {
            OnMouseLeave();
            return true;
        }
        // Worked out after Press, since the action may have put another modal window on top; a
        // button beneath it must not be left hovered.
        onTop = manager && GetModalRoot() == manager->GetTopModal();
        if (GetType() == kRadio)
            SetToggleState(true);
        else if (GetType() == kToggle)
            FlipToggleState();
    }
    if (IsShown() && onTop) {
        SetVisualState(kHover);
    } else {
        OnMouseLeave();
        // A dialog the press opened may have sent the button back to normal
        // already: the picture still has to follow a flipped toggle.
        SetVisualState(kNormal);
    }
    return true;
}

bool TButton::OnMouseLeave() {
    if (IsTracking()) {
        if (TWindowManager* manager = TWindowManager::Instance()) manager->UntrackMouse(this);
        SetVisualState(kNormal);
    }
    return true;
}

// --- pressing ------------------------------------------------------------------------

bool TButton::IsUnderScreen() const {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen == nullptr) return false;
    for (TWindow* w = GetParent(); w; w = w->GetParent()) {
        if (w == screen) return true;
    }
    return false;
}

bool TButton::Press() {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr) return false;
    if (TInputObserver* observer = GetInputObserver()) observer->OnButtonPress(this);
    if (HasOption(kOptionClose)) {
        TModalWindow* root = GetModalRoot();
        // Posted ahead of the button's own message. The button's name goes into gReturnValue,
        // where a script can read which button closed the window.
        manager->PostMessage(new TMessage(kCloseWindow, root ? root->GetIdText() : str(), nullptr));
        if (TWindowScript* script = manager->GetScript())
            script->SetGlobal("gReturnValue", GetName());
    }
    TWindow* target = GetParent();
    if (HasOption(kOptionSendToParent)) {
        TModalWindow* top = manager->GetTopModal();
        target = top ? top->GetParent() : nullptr;
    }
    // Name and target are fixed before the action runs, because the action may change the top
    // modal window or detach the button.
    TMessage* message = new TMessage(kButtonPress, GetName(), target);
    if (mAction == nullptr) {
        manager->PostMessage(message);
        return false;
    }
    mActionRunning = true;
    mAction->Execute(this);
    mActionRunning = false;
    // Frees the action that SetAction set aside during Execute, if there is one.
    delete mRetiredAction;
    mRetiredAction = nullptr;
    if (IsUnderScreen()) {
        manager->PostMessage(message);
        return false;
    }
    // The button has left the screen, so a message aimed at its former parent is dropped, and
    // deleted here because nobody took it over. One aimed at the parent of the top modal window is
    // still posted.
    if (HasOption(kOptionSendToParent))
        manager->PostMessage(message);
    else
        delete message;
    return true;
}

TButton::Action::~Action() {}

TButton::LuaAction::LuaAction(TLuaFunction* function) : mFunction(function) {}

TButton::LuaAction::~LuaAction() { delete mFunction; }

void TButton::LuaAction::Execute(TButton* button) {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr) return;
    // The function is handed over with a message named after the button, such as "LuaAction:ok",
    // instead of being called here. The action keeps its wrapper, so the button can be pressed
    // again.
    manager->QueueScriptMessage(
        new TMessage(kLuaAction, str("LuaAction:") + button->GetName(), nullptr), mFunction);
}

void TButton::SetAction(Action* action) {
    if (mActionRunning && mAction) {
        delete mRetiredAction;
        mRetiredAction = mAction;
    } else {
        delete mAction;
    }
    mAction = action;
}

// --- toggling ------------------------------------------------------------------------

void TButton::SetToggleState(bool on) {
    if (GetType() == kRadio && on && GetParent()) {
        // Both walks use the same spider, since the second needs the group start found by the
        // first. The others are switched off with SetToggleState(false), which skips this branch,
        // so the walks do not nest.
        TRadioButtonSpider spider(this);
        GetParent()->ForEachChild(&spider, true);
        spider.SetPass(1);
        GetParent()->ForEachChild(&spider, true);
    }
    if (on)
        mButtonFlags |= kToggledOn;
    else
        mButtonFlags &= static_cast<uint8_t>(~kToggledOn);
    SetVisualState(GetVisualState());
}

// Changes only the bit, not the picture. OnMouseUp sets the visual state afterwards, which selects
// the matching layer.
void TButton::FlipToggleState() { mButtonFlags ^= kToggledOn; }

// --- label ---------------------------------------------------------------------------

void TButton::SetLabel(str text) {
    // A button without a text window called "label" ignores the text, and GetLabel then gives an
    // empty string.
    if (TText* label = FindTextWindow(this, "label")) label->SetLabel(text);
}

str TButton::GetLabel() {
    TText* label = FindTextWindow(this, "label");
    return label ? label->GetLabel() : str();
}

// --- radio groups ----------------------------------------------------------------------

TRadioButtonSpider::TRadioButtonSpider(TButton* pressed)
    : mPass(0), mStarted(false), mGroupStart(nullptr), mPressed(pressed) {}

bool TRadioButtonSpider::Visit(TWindow* window) {
    // The first pass remembers the last group mark up to and including the pressed button, then
    // stops. With children A (mark), B, C, D (mark), E and C pressed, it keeps A; the second pass
    // switches off A and B, passes over C and stops at D.
    if (mPass == 0) {
        if (window->HasFlags(kWindowBeginGroup)) mGroupStart = window;
        return window != mPressed;
    }
    if (!mStarted) {
        // Without a mark at or before the pressed button mGroupStart is null, no window matches
        // it, and the pass switches nothing off.
        if (window != mGroupStart) return true;
        mStarted = true;
    } else if (window->HasFlags(kWindowBeginGroup)) {
        return false;
    }
    TButton* button = TButton::Cast(window);
    // Applies to every TButton in the group whatever its type; other windows in between are passed
    // over.
    if (button && button != mPressed) button->SetToggleState(false);
    return true;
}
