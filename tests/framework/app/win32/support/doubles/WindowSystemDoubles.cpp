// Recording doubles of the window system's classes that the framework uses.
#include <map>

#include "framework/core/TFramework.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "tests/framework/app/win32/support/Fakes.h"
#include "tests/framework/app/win32/support/Journal.h"

namespace {
// The double keeps what the real classes keep in their fields.
struct TManagerState {
    TWindowScript* script = nullptr;
    TWindow* screen = nullptr;
};
std::map<const TWindowManager*, TManagerState>& Managers() {
    static std::map<const TWindowManager*, TManagerState> managers;
    return managers;
}
std::map<const TWindow*, TRect>& WindowRects() {
    static std::map<const TWindow*, TRect> rects;
    return rects;
}
int FrameworkExists() { return TFramework::Instance() ? 1 : 0; }
}  // namespace

TWindowManager::TWindowManager() {
    JournalAdd("WindowManager.ctor");
    Managers()[this] = TManagerState();
}

TWindowManager::~TWindowManager() {
    JournalAdd("WindowManager.dtor framework=%d", FrameworkExists());
    FakeWindowSystem().managerDeleted = true;
    TManagerState state = Managers()[this];
    Managers().erase(this);
    delete state.screen;
    delete state.script;
}

TWindowManager* TWindowManager::Instance() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetWindowManager() : nullptr;
}

void TWindowManager::SetScript(TWindowScript* script) {
    JournalAdd("WindowManager.SetScript(%s)", script ? "script" : "null");
    Managers()[this].script = script;
}

bool TWindowManager::SetUseStringTable(bool on) {
    JournalAdd("WindowManager.SetUseStringTable(%d)", on);
    return false;
}

void TWindowManager::SetDirty() { JournalAdd("WindowManager.SetDirty"); }

void TWindowManager::SetScreen(TWindow* screen) {
    JournalAdd("WindowManager.SetScreen");
    Managers()[this].screen = screen;
}

TWindow* TWindowManager::GetScreen() const {
    auto it = Managers().find(this);
    return it == Managers().end() ? nullptr : it->second.screen;
}

bool TWindowManager::IsDrawingSuspended() const { return FakeWindowSystem().drawingSuspended; }

bool TWindowManager::IsInputBlocked() const { return FakeWindowSystem().inputBlocked; }

TWindow::TWindow() { WindowRects()[this] = TRect(); }

TWindow::~TWindow() { WindowRects().erase(this); }

void TWindow::SetSize(int width, int height) {
    JournalAdd("Window.SetSize(%d,%d)", width, height);
    TRect& rect = WindowRects()[this];
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void TWindow::GetScreenRect(TRect* out) { *out = WindowRects()[this]; }

TScreen::TScreen() { JournalAdd("Screen.ctor"); }
