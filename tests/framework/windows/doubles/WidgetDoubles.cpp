// Doubles of the widgets the window core reaches: layered windows, buttons
// (options and Press), text windows and the cross-promotion window.
#include <map>

#include "framework/windows/TButton.h"
#include "framework/windows/TLayeredWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TXSellWindow.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

std::function<bool(TButton*)> gButtonPressHook;

std::vector<std::string>& PressedButtons() {
    static std::vector<std::string> pressed;
    return pressed;
}

namespace {
std::map<const TButton*, uint8_t>& ButtonOptions() {
    static std::map<const TButton*, uint8_t> options;
    return options;
}
}  // namespace

VELM_CLASS_IMPL(TLayeredWindow, TWindow)
TLayeredWindow::TLayeredWindow(uint32_t) {}
TLayeredWindow::~TLayeredWindow() {}

VELM_CLASS_IMPL_AS(TButton, TLayeredWindow, "TButton", &TButton::CreateButton)
TWindow* TButton::CreateButton() { return new TButton(); }
TButton::TButton() : TLayeredWindow(4) { ButtonOptions()[this] = 0; }
TButton::~TButton() { ButtonOptions().erase(this); }
void TButton::SetOptions(uint8_t options) { ButtonOptions()[this] |= options; }
bool TButton::HasOption(uint8_t option) const { return (ButtonOptions()[this] & option) != 0; }

bool TButton::Press() {
    PressedButtons().push_back(GetName().CStr());
    return gButtonPressHook ? gButtonPressHook(this) : false;
}

VELM_CLASS_IMPL_AS(TText, TWindow, "TText", &TText::CreateText)
TWindow* TText::CreateText() { return new TText(); }
TText::TText() {}
TText::~TText() {}

VELM_CLASS_IMPL_AS(TXSellWindow, TWindow, "TXSellWindow", &TXSellWindow::CreateXSellWindow)
TWindow* TXSellWindow::CreateXSellWindow() { return new TXSellWindow(); }
TXSellWindow::TXSellWindow() {}
TXSellWindow::~TXSellWindow() {}
