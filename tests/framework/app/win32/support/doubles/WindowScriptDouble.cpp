// Recording double of the window manager's script.
#include "framework/windows/TWindowScript.h"

#include "framework/core/TFramework.h"
#include "tests/framework/app/win32/support/Journal.h"

TWindowScript::TWindowScript(lua_State* state) : TScript(state) {
    JournalAdd("WindowScript.ctor(%s)", state ? "state" : "null");
}

TWindowScript::~TWindowScript() {
    // Records whether the framework instance can still be reached at this moment, so the journal
    // shows the script's place in the teardown order.
    JournalAdd("WindowScript.dtor framework=%d", TFramework::Instance() ? 1 : 0);
}

bool TWindowScript::DeliverCommand() { return false; }
