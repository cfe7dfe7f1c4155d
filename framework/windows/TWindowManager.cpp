// TWindowManager: events, focus, mouse tracking, the modal stack, deferred
// deletion and messages. Frame drawing and the script services are in
// TWindowManagerDraw.cpp.
#include "framework/windows/TWindowManager.h"

#include <cstdlib>
#include <vector>

#include "framework/core/TEvent.h"
#include "framework/script/TLuaMessageWrapper.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TInputObserver.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowSpider.h"
#include "framework/windows/WindowManagerFunctions.h"

namespace {
// The manager whose destructor is running: Instance() does not answer it.
const TWindowManager* gDyingManager = nullptr;

// Mouse modes of the application (TWindowHost::GetMouseMode).
const int32_t kMouseAbsolute = 0;
const int32_t kMouseRelative = 1;

// Walks up the parents: a window counts as its own ancestor, and a null window gives false.
bool IsDescendantOrSelf(const TWindow* window, const TWindow* ancestor) {
    for (const TWindow* w = window; w; w = w->GetParent()) {
        if (w == ancestor) return true;
    }
    return false;
}

bool Names(const TWindow* window, const str& name) {
    return window->GetName() == name || window->GetIdText() == name;
}

// The mouse button of a press or release (0 left, 1 right, 2 middle, 3 the
// extra buttons, which report no release); -1 for other events.
int MouseButtonOf(const TEvent& event, bool* press) {
    switch (event.type) {
        case kEventLeftDown:
            *press = true;
            return 0;
        case kEventLeftUp:
            *press = false;
            return 0;
        case kEventMouseButton:
            switch (event.param) {
                case kButtonRightDown: *press = true; return 1;
                case kButtonRightUp: *press = false; return 1;
                case kButtonMiddleDown: *press = true; return 2;
                case kButtonMiddleUp: *press = false; return 2;
                case kButtonX1Down:
                case kButtonX2Down: *press = true; return 3;
                default: return -1;
            }
        default:
            return -1;
    }
}

bool IsPress(const TEvent& event) {
    bool press = false;
    return MouseButtonOf(event, &press) >= 0 && press;
}
}  // namespace

TMessageListener::~TMessageListener() {}

TWindowManager::TWindowManager()
    : mScreen(nullptr),
      mDrawAborted(false),
      mLastFrameTime(0),
      mDrawingSuspended(false),
      mInputBlocked(false),
      mTopModalOnly(false),
      mDirty(true),
      mDebugOutline(false),
      mMouseOver(nullptr),
      mFocus(nullptr),
      mScript(nullptr) {}

// The order matters. gDyingManager is set first, so Instance() answers null to code that runs
// during the teardown. The modal stack is emptied before DeletePendingWindows because a pop only
// queues its window. Listeners, overlays and undelivered messages are owned by the manager and
// deleted here.
TWindowManager::~TWindowManager() {
    gDyingManager = this;
    for (TMessageListener* listener : mListeners) delete listener;
    mListeners.clear();
    mTracked.clear();
    while (!mModalStack.empty()) PopTopModal();
    DeletePendingWindows();
    for (TWindow* overlay : mOverlayWindows) delete overlay;
    mOverlayWindows.clear();
    for (TMessage* message : mPosted) delete message;
    mPosted.clear();
    // The script outlives the manager: it must not call into it any more.
    if (mScript) UnregisterWindowManagerFunctions(mScript->GetState());
    mBackgroundTarget.reset();
    if (gDyingManager == this) gDyingManager = nullptr;
}

TWindowManager* TWindowManager::Instance() {
    TWindowManager* manager = GetWindowHost()->GetWindowManager();
    return manager == gDyingManager ? nullptr : manager;
}

void MarkFrameDirty() {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
}

// --- events -------------------------------------------------------------------------

