// TWindowScript: the window manager's script, a TScript whose coroutine
// receives window messages and script commands. The framework core uses only
// what is declared here; the window system defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H

#include "framework/script/TScript.h"

struct lua_State;

class TWindowScript : public TScript {
public:
    // state null: the script makes its own state. Creates the registry entry
    // "qvMessageMetatable" before any message is pushed.
    explicit TWindowScript(lua_State* state);
    ~TWindowScript() override;

    // Resumes the suspended coroutine with (nil, closure); true when that
    // resume succeeds.
    bool DeliverCommand() override;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H
