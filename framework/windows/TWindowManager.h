// TWindowManager: the owner of the window tree. It turns the framework's
// events into window input (hit tests, focus, mouse tracking), keeps the
// modal stack (the screen at the bottom, dialogs above it), the posted-message
// queue and the message listeners, deletes windows at the start of the next
// event, and draws frames when the tree is dirty, at a bounded rate.
//
// The application object creates the manager in its constructor and the
// framework's destructor deletes it (virtual deleting destructor) before the
// application task list, which owns the window script. Everything outside
// the window system is reached through the window host (TWindowHost.h).
// Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWMANAGER_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWMANAGER_H

#include <cstdint>
#include <list>
#include <memory>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TLuaObjectWrapper;
class TMessage;
class TModalWindow;
class TTexture;
class TWindowScript;
struct TEvent;

// Message kinds (TMessage::GetKind).
enum : int32_t {
    kCloseWindow = 1,     // name: id text of the modal window to close
    kDefaultAction = 2,   // Enter in a modal window without a default button
    kButtonPress = 3,     // name: the pressed button's name
    kPressAnyKey = 4,     // "mouse:up" or "raw:" + the key's character
    kQuitNow = 5,         // the application quits
    kModalClosed = 6,     // name: id text of the destroyed modal window
    kDynamicUpdate = 7,   // name: the sending edit field's name
    kLuaAction = 8        // "LuaAction:" + the button's name
};

// A receiver of untargeted messages, offered each before any window.
class TMessageListener {
public:
    virtual ~TMessageListener();
    // true: consumed (the delivering code deletes the message).
    virtual bool OnMessage(TMessage* message) = 0;
};

class TWindowManager {
public:
    // Empty lists, no screen, focus or script; every flag clear but dirty.
    TWindowManager();
    // Deletes the listeners, forgets the tracked windows, pops every modal
    // window (the screen too), deletes pending windows, overlay windows and
    // queued messages. Instance() answers null from the start, so windows
    // deleted here touch no part of the manager. The window script is not
    // deleted (the application task list owns it).
    virtual ~TWindowManager();

    // The application's manager (through the window host); null when there
    // is none, and while it is being destroyed.
    static TWindowManager* Instance();

    // --- events, focus, mouse ------------------------------------------------
    // One event of the main loop, in screen coordinates.
    void HandleEvent(const TEvent* event);
    TWindow* GetFocus() const { return mFocus; }
    // The focus becomes the window; its OnFocus runs with the previous focus.
    void SetFocus(TWindow* window);
    // Sets the focus without notifying anyone.
    void SetFocusDirect(TWindow* window) { mFocus = window; }
    TWindow* GetMouseOver() const { return mMouseOver; }
    // Front = most recently tracked; a window is tracked once.
    void TrackMouse(TWindow* window);
    void UntrackMouse(TWindow* window);
    const std::list<TWindow*>& GetTrackedWindows() const { return mTracked; }

    // --- modal stack -------------------------------------------------------------
    // Stores the root window, pushes it as the first modal window, sizes it to
    // the renderer's viewport and attaches it again.
    void SetScreen(TWindow* screen);
    TWindow* GetScreen() const;
    void PushModal(TModalWindow* modal);
    // Removes the top modal window from the tree and the stack and queues it
    // for deletion; the exposed modal's clock stays paused.
    void PopTopModal();
    // Pops down to the modal window on the chain whose name or id text is
    // name; never pops the screen. The exposed modal's clock resumes.
    void PopModal(str name);
    // null when the stack is empty.
    TModalWindow* GetTopModal() const;
    const std::list<TModalWindow*>& GetModalStack() const { return mModalStack; }

    // --- deferred deletion ---------------------------------------------------------
    // The caller has removed the window from its parent.
    void DeleteWindowLater(TWindow* window);
    void DeletePendingWindows();
    bool IsDeletionPending(const TWindow* window) const;
    // Called by every window's destructor.
    void ForgetWindow(TWindow* window);

    // --- messages ------------------------------------------------------------------
    // Appends and takes the message over; never delivers at once.
    void PostMessage(TMessage* message);
    // Until the queue is empty, also messages posted meanwhile.
    void DeliverPostedMessages();
    void DeliverMessage(TMessage* message);
    // Hands the message (taken over) and an optional command (not taken) to
    // the window script; without one the message is deleted.
    void QueueScriptMessage(TMessage* message, TLuaObjectWrapper* command);
    // The manager owns registered listeners.
    void AddListener(TMessageListener* listener);
    // A removed listener is not deleted; false when it was not registered.
    bool RemoveListener(TMessageListener* listener);
    size_t GetPostedMessageCount() const { return mPosted.size(); }

