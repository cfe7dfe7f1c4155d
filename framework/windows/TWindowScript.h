// TWindowScript: the window manager's script, a TScript whose coroutine
// receives window messages and script commands. Declared here with what the
// framework core and the window core use; the window script host defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H

#include "framework/script/TScript.h"
#include "framework/windows/TWindow.h"

struct lua_State;
class TLuaObjectWrapper;
class TMessage;

class TWindowScript : public TScript {
public:
    // state null: the script makes its own state. Creates the registry entry
    // "qvMessageMetatable" before any message is pushed.
    explicit TWindowScript(lua_State* state);
    ~TWindowScript() override;

    // Resumes the suspended coroutine with (nil, closure); true when that
    // resume succeeds.
    bool DeliverCommand() override;

    // Hands a message (taken over; may be null) and an optional command (not
    // taken) to the script. Callers ignore the result.
    bool DeliverMessage(TMessage* message, TLuaObjectWrapper* command);
    // Registers a window type that scripts create by name.
    void AddWindowType(str name, TWindowCreateFunction create);
    // The current-window stack: push, pop (never the last), reset to one
    // window (which may be null).
    void PushWindow(TWindow* window);
    void PopWindow();
    void ResetWindowStack(TWindow* window);
    // Labels of text windows are string-table keys; returns the previous
    // value.
    bool SetUseStringTable(bool on);
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H
