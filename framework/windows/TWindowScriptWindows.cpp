// TWindowScript: the window operations behind the window-script functions:
// modal windows, the current window, windows found by name, drawing and the
// string table.
//
// Name searches: "under the top modal" is TWindow::FindChild with unlimited
// depth from the top modal window; "along the modal chain" repeats it from
// the top modal and each of its ancestors up to the root; "under the current
// window" searches from the script's current window. An operation that needs
// a top modal or a current window does nothing (or gives its empty result)
// without one.
#include <cmath>
#include <cstdint>
#include <memory>

#include "framework/core/files/TStringTable.h"
#include "framework/script/LuaBinding.h"
#include "framework/script/TLuaTable.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TLayeredWindow.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowStyle.h"

namespace {

const char kNotFoundSuffix[] = "_is_not_found";
const char kNotLabelledSuffix[] = "_is_not_a_TText_window_or_TButton";

}  // namespace

TModalWindow* TWindowScript::GetTopModal() const {
    TWindowManager* manager = TWindowManager::Instance();
    return manager ? manager->GetTopModal() : nullptr;
}

TWindow* TWindowScript::FindUnderTopModal(str name) const {
    TModalWindow* top = GetTopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

TWindow* TWindowScript::FindUnderCurrent(str name) const {
    TWindow* current = GetCurrentWindow();
    return current ? current->FindChild(name, -1) : nullptr;
}

// --- modal windows ---------------------------------------------------------------

str TWindowScript::PushModal(str name) {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr) return str();
    TModalWindow* modal = new TModalWindow();
    modal->SetName(name);
    manager->PushModal(modal);
    return modal->GetIdText();
}

void TWindowScript::ClearModalChildren() {
    TModalWindow* top = GetTopModal();
    if (top == nullptr) return;
    top->ClearTasks();
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
}

int32_t TWindowScript::GetWindowDepth() {
    int32_t depth = 0;
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) ++depth;
    return depth;
}

// --- the current window ------------------------------------------------------------

void TWindowScript::PostCreate(TLuaTable* table, str) {
    TWindow* current = GetCurrentWindow();
    if (current == nullptr || table == nullptr) return;
    table->Push();
    TWindowStyle style(table->GetState());
    current->PostInit(&style);
}

void TWindowScript::SetWindowName(str name) {
    if (TWindow* current = GetCurrentWindow()) current->SetName(name);
}

void TWindowScript::DoSelectLayer(int32_t layer) {
    if (TLayeredWindow* layered = KindCast<TLayeredWindow>(GetCurrentWindow())) {
        layered->SetLayer(layer);
    }
}

void TWindowScript::DoFitToChildren() {
    if (TWindow* current = GetCurrentWindow()) current->FitToChildren();
}

void TWindowScript::RealSetFocus(str name) {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr) return;
    if (TWindow* window = FindUnderCurrent(name)) {
        manager->SetFocus(window);
    } else {
        manager->SetFocusDirect(nullptr);
    }
}

void TWindowScript::DestroyWindow(str name) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* window = FindUnderCurrent(name);
    if (manager == nullptr || window == nullptr || window->GetParent() == nullptr) return;
    // A modal window on the stack is closed by popping it: deleted while
    // stacked it would still take the events.
    for (TWindow* w = manager->GetTopModal(); w; w = w->GetParent()) {
        if (w == window) {
            WindowTrace("DestroyWindow(%s): refused: a modal window on the stack closes only by "
                        "its PopModal; it stays as it is",
                        name.CStr());
            return;
        }
    }
    window->GetParent()->RemoveChild(window);
    manager->DeleteWindowLater(window);
}

// --- windows by name ------------------------------------------------------------------

str TWindowScript::GetLabel(str name) {
    if (GetTopModal() == nullptr) return str();
    TWindow* window = FindUnderTopModal(name);
    if (window == nullptr) return name + kNotFoundSuffix;
    if (TText* text = TText::Cast(window)) return text->GetLabel();
    if (TButton* button = TButton::Cast(window)) return button->GetLabel();
    return name + kNotLabelledSuffix;
}

