// TWindow: the base of every on-screen element. Windows form a tree: each
// window owns its children and keeps its rectangle in its parent's client
// coordinates (right and bottom exclusive). The front of the child list is
// the topmost child: drawn last, hit first; an added child goes to the front.
//
// Class identity (framework/core/ClassId.h): slot 0 is the class name, slot 1
// the kind test. The class id of a class that scripts create by type name is
// the address of its creation function (TWindow::CreateWindow for a plain
// window), so the same value serves as the factory of the window-type
// registry; TModalWindow, TScreen and TLayeredWindow use their ClassId.
//
// <windows.h> defines CreateWindow as a macro (CreateWindowA, itself a macro
// of eleven arguments). This header leaves it to its includers: in a file
// that has it, the declaration below reads as CreateWindowA, which does no
// harm while the file does not name the function. A Windows file that
// defines, calls or takes the address of TWindow::CreateWindow includes
// framework/windows/win32/NoCreateWindowMacro.h in place of <windows.h>.
//
// Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOW_H

#include <cstdint>
#include <list>

#include "framework/core/ClassId.h"
#include "framework/core/TRect.h"
#include "framework/core/str.h"

class TMessage;
class TModalWindow;
class TText;
class TWindow;
class TWindowAnim;
class TWindowSpider;
class TWindowStyle;
struct TEvent;

// A window type's creation function: a new window made with the default
// constructor. Its address is the class id of the type.
typedef TWindow* (*TWindowCreateFunction)();

// Window flags. Bits 0 to 7 are set by constructors and options and never
// changed by SetFlags; bits 8 to 15 are the run-time state SetFlags replaces.
enum : uint32_t {
    kWindowModalRoot = 0x1,          // roots a modal layer (TModalWindow)
    kWindowFocusable = 0x2,          // a left press gives it the focus
    kWindowBackground = 0x4,         // belongs to the static background
    kWindowBeginGroup = 0x8,         // starts a radio-button group
    kWindowVisible = 0x100,          // shown
    kWindowDrawnInBackground = 0x400,  // drawn by the background pass
    kWindowOpaque = 0x800,           // covers its whole rectangle
    kWindowConstructorFlags = 0xFF,
    kWindowStateFlags = 0xFF00
};

typedef std::list<TWindow*> TWindowList;

class TWindow {
    VELM_ROOT_CLASS_DECL(TWindow)

public:
    // A new plain window; its address is TWindow's class id. (The name in
    // parentheses: where <windows.h>'s macro turns it into CreateWindowA,
    // that macro of eleven arguments does not expand here.)
    static TWindow*(CreateWindow)();

    // Parent null, no children, rectangle 0, empty name, kWindowVisible,
    // the next id of the process-wide counter.
    TWindow();
    // Clears the animation's window pointer, marks the frame dirty, leaves
    // the modal root's opaque set, deletes the children at once (front to
    // back) and makes the window manager forget the window. A window still
    // linked to its parent unlinks itself first (with a trace line).
    virtual ~TWindow();

    // --- virtual operations, in slot order after the destructor -----------
    // Added as a child with notification, pushed as a modal or set as the
    // screen; false makes AddChild undo the add.
    virtual bool OnAttach();
    virtual bool Reserved4();
    // Reads "name", then aligns (Align).
    virtual void Init(TWindowStyle* style);
    // After the children exist: "fit" (default false) fits, then aligns.
    virtual void PostInit(TWindowStyle* style);
    virtual void Draw();
    // After the children were drawn.
    virtual void PostDraw();
    // Inserts the child at the front unless it is already a child (marking
    // the frame dirty); with notify runs its OnAttach and undoes the add
    // when that answers false.
    virtual bool AddChild(TWindow* child, bool notify);
    // Unlinks the child; its modal root forgets it as a covering window.
    virtual void RemoveChild(TWindow* child);
    // A modal window above this window was popped.
    virtual void OnModalPopped();
    virtual void SetScroll(float position, float second);
    // true: consumed.
    virtual bool OnMessage(TMessage* message);
    // The window's animation task ran; false ends the task.
    virtual bool OnTaskAnimate();
    // Mouse handlers get points in the window's client coordinates; true:
    // handled.
    virtual bool OnMouseDown(TPoint* point);
    virtual bool OnMouseButton(TPoint* point, int code);
    virtual bool OnMouseUp(TPoint* point);
    virtual bool OnMouseMove(TPoint* point);
    virtual bool OnMouseLeave();
    virtual bool Reserved20();
    virtual bool OnChar(uint8_t character);
    virtual bool OnKeyDown(uint8_t key, uint32_t modifiers);
    virtual bool OnKeyUp(uint8_t key);
    virtual bool OnMouseHover(TPoint* point);
    // The window became the keyboard focus; previous had it.
    virtual void OnFocus(TWindow* previous);
    virtual void Reserved26(void* argument);

    // --- names and ids -------------------------------------------------------
    str GetName() const { return mName; }
    void SetName(str name) { mName = name; }
    uint32_t GetId() const { return mId; }
    // The id as "%8x": lower-case hexadecimal right-aligned in 8 characters.
    str GetIdText() const;