void TWindowManager::HandleEvent(const TEvent* event) {
    if (event->type == kEventNone) return;
    // Done before the check for a top modal, so the target is dropped even when the stack is
    // empty.
    if (event->type == kEventDisplayChanged) mBackgroundTarget.reset();
    // Queued windows go before this call enters a handler, so a handler below can queue the very
    // window it runs in. The top is read afterwards because deleting a stacked modal changes the
    // stack.
    DeletePendingWindows();
    TModalWindow* top = GetTopModal();
    if (top == nullptr) return;

    switch (event->type) {
        case kEventIdle:
            // Messages posted by the tasks are delivered before the frame, so it can show their
            // effect; the second delivery takes those posted while drawing.
            top->RunTasks(0);
            DeliverPostedMessages();
            DrawFrame();
            DeliverPostedMessages();
            break;
        case kEventRepaint:
            SetDirty();
            DeliverPostedMessages();
            DrawFrame();
            DeliverPostedMessages();
            break;
        case kEventLeftDown:
        case kEventMouseButton:
        case kEventLeftUp:
            // The test also records the press or release, so it must run exactly once for each
            // button event.
            if (IsForAnotherScreen(*event, top)) {
                if (TInputObserver* observer = GetInputObserver()) observer->OnMouseDropped(*event, top);
                DeliverPostedMessages();
                break;
            }
            DispatchMouse(event);
            break;
        case kEventMouseMove:
        case kEventMouseHover:
            DispatchMouse(event);
            break;
        case kEventMouseLeave: {
            // Walks a copy because OnMouseLeave may change mTracked, and stops once a handler has
            // changed the top modal.
            const std::vector<TWindow*> tracked(mTracked.begin(), mTracked.end());
            for (TWindow* window : tracked) {
                if (!IsTracked(window)) continue;  // untracked meanwhile
                window->OnMouseLeave();
                if (GetTopModal() != top) break;
            }
            DeliverPostedMessages();
            break;
        }
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventChar:
            (mFocus ? mFocus : top)->HandleEvent(event, false);
            DeliverPostedMessages();
            break;
        // Ends here without delivering messages; posted ones stay queued for a later event.
        case kEventActivate:
            break;
        default:
            DeliverPostedMessages();
            // The messages just delivered may have pushed or popped a modal, so the top is read
            // again instead of using the earlier pointer.
            if (TModalWindow* now = GetTopModal()) now->HandleEvent(event, false);
            break;
    }
}

// Offers the event to the windows that track the mouse, or to the window under the pointer when
// none does. In absolute mode a tracking window that does not contain the pointer first gets
// OnMouseLeave, and receives the event only if it is still tracked after that.
void TWindowManager::DispatchMouse(const TEvent* event) {
    const int32_t mode = GetWindowHost()->GetMouseMode();
    const TPoint screenPoint(event->x, event->y);
    TModalWindow* top = GetTopModal();

    if (!mTracked.empty()) {
        // Over a copy: handlers untrack themselves and others.
        const std::vector<TWindow*> tracked(mTracked.begin(), mTracked.end());
        bool received = false;
        for (TWindow* window : tracked) {
            if (!IsTracked(window)) continue;
            TRect rect;
            window->GetScreenRect(&rect);
            if (!rect.Contains(screenPoint) && mode == kMouseAbsolute) {
                window->OnMouseLeave();
                if (GetTopModal() != top) break;
                if (!IsTracked(window)) continue;
            }
            TEvent copy = *event;
            // Outside absolute mode the x and y of a move are passed on unchanged; converting them
            // from screen to client coordinates would shift them by the window's position.
            if (!(event->type == kEventMouseMove && mode != kMouseAbsolute)) {
                TPoint point = screenPoint;
                window->ScreenToClient(&point);
                copy.x = point.x;
                copy.y = point.y;
            }
            TInputObserver* observer = GetInputObserver();
            // The observer hears of an event once, with the first window that receives it.
            if (observer && !received) observer->OnMouseTarget(*event, window);
            received = true;
            window->HandleEvent(&copy, false);
            if (GetTopModal() != top) break;
        }
        // A press outside every window that tracked the mouse (they have
        // left it) belongs to the window under it, as it would had they
        // seen the pointer leave before.
        if (!received && IsPress(*event) && GetTopModal() == top && mTracked.empty()) {
            DispatchToWindowAt(event, top);
            return;
        }
        DeliverPostedMessages();
        return;
    }

    // A relative move gives no screen position to look up a window by, so without a tracking
    // window it is dropped.
    if (event->type == kEventMouseMove && mode == kMouseRelative) return;
    DispatchToWindowAt(event, top);
}

