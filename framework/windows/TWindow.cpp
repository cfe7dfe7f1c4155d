/*
 * Keeps windows in a tree and carries drawing, input and messages through it. Drawing runs from
 * parent to children, back to front, while hit tests run front to back. An unhandled event moves
 * to what lies behind the window, then to the parent, until a modal root ends the walk; messages
 * climb the parent links directly. Coordinates, visibility and the modal root lookup all follow
 * those same links, so a window that is not itself a modal root must be linked below one before it
 * counts as shown or can animate. Changes of size or flags are also reported to the modal root,
 * which keeps a set of the windows covering it.
 */
#include "framework/windows/TWindow.h"

#include <vector>

#include "framework/core/TEvent.h"
#include "framework/script/TLuaMessageWrapper.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowAnim.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowSpider.h"
#include "framework/windows/TWindowStyle.h"

namespace {
// The process-wide window counter; each constructed window takes its value.
uint32_t gNextWindowId = 0;

const char kUpMessage[] = "mouse:up";
const char kRawKeyPrefix[] = "raw:";

// A coordinate worked out in 64 bits, held at the int32 range's end rather
// than wrapping (windows placed and sized by absurd layout numbers).
int32_t HoldToInt(int64_t v) {
    // Both range tests must precede the narrowing cast. With start 2147483000 and extent 1000 the
    // sum 2147484000 is held at 2147483647.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The far edge of an extent starting at start.
int32_t FarEdge(int32_t start, int32_t extent) { return HoldToInt(static_cast<int64_t>(start) + extent); }

// The range test needs the event types from kEventLeftDown to kEventMouseMove to stay contiguous;
// hover lies outside that run and is tested separately.
bool IsMouseEvent(int32_t type) {
    return (type >= kEventLeftDown && type <= kEventMouseMove) || type == kEventMouseHover;
}

// Tells the modal root of each window of the subtree that it no longer
// covers it (a subtree taken out of the tree covers nothing).
void LeaveOpaqueSets(TWindow* window, TModalWindow* root) {
    if (root) root->SetOpaqueChild(window, false);
    for (TWindow* child : window->GetChildren()) {
        // Windows below a nested modal root are registered with that root, not the outer one, so
        // null is passed down and their registration is left as it is.
        TModalWindow* childRoot = window->HasFlags(kWindowModalRoot) ? nullptr : root;
        LeaveOpaqueSets(child, childRoot);
    }
}
}  // namespace

VELM_ROOT_CLASS_IMPL_AS(TWindow, "TWindow", &TWindow::CreateWindow)

TWindow* TWindow::CreateWindow() { return new TWindow(); }

TWindow::TWindow()
    : mParent(nullptr),
      mFlags(kWindowVisible),
      mId(gNextWindowId++),
      mAnimation(nullptr) {}

TWindow::~TWindow() {
    // A child deleted by its parent's destructor was popped from the list beforehand, so HasChild
    // is false and this branch is skipped although mParent is still set.
    if (mParent && mParent->HasChild(this)) {
        WindowTrace("Window %s (%s) deleted while linked to a parent: unlinked",
                    GetIdText().CStr(), mName.CStr());
        mParent->RemoveChild(this);
    }
    // The task is not deleted here, as it sits in a modal window's task list. It only loses its
    // pointer to this window, so it cannot call back into a destroyed object.
    if (mAnimation) {
        mAnimation->ForgetWindow();
        mAnimation = nullptr;
    }
    MarkFrameDirty();
    if (TModalWindow* root = GetModalRoot()) root->SetOpaqueChild(this, false);
    // Each child is unlinked before it goes, so it does not unlink itself;
    // its parent pointer still leads to the modal root.
    while (!mChildren.empty()) {
        TWindow* child = mChildren.front();
        mChildren.pop_front();
        delete child;
    }
    if (TWindowManager* manager = TWindowManager::Instance()) manager->ForgetWindow(this);
}

// --- default virtual operations ------------------------------------------------

bool TWindow::OnAttach() { return true; }
bool TWindow::Reserved4() { return false; }

void TWindow::Init(TWindowStyle* style) {
    mName = style->GetString("name", str());
    Align(style);
}

void TWindow::PostInit(TWindowStyle* style) {
    // Fitting comes before Align so that alignment works with the fitted size.
    if (style->GetBool("fit", false)) FitToChildren();
    Align(style);
}

void TWindow::Draw() {}
void TWindow::PostDraw() {}

bool TWindow::AddChild(TWindow* child, bool notify) {
    // The child must already be unlinked from any former parent, since only this window's list is
    // checked. A window that is already a child keeps its place in the order, but with notify its
    // OnAttach still runs, and a false answer removes it all the same.
    if (!HasChild(child)) {
        mChildren.push_front(child);
        // The parent link is set before OnAttach runs, so the child can already reach its modal
        // root and screen position from there.
        child->mParent = this;
        MarkFrameDirty();
    }
    if (notify && !child->OnAttach()) {
        mChildren.remove(child);
        child->mParent = nullptr;
        child->SetSize(child->GetWidth(), child->GetHeight());
        return false;
    }
    return true;
}

void TWindow::RemoveChild(TWindow* child) {
    if (HasChild(child)) {
        MarkFrameDirty();
        mChildren.remove(child);
    }
    // This must run before mParent is cleared, because GetModalRoot climbs from that pointer;
    // afterwards the root could not be found and would keep pointers to the removed windows. The
    // child is not deleted here, so the caller decides what becomes of it.
    LeaveOpaqueSets(child, child->GetModalRoot());
    child->mParent = nullptr;
}

void TWindow::OnModalPopped() {}
void TWindow::SetScroll(float, float) {}
// The default false lets SendMessage carry the message on to the parent.
bool TWindow::OnMessage(TMessage*) { return false; }
bool TWindow::OnTaskAnimate() { return false; }
// For this and the other input handlers that HandleEvent calls, false means the event goes on to
// the windows behind or above in the tree.
bool TWindow::OnMouseDown(TPoint*) { return false; }
bool TWindow::OnMouseButton(TPoint*, int) { return false; }
bool TWindow::OnMouseUp(TPoint*) { return false; }
bool TWindow::OnMouseMove(TPoint*) { return false; }
bool TWindow::OnMouseLeave() { return false; }
bool TWindow::Reserved20() { return false; }
bool TWindow::OnChar(uint8_t) { return false; }
bool TWindow::OnKeyDown(uint8_t, uint32_t) { return false; }
bool TWindow::OnKeyUp(uint8_t) { return false; }
// No hover handler is installed in this system.
bool TWindow::OnMouseHover(TPoint*) { return false; }
void TWindow::OnFocus(TWindow*) {}
void TWindow::Reserved26(void*) {}

// --- names, geometry, flags ------------------------------------------------------

str TWindow::GetIdText() const { return str::Format("%8x", mId); }

void TWindow::GetClientRect(TRect* out) const { *out = TRect(0, 0, GetWidth(), GetHeight()); }

// The client origin is carried up through every ancestor: a window at left 10 in a top window at
// left 100 gets screen left 110.
void TWindow::GetScreenRect(TRect* out) {
    TPoint origin;
    ClientToScreen(&origin);
    *out = TRect(origin.x, origin.y, FarEdge(origin.x, GetWidth()), FarEdge(origin.y, GetHeight()));
}

void TWindow::ClientToScreen(TPoint* point) const {
    for (const TWindow* w = this; w; w = w->mParent) w->ClientToParent(point);
}

// Subtracts this window's offset first, then each ancestor's. With lefts of 10 and 100, screen x
// 115 becomes 105 and then 5.
void TWindow::ScreenToClient(TPoint* point) const {
    for (const TWindow* w = this; w; w = w->mParent) w->ParentToClient(point);
}

void TWindow::ClientToParent(TPoint* point) const {
    point->x = FarEdge(point->x, mRect.left);
    point->y = FarEdge(point->y, mRect.top);
}

void TWindow::ParentToClient(TPoint* point) const {
    point->x = HoldToInt(static_cast<int64_t>(point->x) - mRect.left);
    point->y = HoldToInt(static_cast<int64_t>(point->y) - mRect.top);
}

void TWindow::SetPosition(int x, int y) {
    // The size is read before mRect is replaced. Near the end of the int32 range it can still
    // shrink: x 2147483600 with width 100 holds right at 2147483647, leaving width 47.
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    mRect = TRect(x, y, FarEdge(x, width), FarEdge(y, height));
    MarkFrameDirty();
}

void TWindow::SetSize(int width, int height) {
    mRect.right = FarEdge(mRect.left, width);
    mRect.bottom = FarEdge(mRect.top, height);
    MarkFrameDirty();
    RenewOpaqueRegistration(true);
}

void TWindow::SetFlags(uint32_t flags) {
    // State bits absent from flags are cleared, so callers pass the whole state, not just the bit
    // to add. With mFlags 0x106 and flags 0x800 the result is 0x806: the constructor bits 0x6
    // stay, kWindowVisible goes.
    const uint32_t updated = (mFlags & kWindowConstructorFlags) | (flags & kWindowStateFlags);
    if (updated != mFlags) {
        mFlags = updated;
        MarkFrameDirty();
    }
    // Renewed even when no flag changed, since the sizes being compared may have changed since the
    // last call.
    RenewOpaqueRegistration(false);
}

void TWindow::RenewOpaqueRegistration(bool againstScreen) {
    TModalWindow* root = GetModalRoot();
    if (root == nullptr) return;
    // Stays false for a window that is not opaque or when there is no screen to compare with, so
    // the final call then takes the window out of the root's set.
    bool covers = false;
    if (mFlags & kWindowOpaque) {
        const TWindow* reference = root;
        if (againstScreen) {
            TWindowManager* manager = TWindowManager::Instance();
            reference = manager ? manager->GetScreen() : nullptr;
        }
        // The sizes must be equal; a window larger than the reference does not count as covering.
        covers = reference && GetWidth() == reference->GetWidth() &&
                 GetHeight() == reference->GetHeight();
    }
    root->SetOpaqueChild(this, covers);
}

bool TWindow::IsShown() const {
    if (mFlags & kWindowModalRoot) return (mFlags & kWindowVisible) != 0;
    for (const TWindow* w = this; w; w = w->mParent) {
        // Visibility is tested before the modal root flag, so a hidden root hides everything below
        // it.
        if (!(w->mFlags & kWindowVisible)) return false;
        if (w->mFlags & kWindowModalRoot) return true;
    }
    return false;
}

// --- tree --------------------------------------------------------------------------

bool TWindow::HasChild(const TWindow* child) const {
    // Compares addresses without following them, so it can be asked about a child that may have
    // been deleted meanwhile, as ForEachChild and DrawTree do.
    for (const TWindow* c : mChildren) {
        if (c == child) return true;
    }
    return false;
}

TModalWindow* TWindow::GetModalRoot() const {
    // Starting at the parent means a modal root gets the next root outside it, not itself. The
    // first flagged ancestor ends the search even if the cast gives null.
    for (TWindow* w = mParent; w; w = w->mParent) {
        if (w->mFlags & kWindowModalRoot) return KindCast<TModalWindow>(w);
    }
    return nullptr;
}

TWindow* TWindow::FindChild(str name, int depth) {
    if (mName == name) return this;
    // A depth of -1 counts down to -2, -3 and so on and never meets 0, hence no limit. Each
    // child's whole subtree is searched before the next child.
    if (depth == 0) return nullptr;
    for (TWindow* child : mChildren) {
        if (TWindow* found = child->FindChild(name, depth - 1)) return found;
    }
    return nullptr;
}

TWindow* TWindow::ChildAtPoint(const TPoint* point) {
    return ChildAtPoint(point, mChildren.begin());
}

TWindow* TWindow::ChildAtPoint(const TPoint* point, TWindowList::const_iterator start) {
    for (auto it = start; it != mChildren.end(); ++it) {
        TWindow* child = *it;
        // The child's rectangle is in this window's client coordinates, so the point must be too.
        // Returning this window is the sign for no hit, which WindowAtPoint and HandleEvent both
        // test for.
        if (child->IsShown() && child->mRect.Contains(*point)) return child;
    }
    return this;
}

TWindow* TWindow::WindowAtPoint(const TPoint* point, int depth) {
    // Running out of depth gives null for the whole search, not the last window reached: with
    // depth 1, a point over a child yields null, and a point over no child yields this window.
    if (depth == 0) return nullptr;
    TWindow* child = ChildAtPoint(point);
    if (child == this) return this;
    TPoint inChild = *point;
    child->ParentToClient(&inChild);
    return child->WindowAtPoint(&inChild, depth - 1);
}

bool TWindow::ForEachChild(TWindowSpider* spider, bool reverse) {
    bool result = true;
    if (!reverse) {
        for (auto it = mChildren.begin(); it != mChildren.end();) {
            TWindow* child = *it;
            // Stepping on before the visit keeps the iterator valid when the visited child is
            // erased from the list. A visit must not remove the following child, which the
            // iterator already points at.
            ++it;
            result = spider->Visit(child);
            if (!result) break;
        }
        return result;
    }
    const std::vector<TWindow*> copy(mChildren.begin(), mChildren.end());
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        if (!HasChild(*it)) continue;  // removed meanwhile
        result = spider->Visit(*it);
        if (!result) break;
    }
    return result;
}