    // --- geometry ------------------------------------------------------------
    int32_t GetLeft() const { return mRect.left; }
    int32_t GetTop() const { return mRect.top; }
    int32_t GetWidth() const { return mRect.right - mRect.left; }
    int32_t GetHeight() const { return mRect.bottom - mRect.top; }
    // In the parent's client coordinates.
    TRect GetRect() const { return mRect; }
    void GetClientRect(TRect* out) const;
    void GetScreenRect(TRect* out);
    void ClientToScreen(TPoint* point) const;
    void ScreenToClient(TPoint* point) const;
    void ClientToParent(TPoint* point) const;
    void ParentToClient(TPoint* point) const;
    // Keeps the size; marks the frame dirty.
    void SetPosition(int x, int y);
    // right = left + width, bottom = top + height; marks the frame dirty and
    // renews the opaque registration against the screen's size.
    void SetSize(int width, int height);

    // --- flags ---------------------------------------------------------------
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlags(uint32_t flags) const { return (mFlags & flags) == flags; }
    // Keeps bits 0-7, takes bits 8-15 from flags, clears 16-31; renews the
    // opaque registration against the modal root's size.
    void SetFlags(uint32_t flags);
    // The window and every ancestor up to and including the nearest modal
    // root are visible (a modal root: its own flag); false without a root.
    bool IsShown() const;

    // --- tree ----------------------------------------------------------------
    TWindow* GetParent() const { return mParent; }
    const TWindowList& GetChildren() const { return mChildren; }
    bool HasChild(const TWindow* child) const;
    // The nearest ancestor (not this window) flagged as a modal root, when it
    // is a TModalWindow; else null.
    TModalWindow* GetModalRoot() const;
    // This window when the name matches, else the children front to back
    // with depth - 1 (depth -1: unlimited; 0: only this window).
    TWindow* FindChild(str name, int depth);
    // The first shown child from the front whose rectangle contains the
    // point (client coordinates); this window when none.
    TWindow* ChildAtPoint(const TPoint* point);
    // The same, starting at start in the child list and going back.
    TWindow* ChildAtPoint(const TPoint* point, TWindowList::const_iterator start);
    // The deepest window under the point (depth -1: unlimited); null for
    // depth 0.
    TWindow* WindowAtPoint(const TPoint* point, int depth);
    // Visits the children front to back (reverse: back to front) until a
    // visit answers false; returns the last answer (true when none). The
    // forward walk lets the visited child remove itself; the reverse walk
    // runs over a copy and skips children removed meanwhile.
    bool ForEachChild(TWindowSpider* spider, bool reverse);
    // Grows to hold every child (never shrinks).
    void FitToChildren();
    // Removes every child at once and queues it for deletion at the start of
    // the next event.
    void DeleteChildren();

    // --- layout, drawing, input, messages --------------------------------------
    // Places and sizes the window from the description (x, y, w, h, align)
    // as far as position and extent are still 0.
    void Align(TWindowStyle* style);
    // Draws the window and its children (not modal-root children) clipped to
    // its screen rectangle; false when the pass skips the window.
    bool DrawTree(int pass);
    // event's point in this window's client coordinates.
    void HandleEvent(const TEvent* event, bool focusDone);
    // Bubbles the message up to the modal root, its focus window, then the
    // window script; takes the message over.
    void SendMessage(TMessage* message);

    // --- animation -----------------------------------------------------------
    // Schedules the animation task (nothing when no modal window owns it).
    void StartAnimation(uint32_t period, bool repeat, bool fromNow, bool catchUp);
    // Made on first use in the task list of the window's modal window (this
    // window when it is a TModalWindow, else its modal root), on that modal's
    // clock; null when there is no such modal window.
    TWindowAnim* GetAnimation();
    // The task forgets the window and ends on its next run.
    void ReleaseAnimation();
    // Called by the task when it goes.
    void AnimationGone(TWindowAnim* animation);

protected:
    // For constructors: adds flag bits as they stand (no redraw, no opaque
    // registration).
    void AddInitialFlags(uint32_t flags) { mFlags |= flags; }

private:
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Tells the modal root whether this window covers it: opaque and as
    // large as the screen (againstScreen) or as the modal root.
    void RenewOpaqueRegistration(bool againstScreen);

    TWindow* mParent;
    TWindowList mChildren;
    TRect mRect;
    str mName;
    uint32_t mFlags;
    uint32_t mId;
    TWindowAnim* mAnimation;
};

// Set or clear kWindowVisible; nothing for null.
void WindowShow(TWindow* window);
void WindowHide(TWindow* window);
void WindowSetVisible(TWindow* window, bool visible);
// A position of the description encoding (plain, centred near kCenter, from
// the far edge near kMax, negative from the far edge) resolved for a window
// of extent size in a parent of extent parentSize, without alignment.
int32_t ResolveWindowPosition(int32_t position, int32_t size, int32_t parentSize);
// The text window of that name anywhere below root (or root itself); null
// when absent or not a text window.
TText* FindTextWindow(TWindow* root, str name);
// The label of that text window below root; nothing when there is none.
void SetTextWindowLabel(TWindow* root, str name, str text);
// Shows or hides the child of that name anywhere below root; nothing when
// there is none.
void SetChildVisible(TWindow* root, str name, bool visible);

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOW_H
