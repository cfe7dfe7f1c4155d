// Doubles of the widgets the window system reaches: layered windows, buttons
// (options, Press, actions, toggle state, label), text and edit windows
// (their labels) and image windows (their textures).
#include <map>
#include <memory>

#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TLayeredWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TTextEdit.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

std::function<bool(TButton*)> gButtonPressHook;

std::vector<std::string>& PressedButtons() {
    static std::vector<std::string> pressed;
    return pressed;
}

std::vector<std::string>& WidgetCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {
struct TButtonState {
    uint8_t options = 0;
    bool toggled = false;
    TButton::Action* action = nullptr;
};

std::map<const TButton*, TButtonState>& Buttons() {
    static std::map<const TButton*, TButtonState> buttons;
    return buttons;
}

std::map<const TText*, str>& Labels() {
    static std::map<const TText*, str> labels;
    return labels;
}

std::map<const TImage*, std::shared_ptr<TTexture>>& Textures() {
    static std::map<const TImage*, std::shared_ptr<TTexture>> textures;
    return textures;
}

std::string NameOf(const TWindow* window) { return window->GetName().CStr(); }
}  // namespace

VELM_CLASS_IMPL(TLayeredWindow, TWindow)
TLayeredWindow::TLayeredWindow(uint32_t) {}
TLayeredWindow::~TLayeredWindow() {}
void TLayeredWindow::SetLayer(int32_t layer) {
    WidgetCalls().push_back("layer " + NameOf(this) + " " + std::to_string(layer));
}

VELM_CLASS_IMPL_AS(TButton, TLayeredWindow, "TButton", &TButton::CreateButton)
TWindow* TButton::CreateButton() { return new TButton(); }
TButton::TButton() : TLayeredWindow(4) { Buttons()[this] = TButtonState(); }
TButton::~TButton() {
    delete Buttons()[this].action;
    Buttons().erase(this);
}
void TButton::SetOptions(uint8_t options) { Buttons()[this].options |= options; }
bool TButton::HasOption(uint8_t option) const { return (Buttons()[this].options & option) != 0; }

bool TButton::Press() {
    PressedButtons().push_back(GetName().CStr());
    return gButtonPressHook ? gButtonPressHook(this) : false;
}

TButton::Action::~Action() {}

TButton::LuaAction::LuaAction(TLuaFunction* function) : mFunction(function) {}
TButton::LuaAction::~LuaAction() { delete mFunction; }
void TButton::LuaAction::Execute(TButton* button) {
    if (TWindowManager* manager = TWindowManager::Instance()) {
        manager->QueueScriptMessage(
            new TMessage(kLuaAction, str("LuaAction:") + button->GetName(), nullptr), mFunction);
    }
}

void TButton::SetAction(Action* action) {
    WidgetCalls().push_back("action " + NameOf(this));
    delete Buttons()[this].action;
    Buttons()[this].action = action;
}

// Runs the button's action, as a press does (doubles only).
void RunButtonAction(TButton* button) {
    if (TButton::Action* action = Buttons()[button].action) action->Execute(button);
}

void TButton::SetToggleState(bool on) {
    WidgetCalls().push_back("toggle " + NameOf(this) + (on ? " on" : " off"));
    Buttons()[this].toggled = on;
}
bool TButton::GetToggleState() const { return Buttons()[this].toggled; }

void TButton::SetLabel(str text) {
    if (TText* label = FindTextWindow(this, "label")) label->SetLabel(text);
}
str TButton::GetLabel() {
    TText* label = FindTextWindow(this, "label");
    return label ? label->GetLabel() : str();
}

VELM_CLASS_IMPL_AS(TText, TWindow, "TText", &TText::Create)
TWindow* TText::Create() { return new TText(); }
TText::TText() {}
TText::~TText() { Labels().erase(this); }
void TText::SetLabel(str text) { Labels()[this] = text; }
str TText::GetLabel() { return Labels()[this]; }

VELM_CLASS_IMPL_AS(TTextEdit, TText, "TTextEdit", &TTextEdit::Create)
TWindow* TTextEdit::Create() { return new TTextEdit(); }
TTextEdit::TTextEdit() {}
TTextEdit::~TTextEdit() {}
void TTextEdit::SetLabel(str text) { TText::SetLabel(text); }
str TTextEdit::GetLabel() { return TText::GetLabel(); }

VELM_CLASS_IMPL_AS(TImage, TWindow, "TImage", &TImage::Create)
TWindow* TImage::Create() { return new TImage(true); }
TImage::TImage(bool) {}
TImage::~TImage() { Textures().erase(this); }
void TImage::Init(TWindowStyle* style) {
    TWindow::Init(style);
    const str image = style->GetString("image", str());
    if (!image.IsEmpty()) SetTexture(GetWindowHost()->GetTexture(image, 0), 1.0f);
}
void TImage::SetTexture(std::shared_ptr<TTexture> texture, float scale) {
    WidgetCalls().push_back("image " + NameOf(this) + (texture ? " texture " : " none ") +
                            std::to_string(scale));
    Textures()[this] = texture;
}
std::shared_ptr<TTexture> TImage::GetTexture() const {
    auto found = Textures().find(this);
    return found == Textures().end() ? std::shared_ptr<TTexture>() : found->second;
}