void TWindow::FitToChildren() {
    // The spider starts from the window's own size, so a window without children keeps it.
    GetLargest largest(GetWidth(), GetHeight());
    ForEachChild(&largest, false);
    SetSize(largest.GetWidth(), largest.GetHeight());
}

void TWindow::DeleteChildren() {
    ChildrenDelete spider(this, TWindowManager::Instance());
    ForEachChild(&spider, false);
}

// --- drawing -------------------------------------------------------------------------

bool TWindow::DrawTree(int pass) {
    if (!(mFlags & kWindowVisible)) return false;
    // Pass 1 draws only background windows whose parent was drawn in that pass. The mark is set
    // before the children are walked, because they test it on their parent. Pass 2 then leaves
    // marked windows out.
    if (pass == 1) {
        if (!(mFlags & kWindowBackground) || !mParent ||
            !(mParent->mFlags & kWindowDrawnInBackground)) {
            return false;
        }
        mFlags |= kWindowDrawnInBackground;
    } else if (pass == 2 && (mFlags & kWindowDrawnInBackground)) {
        return false;
    }
    TWindowHost* host = GetWindowHost();
    TRect screenRect;
    GetScreenRect(&screenRect);
    // Intersecting with the current clip keeps a child inside the visible part of its ancestors.
    // The viewport below still gets the full rectangle, even when part of it is cut off.
    const TRect clip = TRect::Intersect(host->GetClipRect(), screenRect);
    if (clip.IsEmpty()) return true;
    host->PushViewport(screenRect);
    host->PushClipRect(clip);
    Draw();
    // Back to front, so the front child ends on top. Over a copy: a draw
    // operation must not change the tree, but a child that does cannot
    // break the walk.
    const std::vector<TWindow*> children(mChildren.rbegin(), mChildren.rend());
    for (TWindow* child : children) {
        // HasChild must come first: the child may be gone by now, and its flags may be read only
        // once it is known to be linked.
        if (!HasChild(child) || (child->mFlags & kWindowModalRoot)) continue;
        child->DrawTree(pass);
    }
    // Runs before the pops, so PostDraw works under the same viewport and clip as Draw.
    PostDraw();
    host->PopViewport();
    host->PopClipRect();
    return true;
}