void TWindowScript::SetLabel(str name, str text) {
    TWindow* window = FindUnderTopModal(name);
    if (TText* textWindow = TText::Cast(window)) {
        textWindow->SetLabel(text);
    } else if (TButton* button = TButton::Cast(window)) {
        button->SetLabel(text);
    }
}

void TWindowScript::SetBitmap(str name, str image, float scale) {
    if (TImage* window = TImage::Cast(FindUnderTopModal(name))) {
        window->SetTexture(GetWindowHost()->GetTexture(image, 0), scale);
    }
}

bool TWindowScript::ImageLoaded(str name) {
    TImage* window = TImage::Cast(FindUnderTopModal(name));
    return window != nullptr && window->GetTexture() != nullptr;
}

void TWindowScript::SetPosition(str name, int32_t x, int32_t y) {
    TWindow* window = FindUnderTopModal(name);
    if (window == nullptr) return;
    const TWindow* parent = window->GetParent();
    const int32_t parentWidth = parent ? parent->GetWidth() : 0;
    const int32_t parentHeight = parent ? parent->GetHeight() : 0;
    window->SetPosition(ResolveWindowPosition(x, window->GetWidth(), parentWidth),
                        ResolveWindowPosition(y, window->GetHeight(), parentHeight));
}

int TWindowScript::SetCommand(lua_State* L) {
    const int last = lua_gettop(L);
    if (last < 1) return 0;
    const str name = LuaArg<str>(L, 1);
    if (!lua_isfunction(L, last)) {
        // A command that is no function would end the coroutine when run.
        WindowTrace("SetCommand(%s): the command is not a function; nothing set", name.CStr());
        return 0;
    }
    TButton* button = TButton::Cast(FindUnderTopModal(name));
    if (button == nullptr) return 0;
    lua_pushvalue(L, last);
    button->SetAction(new TButton::LuaAction(new TLuaFunction(L)));
    return 0;
}

bool TWindowScript::EnableWindow(str name, bool on) {
    TWindow* found = nullptr;
    for (TWindow* w = GetTopModal(); w && !found; w = w->GetParent()) found = w->FindChild(name, -1);
    if (found == nullptr) return false;
    WindowSetVisible(found, on);
    if (!on) {
        if (TButton* button = TButton::Cast(found)) button->OnMouseLeave();
    }
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    return true;
}

bool TWindowScript::GetButtonToggleState(str name) {
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
        if (TWindow* found = w->FindChild(name, -1)) {
            TButton* button = TButton::Cast(found);
            return button != nullptr && button->GetToggleState();
        }
    }
    return false;
}

void TWindowScript::SetButtonToggleState(str name, bool on) {
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
        if (TButton* button = TButton::Cast(w->FindChild(name, -1))) button->SetToggleState(on);
    }
}

// --- drawing ---------------------------------------------------------------------------

void TWindowScript::FillRect(TLuaTable* rect, TLuaTable* colour) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen == nullptr || rect == nullptr || colour == nullptr) return;
    const TRect wanted(TruncateToInt32(rect->GetNumber(1.0, 0)), TruncateToInt32(rect->GetNumber(2.0, 0)),
                       TruncateToInt32(rect->GetNumber(3.0, 0)), TruncateToInt32(rect->GetNumber(4.0, 0)));
    const TRect area = TRect::Intersect(wanted, screen->GetRect());
    if (area.IsEmpty()) return;
    const TVec4 fill(static_cast<float>(colour->GetNumber(1.0, 0)),
                     static_cast<float>(colour->GetNumber(2.0, 0)),
                     static_cast<float>(colour->GetNumber(3.0, 0)),
                     static_cast<float>(colour->GetNumber(4.0, 0)));
    TWindowHost* host = GetWindowHost();
    host->PushClipRect(area);
    host->FillRect(area, fill, std::shared_ptr<TTexture>());
    host->PopClipRect();
}

void TWindowScript::UpdateWindow() {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
}

// --- string table ----------------------------------------------------------------------

str TWindowScript::GetString(str label, str a1, str a2, str a3, str a4, str a5) {
    TStringTable* table = GetWindowHost()->GetStringTable();
    return table ? table->GetString(label, a1, a2, a3, a4, a5) : str();
}