// The search starts at the top modal, which also takes the event when no window is found at the
// point.
void TWindowManager::DispatchToWindowAt(const TEvent* event, TModalWindow* top) {
    const TPoint screenPoint(event->x, event->y);
    TPoint point = screenPoint;
    top->ScreenToClient(&point);
    TWindow* target = top->WindowAtPoint(&point, -1);
    if (target == nullptr) target = top;
    mMouseOver = target;
    if (mDebugOutline) SetDirty();
    TEvent copy = *event;
    // WindowAtPoint was given a pointer to point, already converted for the top modal, so the
    // target's conversion starts afresh from the screen position.
    point = screenPoint;
    target->ScreenToClient(&point);
    copy.x = point.x;
    copy.y = point.y;
    if (TInputObserver* observer = GetInputObserver()) observer->OnMouseTarget(*event, target);
    target->HandleEvent(&copy, false);
    DeliverPostedMessages();
}

// --- clicks and screens --------------------------------------------------------------

bool TWindowManager::IsForAnotherScreen(const TEvent& event, const TModalWindow* top) {
    bool press = false;
    const int button = MouseButtonOf(event, &press);
    // Lets events other than presses and releases through, and keeps the index inside
    // mOpenPresses.
    if (button < 0 || button >= kMouseButtons) return false;
    TOpenPress& open = mOpenPresses[button];
    if (!press) {
        // A release ends the press of its button: it goes where the press
        // went, and nowhere when the press was made on another screen.
        if (!open.open) return false;
        open.open = false;
        // Also dropped when the top modal changed after the press: pressed on screen 7, released
        // with screen 9 on top, the release reaches neither.
        return open.dropped || open.screen != top->GetId();
    }
    bool dropped = false;
    // A press with time 0 skips both tests and is not remembered as the last press, but it is
    // still recorded as open below.
    if (event.time != 0) {
        // The signed difference survives the clock's wrap: shown at 0xFFFFFFFB and pressed at 5
        // gives 10, so the press came later. A negative result means the press was made before
        // this screen was shown. A top modal not yet noted by NoteTopShown gives false as well.
        const bool shownBefore = mShown && mShownId == top->GetId() &&
                                 static_cast<int32_t>(event.time - mShownTime) >= 0;
        TWindowHost* host = GetWindowHost();
        const TPoint size = host->GetDoubleClickSize();
        // Catches a double click whose first press went to another screen, so that its second
        // press does not act on the screen that replaced it. With the default settings, a press
        // 500 ms later and 2 pixels away still counts; 501 ms or 3 pixels does not.
        const bool secondOfDouble =
            mLastPress && mLastPressScreen != top->GetId() &&
            event.time - mLastPressTime <= host->GetDoubleClickTime() &&
            std::abs(event.x - mLastPressPoint.x) <= size.x / 2 &&
            std::abs(event.y - mLastPressPoint.y) <= size.y / 2;
        dropped = !shownBefore || secondOfDouble;
        // A dropped press leaves the remembered one in place, so a third quick press is still
        // compared with the last accepted press.
        if (!dropped) {
            mLastPress = true;
            mLastPressTime = event.time;
            mLastPressPoint = TPoint(event.x, event.y);
            mLastPressScreen = top->GetId();
        }
    }
    open.open = true;
    open.dropped = dropped;
    open.screen = top->GetId();
    return dropped;
}