    // --- drawing -------------------------------------------------------------------
    // The next idle event draws a whole frame. Never fails.
    void SetDirty();
    bool IsDirty() const { return mDirty; }
    // Draws one frame if one is due.
    void DrawFrame();
    void DrawModalStack(int pass);
    void SetTopModalOnly(bool on) { mTopModalOnly = on; }
    bool IsTopModalOnly() const { return mTopModalOnly; }
    bool IsDrawingSuspended() const;
    void SetDrawingSuspended(bool on) { mDrawingSuspended = on; }
    bool IsInputBlocked() const;
    void SetInputBlocked(bool on) { mInputBlocked = on; }
    uint32_t GetLastFrameTime() const { return mLastFrameTime; }

    // Frame pacing: ms between frames, and while the game's window is in
    // the background of the desktop (not hosted, not embedded).
    static const uint32_t kFramePeriod = 12;
    static const uint32_t kBackgroundFramePeriod = 200;

    // --- script services -----------------------------------------------------------
    TWindowScript* GetScript() const { return mScript; }
    // Keeps the script, registers "XSellWindow", points the script's window
    // stack at the top modal, registers "SetTopModalOnly" and adds the script
    // to the application task list. The manager does not own the script.
    void SetScript(TWindowScript* script);
    // Runs the file (the text) with current as the script's current window.
    void RunScriptFile(TWindow* current, str file);
    void DoLuaString(TWindow* current, str code);
    // Labels of text and edit windows are string-table keys; returns the
    // previous value (false without a script).
    bool SetUseStringTable(bool on);
    void AddWindowType(str name, TWindowCreateFunction create);
    // The function's window, or null when it answers its own address.
    static TWindow* CreateFromFunction(TWindowCreateFunction create);
    // Whether the window is in the tracked list.
    bool IsTracked(const TWindow* window) const;

private:
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    void DispatchMouse(const TEvent* event);
    // Hit-tests the event's point from the top modal window down and gives
    // the event to the deepest window there.
    void DispatchToWindowAt(const TEvent* event, TModalWindow* top);
    // A press made before the top modal window was shown, the second press
    // of a double click whose first press was made on another screen, and
    // the release of such a press or of a press made on another screen:
    // they belong to a screen that is no longer in front.
    bool IsForAnotherScreen(const TEvent& event, const TModalWindow* top);
    // A frame has been presented: the top modal window is shown from now on.
    void NoteTopShown(uint32_t now);
    // OnMouseLeave to every tracked window (from a copy); the list is emptied.
    void LeaveAllTracked();

    std::shared_ptr<TTexture> mBackgroundTarget;  // never filled
    TWindow* mScreen;
    bool mDrawAborted;
    uint32_t mLastFrameTime;
    std::list<TModalWindow*> mModalStack;  // front = top; back = the screen
    std::list<TWindow*> mPendingDeletions;
    std::list<TWindow*> mOverlayWindows;   // owned; nothing adds any
    bool mDrawingSuspended;
    bool mInputBlocked;
    bool mTopModalOnly;
    bool mDirty;
    bool mDebugOutline;
    TWindow* mMouseOver;
    std::list<TWindow*> mTracked;          // front = most recent
    TWindow* mFocus;
    TWindowScript* mScript;                // not owned
    std::list<TMessage*> mPosted;          // owned
    std::list<TMessageListener*> mListeners;  // owned

    // The mouse buttons whose clicks are told apart: left, right, middle.
    static const int kMouseButtons = 3;
    // The press of one mouse button not yet released.
    struct TOpenPress {
        bool open = false;
        bool dropped = false;   // its release is dropped as well
        uint32_t screen = 0;    // id of the modal window on top when it was made
    };
    TOpenPress mOpenPresses[kMouseButtons];
    // The modal window on top in the last frame presented (its id) and the
    // application time when it was first presented on top.
    bool mShown = false;
    uint32_t mShownId = 0;
    uint32_t mShownTime = 0;
    // The last press taken, for telling the second press of a double click.
    bool mLastPress = false;
    uint32_t mLastPressTime = 0;
    TPoint mLastPressPoint;
    uint32_t mLastPressScreen = 0;
};

// Marks the next frame for drawing when a window manager exists.
void MarkFrameDirty();

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWMANAGER_H