// --- input -------------------------------------------------------------------------------

void TWindow::HandleEvent(const TEvent* event, bool focusDone) {
    // Handlers get a copy, so altering the point does not affect what is passed on, which is taken
    // from event again. A handler must not delete its window on the spot, since mFlags and mParent
    // are read afterwards; DeleteChildren puts deletion off for this reason.
    TPoint point(event->x, event->y);
    bool handled = false;
    switch (event->type) {
        case kEventLeftDown: handled = OnMouseDown(&point); break;
        case kEventMouseButton: handled = OnMouseButton(&point, event->param); break;
        case kEventLeftUp: handled = OnMouseUp(&point); break;
        case kEventMouseMove: handled = OnMouseMove(&point); break;
        case kEventMouseHover: handled = OnMouseHover(&point); break;
        case kEventKeyDown:
            handled = OnKeyDown(static_cast<uint8_t>(event->param & 0xFF),
                                static_cast<uint32_t>(event->extra));
            break;
        case kEventKeyUp: handled = OnKeyUp(static_cast<uint8_t>(event->param & 0xFF)); break;
        case kEventChar: handled = OnChar(static_cast<uint8_t>(event->param & 0xFF)); break;
        default: break;
    }

    // Comes before the handled test, so a press moves the focus even when a handler took it. The
    // nearest focusable window from here upward gets it, and focusDone stops later windows on the
    // event's path from taking it again.
    if (event->type == kEventLeftDown && !focusDone) {
        for (TWindow* w = this; w; w = w->mParent) {
            if (!(w->mFlags & kWindowFocusable)) continue;
            TWindowManager* manager = TWindowManager::Instance();
            // Read before the focus changes, so OnFocus receives the former holder.
            TWindow* previous = manager ? manager->GetFocus() : nullptr;
            if (manager) manager->SetFocusDirect(w);
            w->OnFocus(previous);
            focusDone = true;
            break;
        }
    }
    if (handled) return;

    if (mFlags & kWindowModalRoot) {
        // Input belongs to the layer it was made on: when its handling
        // opened a dialog over this layer (or closed the layer), what is
        // left of it must not reach the scripts as the new layer's input.
        TWindowManager* manager = TWindowManager::Instance();
        if (manager && manager->GetTopModal() != this) return;
        str name;
        if (event->type == kEventLeftUp) {
            name = kUpMessage;
        } else if (event->type == kEventKeyDown) {
            // Only the low byte of param is used: 0x41 gives "raw:A".
            name = str(kRawKeyPrefix) + static_cast<char>(event->param & 0xFF);
        } else {
            return;
        }
        if (manager) manager->PostMessage(new TMessage(kPressAnyKey, name, nullptr));
        return;
    }

    if (mParent == nullptr) return;
    TEvent copy = *event;
    const bool mouse = IsMouseEvent(event->type);
    TPoint inParent(event->x, event->y);
    // Only mouse points are converted on the way up; other events keep their x and y unchanged.
    if (mouse) ClientToParent(&inParent);
    copy.x = inParent.x;
    copy.y = inParent.y;

    // Finds the sibling just behind this window. If this window is no longer in the list, the
    // search starts at the end, finds nothing, and the event goes to the parent.
    auto next = mParent->mChildren.begin();
    while (next != mParent->mChildren.end() && *next != this) ++next;
    if (next != mParent->mChildren.end()) ++next;
    TWindow* sibling = mParent->ChildAtPoint(&inParent, next);
    if (sibling != mParent) {
        TPoint inSibling = inParent;
        sibling->ParentToClient(&inSibling);
        // With unlimited depth the result is never null; it is the sibling itself when none of its
        // children is hit.
        TWindow* target = sibling->WindowAtPoint(&inSibling, -1);
        if (mouse) {
            // Goes by way of the screen because the target may lie several levels below the
            // sibling. At left 10, x 5 is 15 in the parent, and a sibling at left 12 receives 3.
            TPoint inTarget = inParent;
            mParent->ClientToScreen(&inTarget);
            target->ScreenToClient(&inTarget);
            copy.x = inTarget.x;
            copy.y = inTarget.y;
        }
        target->HandleEvent(&copy, focusDone);
        return;
    }
    mParent->HandleEvent(&copy, focusDone);
}