// Keeps the first time at which the current top is noted; further calls for the same id change
// nothing. Only one id is held, so a modal exposed again after another was noted counts as newly
// shown.
void TWindowManager::NoteTopShown(uint32_t now) {
    const TModalWindow* top = GetTopModal();
    if (top == nullptr || (mShown && mShownId == top->GetId())) return;
    mShown = true;
    mShownId = top->GetId();
    mShownTime = now;
}

void TWindowManager::SetFocus(TWindow* window) {
    TWindow* previous = mFocus;
    // Set before OnFocus, so the handler already sees the new focus and may change it again. Null
    // clears the focus without a call.
    mFocus = window;
    if (window) window->OnFocus(previous);
}

void TWindowManager::TrackMouse(TWindow* window) {
    // The newest tracking window comes first and so receives mouse events first. A window is
    // listed only once.
    if (!IsTracked(window)) mTracked.push_front(window);
}

void TWindowManager::UntrackMouse(TWindow* window) { mTracked.remove(window); }

bool TWindowManager::IsTracked(const TWindow* window) const {
    for (const TWindow* w : mTracked) {
        if (w == window) return true;
    }
    return false;
}

void TWindowManager::LeaveAllTracked() {
    const std::vector<TWindow*> tracked(mTracked.begin(), mTracked.end());
    // Emptied before the calls, so a window that starts tracking again in its OnMouseLeave stays
    // in the list.
    mTracked.clear();
    for (TWindow* window : tracked) window->OnMouseLeave();
}

// --- modal stack ------------------------------------------------------------------------

void TWindowManager::SetScreen(TWindow* screen) {
    mScreen = screen;
    TModalWindow* modal = KindCast<TModalWindow>(screen);
    if (modal == nullptr) {
        WindowTrace("SetScreen: the screen window is not a modal window");
        return;
    }
    PushModal(modal);
    const TRect viewport = GetWindowHost()->GetViewport();
    screen->SetSize(viewport.right - viewport.left, viewport.bottom - viewport.top);
    screen->OnAttach();
}

// Makes the modal a child of the former top, pauses that one's clock and moves the focus and the
// script's window stack to the new one. Tracking ends first, while the old modal is still on top,
// so its windows get OnMouseLeave before they are covered.
void TWindowManager::PushModal(TModalWindow* modal) {
    if (modal == nullptr) return;
    mMouseOver = nullptr;
    LeaveAllTracked();
    TModalWindow* previous = GetTopModal();
    mModalStack.push_front(modal);
    if (previous) {
        previous->AddChild(modal, false);
        previous->GetClock().Pause();
    }
    TWindow* previousFocus = mFocus;
    mFocus = modal;
    modal->OnFocus(previousFocus);
    if (mScript) mScript->ResetWindowStack(modal);
    modal->OnAttach();
    // Checked after OnAttach, which may have set a size. Only the width decides: 0 x 300 in a
    // parent of 800 x 600 becomes 800 x 600.
    if (modal->GetWidth() == 0 && modal->GetParent()) {
        modal->SetSize(modal->GetParent()->GetWidth(), modal->GetParent()->GetHeight());
    }
    SetDirty();
}

// Removes the front modal but only queues it for deletion, so a caller can still read it on
// return, as PopModal does. The clock of the exposed modal is not resumed here; PopModal does that
// after its last pop.
void TWindowManager::PopTopModal() {
    if (mModalStack.empty()) return;
    TModalWindow* popped = mModalStack.front();
    if (TWindow* parent = popped->GetParent()) parent->RemoveChild(popped);
    DeleteWindowLater(popped);
    mModalStack.pop_front();
    // The window lives on until the queue is emptied, so its tasks are ended now and not left to
    // its destructor.
    popped->ClearTasks();

    if (TModalWindow* top = GetTopModal()) {
        if (mScript) mScript->ResetWindowStack(top);
        TWindow* previousFocus = mFocus;
        mFocus = top;
        top->OnFocus(previousFocus);
    } else if (mScript) {
        mScript->ResetWindowStack(nullptr);
    }
    if (!mModalStack.empty()) {
        TModalPoppedSpider spider;
        // PushModal makes each modal a child of the one below it, so the rest of the stack hangs
        // from the bottom modal.
        spider.Visit(mModalStack.back());
    }
    SetDirty();
    mDrawAborted = true;
}

