// TModalWindow: the root of one modal layer (the screen at the bottom of the
// window manager's modal stack, dialogs and pages above it). It stops
// message bubbling and focus searches, keeps its own task list and clock
// (window animations of the layer stand still while another modal covers
// it), remembers the window of the layer that gets the focus, tracks the
// windows that cover it opaquely, presses its default button on Enter and
// closes itself on a kCloseWindow message naming it.
#ifndef VELM_FRAMEWORK_WINDOWS_TMODALWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TMODALWINDOW_H

#include <set>

#include "framework/core/TClock.h"
#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowSpider.h"

class TButton;
class TTask;
class TTaskList;

class TModalWindow : public TWindow {
    VELM_CLASS_DECL(TModalWindow)

public:
    // kWindowModalRoot and kWindowFocusable set; clock paused.
    TModalWindow();
    // While a window manager exists, posts kModalClosed named with the id
    // text; then deletes the task list with its tasks.
    ~TModalWindow() override;

    // Resumes the clock (the first resume starts it at 0); true.
    bool OnAttach() override;
    // Fits the children, then TWindow::PostInit.
    void PostInit(TWindowStyle* style) override;
    // kCloseWindow pops the modal chain down to the window named by the
    // message (always handled); other kinds are not handled.
    bool OnMessage(TMessage* message) override;
    // Enter: presses the default button, then (unless the button left the
    // tree) sends kDefaultAction from the focus window; other characters are
    // not handled.
    bool OnChar(uint8_t character) override;
    // Passes the focus on to the layer's focus window, when it has one.
    void OnFocus(TWindow* previous) override;

    // The task list takes the task over.
    void AddTask(TTask* task);
    void RunTasks(int mode);
    void ClearTasks();
    TTaskList* GetTaskList() const { return mTasks; }

    TWindow* GetFocusWindow() const { return mFocusWindow; }
    // Stores the layer's focus window; when this window holds the manager's
    // focus, the focus moves to it at once.
    void SetFocusWindow(TWindow* window);

    // Adds or removes a covering window; kWindowOpaque follows whether any
    // remains.
    void SetOpaqueChild(TWindow* window, bool covers);
    bool IsCoveredBy(TWindow* window) const { return mOpaqueWindows.count(window) != 0; }

    TClock& GetClock() { return mClock; }

private:
    TTaskList* mTasks;  // owned
    TWindow* mFocusWindow;
    std::set<TWindow*> mOpaqueWindows;  // not owned
    TClock mClock;
};

// Looks for the layer's default button: a shown button with the default
// option. A hit stops the walk of its sibling list; other windows are
// searched inside.
class FindDefault : public TWindowSpider {
public:
    bool Visit(TWindow* window) override;
    TButton* GetFound() const { return mFound; }

private:
    TButton* mFound = nullptr;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TMODALWINDOW_H