// --- messages --------------------------------------------------------------------------------

void TWindow::SendMessage(TMessage* message) {
    for (TWindow* w = this; w; w = w->mParent) {
        // The message is deleted here once consumed, so OnMessage must not delete it, and the
        // caller must not touch it after SendMessage.
        if (w->OnMessage(message)) {
            delete message;
            return;
        }
        if (!(w->mFlags & kWindowModalRoot)) continue;
        TModalWindow* modal = KindCast<TModalWindow>(w);
        TWindow* focus = modal ? modal->GetFocusWindow() : nullptr;
        if (focus) {
            TMessage* offered = message;
            // The focus window is offered the message inside the wrapper, while the wrapper itself
            // is what gets deleted or queued.
            if (TLuaMessageWrapper* wrapper = KindCast<TLuaMessageWrapper>(message)) {
                offered = wrapper->GetWrappedMessage();
            }
            if (offered && focus->OnMessage(offered)) {
                delete message;
                return;
            }
        }
        if (TWindowManager* manager = TWindowManager::Instance()) {
            manager->QueueScriptMessage(message, nullptr);
        } else {
            delete message;
        }
        return;
    }
    // Reached when no window up the chain consumed the message and none is a modal root.
    delete message;
}

// --- animation ---------------------------------------------------------------------------------