// Pops down to and including the modal with this name or id text. With A as the screen and B and C
// above it, PopModal("B") pops C, then B, and resumes A.
void TWindowManager::PopModal(str name) {
    mMouseOver = nullptr;
    TModalWindow* top = GetTopModal();
    if (top == nullptr) return;
    const TWindow* found = nullptr;
    for (const TWindow* w = top; w; w = w->GetParent()) {
        if (Names(w, name)) {
            found = w;
            break;
        }
    }
    // Searching before popping means that an unknown name leaves the stack untouched.
    if (found == nullptr) return;
    // The bottom modal window (the screen) stays for the whole run; only
    // shutdown takes it off the stack.
    if (found == mModalStack.back()) {
        WindowTrace("PopModal(%s): names the screen, nothing popped", name.CStr());
        return;
    }
    // The size test keeps the screen on the stack even if none of the popped modals matches.
    while (mModalStack.size() > 1) {
        TModalWindow* popped = mModalStack.front();
        PopTopModal();
        if (Names(popped, name)) break;
    }
    // Resumed once, for the modal that ends up on top; those popped on the way stay paused.
    if (TModalWindow* now = GetTopModal()) now->GetClock().Resume();
}

TModalWindow* TWindowManager::GetTopModal() const {
    return mModalStack.empty() ? nullptr : mModalStack.front();
}

// --- deferred deletion ------------------------------------------------------------------

void TWindowManager::DeleteWindowLater(TWindow* window) {
    if (window == nullptr) return;
    mMouseOver = nullptr;
    // A window queued twice would be deleted twice.
    if (!IsDeletionPending(window)) mPendingDeletions.push_back(window);
    for (TMessage* message : mPosted) {
        if (message->GetTarget() && IsDescendantOrSelf(message->GetTarget(), window)) {
            // The message itself survives: without a target, DeliverMessage offers it to the
            // listeners and then to the focus window or top modal.
            message->SetTarget(nullptr);
        }
    }
    mTracked.remove(window);
}

void TWindowManager::DeletePendingWindows() {
    if (mPendingDeletions.empty()) return;
    mMouseOver = nullptr;
    while (!mPendingDeletions.empty()) {
        TWindow* window = mPendingDeletions.front();
        // Taken off before the delete, because a destructor can change this queue through
        // ForgetWindow; the loop reads the front anew each time.
        mPendingDeletions.pop_front();
        delete window;
    }
    SetDirty();
}

bool TWindowManager::IsDeletionPending(const TWindow* window) const {
    for (const TWindow* w : mPendingDeletions) {
        if (w == window) return true;
    }
    return false;
}

