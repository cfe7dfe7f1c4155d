#include "game/screens/TPopupWindow.h"

#include "framework/core/TEvent.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/lua/lua.h"
#include "framework/windows/TFrame.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "game/screens/TRectangle.h"

// The share of the popup's opacity that its rectangles take.
static constexpr double kRectangleOpacity = 0.8;
// The host's mouse mode in which moves carry pointer positions.
static constexpr int32_t kMouseAbsolute = 0;

// The move that took the pointer off a popup's hot spot also brings it to
// wherever it went: the window manager hands a move only to the windows
// tracking the mouse, so once none is left the window under the pointer in
// the top modal window gets this move, as an untracked move would reach it.
// A jump from one hot spot onto another thus closes the first popup and
// opens the second at once, and a hot spot's owner sees the pointer leave.
static void PassOnMove(const TPoint& screenPoint) {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr || !manager->GetTrackedWindows().empty()) return;
    if (GetWindowHost()->GetMouseMode() != kMouseAbsolute) return;
    TModalWindow* top = manager->GetTopModal();
    if (top == nullptr) return;
    TPoint point = screenPoint;
    top->ScreenToClient(&point);
    TWindow* target = top->WindowAtPoint(&point, -1);
    if (target == nullptr) target = top;
    point = screenPoint;
    target->ScreenToClient(&point);
    TEvent move;
    MakeEvent(move, kEventMouseMove, point.x, point.y, 0, 0);
    target->HandleEvent(&move, false);
}

bool TPopupTest::Contains(const TPoint&) {
    return false;
}

TPopupTest::~TPopupTest() {}

bool TPopupTestRect::Contains(const TPoint& point) {
    return mRect.Contains(point);
}

bool TPopupWindow::TFader::Visit(TWindow* window) {
    if (TText* text = TText::Cast(window))
        text->SetAlpha(float(mAlpha));
    else if (TImage* image = TImage::Cast(window))
        image->SetAlpha(float(mAlpha));
    else if (TRectangle* rectangle = KindCast<TRectangle>(window))
        rectangle->SetAlpha(float(mAlpha * kRectangleOpacity));
    else if (TFrame* frame = KindCast<TFrame>(window))
        frame->SetAlpha(float(mAlpha));
    window->ForEachChild(this, false);
    return true;
}

VELM_CLASS_IMPL(TPopupWindow, TWindow)

TPopupWindow::TPopupWindow(TPopupTest* test) : mTest(test), mFadeTime(0) {}

TPopupWindow::~TPopupWindow() {
    delete mTest;
    mCommand.reset();
}

void TPopupWindow::SetContents(str layout) {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->DoLuaString(this, layout);
    FitToChildren();
    TFader fader(0);
    ForEachChild(&fader, false);
    mFadeTime = 0;
    StartAnimation(kFadeStep, true, true, false);
}

void TPopupWindow::PlaceAt(int32_t x, int32_t y) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen) {
        const int32_t right = screen->GetWidth() - kScreenMargin;
        const int32_t bottom = screen->GetHeight() - kScreenMargin;
        if (x + GetWidth() > right) {
            x = right - GetWidth();
            y += kPushedDown;
        }
        if (y + GetHeight() > bottom) y = bottom - GetHeight();
    }
    SetPosition(x, y);
}

void TPopupWindow::Close() {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager) manager->UntrackMouse(this);
    if (TWindow* parent = GetParent()) parent->RemoveChild(this);
    SetFlags(GetFlags() & ~kWindowVisible);
    if (manager) manager->DeleteWindowLater(this);
}

void TPopupWindow::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    FitToChildren();
}

bool TPopupWindow::OnTaskAnimate() {
    mFadeTime += kFadeStep;
    double alpha = double(mFadeTime) / kFadeTime;
    if (alpha > 1) alpha = 1;
    TFader fader(alpha);
    ForEachChild(&fader, false);
    return alpha < 1;
}

bool TPopupWindow::OnMouseDown(TPoint*) {
    return true;
}

bool TPopupWindow::OnMouseUp(TPoint*) {
    // The command may outlive the popup: keep it across the close.
    std::shared_ptr<TLuaFunction> command = mCommand;
    Close();
    TWindowManager* manager = TWindowManager::Instance();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (command && script) {
        // Pushed on the script's own stack (the wrapper may have been made
        // on another thread of the same state; the registry is shared).
        lua_State* L = script->GetState();
        lua_pushlightuserdata(L, command.get());
        lua_gettable(L, LUA_REGISTRYINDEX);
        script->DeliverCommand();
    }
    return true;
}

bool TPopupWindow::OnMouseMove(TPoint* point) {
    if (mTest == nullptr) return true;
    TPoint screenPoint = *point;
    ClientToScreen(&screenPoint);
    if (!mTest->Contains(screenPoint)) {
        Close();
        PassOnMove(screenPoint);
        return false;
    }
    return true;
}
