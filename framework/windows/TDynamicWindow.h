// TDynamicWindow (window type "DynamicWindow"): a window whose children are
// built by a layout script file or a script text, and rebuilt on demand: by
// the script function UpdateDynamicContent, or on every typed character of
// a text edit field (a message of kind kDynamicUpdate) through its updater.
//
// Description keys: "contents" (layout script file), "script" (script text,
// used when "contents" is empty), "ontext" (make an updater), "init"
// (default true: build the children when the window is set up).
//
// The updater lives in the window manager's listener list, which deletes it
// when the manager goes; a shared alive flag lets either side go first.
#ifndef VELM_FRAMEWORK_WINDOWS_TDYNAMICWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TDYNAMICWINDOW_H

#include <memory>

#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowManager.h"

class TDynamicWindow : public TWindow {
    VELM_CLASS_DECL(TDynamicWindow)

public:
    // Rebuilds its window on every message of kind kDynamicUpdate; never
    // consumes a message.
    class AutoUpdater : public TMessageListener {
    public:
        // Stores both and sets the flag.
        AutoUpdater(TDynamicWindow* window, std::shared_ptr<bool> alive);
        // Clears the flag, so the window leaves the updater alone.
        ~AutoUpdater() override;
        bool OnMessage(TMessage* message) override;

    private:
        TDynamicWindow* mWindow;
        std::shared_ptr<bool> mAlive;
    };

    // The creation function of "DynamicWindow"; its address is the class id.
    static TWindow* Create();
    // The window when it is a TDynamicWindow, else null (null for null).
    static TDynamicWindow* Cast(TWindow* window);

    TDynamicWindow();
    // Removes and deletes a live updater; an updater the manager already
    // deleted is left alone.
    ~TDynamicWindow() override;

    // TWindow::Init, then "contents" and "script"; "ontext" makes an updater
    // and registers it with the window manager (a second Init replaces the
    // first updater).
    void Init(TWindowStyle* style) override;
    // TWindow::PostInit; UpdateContent unless "init" is false; then fits.
    void PostInit(TWindowStyle* style) override;

    // Deletes the children, builds them again from the contents file (this
    // window current) or the script text (the script's current window), and
    // grows to the children.
    void UpdateContent();

    bool HasUpdater() const { return mUpdater != nullptr && *mUpdaterAlive; }

private:
    // Unregisters and deletes a live updater.
    void DropUpdater();

    str mContents;
    str mScript;
    AutoUpdater* mUpdater;
    std::shared_ptr<bool> mUpdaterAlive;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TDYNAMICWINDOW_H