TWindowAnim* TWindow::GetAnimation() {
    if (mAnimation) return mAnimation;
    // Tried first because GetModalRoot skips the window itself and would put a modal window's task
    // on an outer layer.
    TModalWindow* modal = KindCast<TModalWindow>(this);
    if (modal == nullptr) modal = GetModalRoot();
    if (modal == nullptr) return nullptr;
    mAnimation = new TWindowAnim(this, &modal->GetClock());
    modal->AddTask(mAnimation);
    return mAnimation;
}

void TWindow::StartAnimation(uint32_t period, bool repeat, bool fromNow, bool catchUp) {
    if (TWindowAnim* animation = GetAnimation()) animation->Schedule(period, repeat, fromNow, catchUp);
}

void TWindow::ReleaseAnimation() {
    if (mAnimation) mAnimation->ForgetWindow();
    // With the pointer cleared, the next GetAnimation makes a new task instead of reusing the
    // released one.
    mAnimation = nullptr;
}

void TWindow::AnimationGone(TWindowAnim* animation) {
    // The comparison keeps an older task that ends late from clearing the pointer to a newer one.
    if (mAnimation == animation) mAnimation = nullptr;
}

// --- helpers -----------------------------------------------------------------------------------

void WindowShow(TWindow* window) {
    // The current flags are passed along because SetFlags would otherwise clear the other state
    // bits.
    if (window) window->SetFlags(window->GetFlags() | kWindowVisible);
}

void WindowHide(TWindow* window) {
    if (window) window->SetFlags(window->GetFlags() & ~static_cast<uint32_t>(kWindowVisible));
}

void WindowSetVisible(TWindow* window, bool visible) {
    if (visible)
        WindowShow(window);
    else
        WindowHide(window);
}

TText* FindTextWindow(TWindow* root, str name) {
    // Only the first window of that name is considered: if it is not a text window the result is
    // null, even if a text window of the same name comes later.
    return root ? TText::Cast(root->FindChild(name, -1)) : nullptr;
}

void SetTextWindowLabel(TWindow* root, str name, str text) {
    if (TText* window = FindTextWindow(root, name)) window->SetLabel(text);
}

void SetChildVisible(TWindow* root, str name, bool visible) {
    // FindChild also matches root itself, so a root of that name is the one shown or hidden.
    if (TWindow* child = root ? root->FindChild(name, -1) : nullptr) WindowSetVisible(child, visible);
}
