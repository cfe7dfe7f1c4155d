// Recording doubles of the window system's classes that the framework uses.
#include <map>

#include "framework/core/win32/NoClassNameMacro.h"
#include "framework/windows/win32/NoCreateWindowMacro.h"

#include "framework/app/win32/hosts/TAppWindowHost.h"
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
    // Both objects belong to the manager once they are set: its destructor deletes them.
    TWindowScript* script = nullptr;
    TWindow* screen = nullptr;
};
// The manager's address is the key. The map is a local static, so it exists by the first call,
// even when that call comes from a constructor run during static initialisation.
std::map<const TWindowManager*, TManagerState>& Managers() {
    static std::map<const TWindowManager*, TManagerState> managers;
    return managers;
}
// One rectangle for each live window: the TWindow constructor adds the entry and the destructor
// erases it.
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
    // The entry is copied and erased before the objects it names are deleted. If a destructor
    // below asks this manager for its screen, GetScreen finds no entry and answers null instead of
    // a window that is being destroyed.
    Managers().erase(this);
    // The screen goes before the script. A manager that was never given one of them deletes null,
    // which does nothing.
    delete state.screen;
    delete state.script;
}

// Keeps no pointer of its own but asks the framework, so the answer is null whenever there is no
// framework instance.
TWindowManager* TWindowManager::Instance() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetWindowManager() : nullptr;
}

void TWindowManager::SetScript(TWindowScript* script) {
    JournalAdd("WindowManager.SetScript(%s)", script ? "script" : "null");
    Managers()[this].script = script;
}

// The request only reaches the journal; the answer is false whichever value is passed.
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
    // A find, unlike the [] of the setters, adds no entry for a manager that has none, which is
    // its state once the destructor has erased it.
    auto it = Managers().find(this);
    return it == Managers().end() ? nullptr : it->second.screen;
}

// This answer and the next come from the shared fake state, so they are the same for every manager
// and change as soon as a test sets the flag.
bool TWindowManager::IsDrawingSuspended() const { return FakeWindowSystem().drawingSuspended; }

bool TWindowManager::IsInputBlocked() const { return FakeWindowSystem().inputBlocked; }

// The window classes' virtual operations do nothing here.
VELM_ROOT_CLASS_IMPL_AS(TWindow, "TWindow", &TWindow::CreateWindow)
TWindow* TWindow::CreateWindow() { return new TWindow(); }
bool TWindow::OnAttach() { return true; }
bool TWindow::Reserved4() { return false; }
void TWindow::Init(TWindowStyle*) {}
void TWindow::PostInit(TWindowStyle*) {}
void TWindow::Draw() {}
void TWindow::PostDraw() {}
bool TWindow::AddChild(TWindow*, bool) { return false; }
void TWindow::RemoveChild(TWindow*) {}
void TWindow::OnModalPopped() {}
void TWindow::SetScroll(float, float) {}
bool TWindow::OnMessage(TMessage*) { return false; }
bool TWindow::OnTaskAnimate() { return false; }
bool TWindow::OnMouseDown(TPoint*) { return false; }
bool TWindow::OnMouseButton(TPoint*, int) { return false; }
bool TWindow::OnMouseUp(TPoint*) { return false; }
bool TWindow::OnMouseMove(TPoint*) { return false; }
bool TWindow::OnMouseLeave() { return false; }
bool TWindow::Reserved20() { return false; }
bool TWindow::OnChar(uint8_t) { return false; }
bool TWindow::OnKeyDown(uint8_t, uint32_t) { return false; }
bool TWindow::OnKeyUp(uint8_t) { return false; }
bool TWindow::OnMouseHover(TPoint*) { return false; }
void TWindow::OnFocus(TWindow*) {}
void TWindow::Reserved26(void*) {}

VELM_CLASS_IMPL(TModalWindow, TWindow)
TModalWindow::TModalWindow() : mTasks(nullptr), mFocusWindow(nullptr) {}
TModalWindow::~TModalWindow() {}
bool TModalWindow::OnAttach() { return true; }
void TModalWindow::PostInit(TWindowStyle*) {}
bool TModalWindow::OnMessage(TMessage*) { return false; }
bool TModalWindow::OnChar(uint8_t) { return false; }
void TModalWindow::OnFocus(TWindow*) {}

VELM_CLASS_IMPL(TScreen, TModalWindow)
TScreen::~TScreen() {}
void TScreen::Draw() {}

// The base constructor adds the entry, so modal windows and screens already have a rectangle when
// their own constructor bodies run.
TWindow::TWindow() { WindowRects()[this] = TRect(); }

TWindow::~TWindow() { WindowRects().erase(this); }

void TWindow::SetSize(int width, int height) {
    JournalAdd("Window.SetSize(%d,%d)", width, height);
    TRect& rect = WindowRects()[this];
    // The top left corner stays where it is and only the far edges move: with left at 10, a width
    // of 480 puts right at 490.
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void TWindow::GetScreenRect(TRect* out) { *out = WindowRects()[this]; }

TScreen::TScreen() { JournalAdd("Screen.ctor"); }

// The doubles answer for the window system themselves: no host is needed.
void InstallProgramWindowHost() {}