// Drops the manager's references to a window that is going away. It only compares the pointer and
// calls no method of the window, which may already be partly destroyed.
void TWindowManager::ForgetWindow(TWindow* window) {
    mMouseOver = nullptr;
    // No window is told of the loss; keys go to the top modal until a new focus is set.
    if (mFocus == window) mFocus = nullptr;
    mTracked.remove(window);
    // A window going by another way than the queue is no longer pending,
    // and no message may start at it.
    mPendingDeletions.remove(window);
    for (TMessage* message : mPosted) {
        if (message->GetTarget() == window) message->SetTarget(nullptr);
    }
    if (mScript) mScript->ForgetWindow(window);
    // A modal window deleted while stacked (its parent's children cleared
    // under it) leaves the stack now: nothing may reach it afterwards. Its
    // own destructor gets here first, so no modal left on the stack is
    // half destroyed when the loop below calls into it.
    TModalWindow* top = GetTopModal();
    mModalStack.remove_if([window](const TModalWindow* modal) { return modal == window; });
    // The top differs only when the removed window was the top itself. Removing a modal further
    // down, or a window that is not stacked, leaves the clocks and the script's window stack
    // alone.
    if (GetTopModal() != top) {
        // As after a pop: the exposed modal window is the script's current
        // window, runs again and is drawn from the next frame.
        TModalWindow* exposed = GetTopModal();
        if (mScript) mScript->ResetWindowStack(exposed);
        if (exposed) exposed->GetClock().Resume();
        SetDirty();
        mDrawAborted = true;
    }
    for (TModalWindow* modal : mModalStack) {
        if (modal->GetFocusWindow() == window) modal->SetFocusWindow(nullptr);
    }
    if (mScreen == window) mScreen = nullptr;
}

// --- messages -------------------------------------------------------------------------------

void TWindowManager::PostMessage(TMessage* message) {
    // The manager owns the message from here on; null is ignored.
    if (message) mPosted.push_back(message);
}

void TWindowManager::DeliverPostedMessages() {
    while (!mPosted.empty()) {
        TMessage* message = mPosted.front();
        // Taken off before delivery, so a nested call cannot deliver it again. Messages posted by
        // handlers join the end and are delivered by this same loop.
        mPosted.pop_front();
        DeliverMessage(message);
    }
}

// Tries quitting, the target, the listeners, and last the focus window or top modal. On each path
// the message is deleted or handed to SendMessage, so the caller must not use it afterwards.
void TWindowManager::DeliverMessage(TMessage* message) {
    if (message == nullptr) return;
    TMessage* offered = message;
    if (TLuaMessageWrapper* wrapper = KindCast<TLuaMessageWrapper>(message)) {
        // Listeners see the inner message, while the outer one is what gets deleted or sent on. A
        // wrapper without an inner message skips the listeners.
        offered = wrapper->GetWrappedMessage();
    }
    if (message->GetKind() == kQuitNow) {
        delete message;
        GetWindowHost()->PostQuit(0);
        return;
    }
    // A message with a target goes straight to it, and the listeners do not see it.
    if (TWindow* target = message->GetTarget()) {
        target->SendMessage(message);
        return;
    }
    if (offered) {
        // Over a copy: a listener may remove itself or another.
        const std::vector<TMessageListener*> listeners(mListeners.begin(), mListeners.end());
        for (TMessageListener* listener : listeners) {
            bool registered = false;
            // An earlier listener may have removed this one, so the live list is searched before
            // the pointer is used.
            for (TMessageListener* l : mListeners) registered = registered || l == listener;
            if (!registered) continue;
            // The first listener to return true consumes the message; later listeners and the
            // windows do not get it.
            if (listener->OnMessage(offered)) {
                delete message;
                return;
            }
        }
    }
    TWindow* from = mFocus ? mFocus : GetTopModal();
    if (from) {
        from->SendMessage(message);
    } else {
        delete message;
    }
}

void TWindowManager::QueueScriptMessage(TMessage* message, TLuaObjectWrapper* command) {
    if (mScript) {
        mScript->DeliverMessage(message, command);
    } else {
        // Without a script there is no receiver to take the message over, so it is deleted here.
        delete message;
    }
}

// Passes ownership to the manager, whose destructor deletes the listeners still registered; a
// listener must therefore be added only once.
void TWindowManager::AddListener(TMessageListener* listener) {
    if (listener) mListeners.push_back(listener);
}

// Hands ownership back: after true, the manager no longer deletes the listener. False means it was
// not registered.
bool TWindowManager::RemoveListener(TMessageListener* listener) {
    for (auto it = mListeners.begin(); it != mListeners.end(); ++it) {
        if (*it == listener) {
            mListeners.erase(it);
            return true;
        }
    }
    return false;
}
