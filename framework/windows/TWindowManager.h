// TWindowManager: the owner of the window tree, the modal stack, the message
// queue and the listeners.
//
// The framework core uses only what is declared here; the window system
// defines it. The application object creates the manager in its constructor
// and the framework's destructor deletes it (virtual deleting destructor).
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWMANAGER_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWMANAGER_H

class TWindow;
class TWindowScript;

class TWindowManager {
public:
    // An empty manager: no screen window, no script, all flags clear.
    TWindowManager();
    virtual ~TWindowManager();

    // The application object's manager; null when there is none.
    static TWindowManager* Instance();

    // Takes the window script made by the framework's constructor; the
    // manager owns it from then on and adds it to the application task list.
    void SetScript(TWindowScript* script);
    // Labels of text and edit windows are string-table keys; returns the
    // previous value.
    bool SetUseStringTable(bool on);
    // The next idle event draws a whole frame. Never fails.
    void SetDirty();
    // Stores the root window, pushes it as the first modal window, sizes it
    // to the renderer's viewport and attaches it.
    void SetScreen(TWindow* screen);

    // State read by the framework core.
    TWindow* GetScreen() const;          // null until SetScreen
    bool IsDrawingSuspended() const;     // a movie window is showing
    bool IsInputBlocked() const;         // a movie window blocks input
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWMANAGER_H
