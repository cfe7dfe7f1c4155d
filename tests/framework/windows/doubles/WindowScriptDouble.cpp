// Recording double of the window script.
#include "framework/script/TMessage.h"
#include "framework/windows/TWindowScript.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

namespace {
std::string NameOf(const TWindow* window) {
    return window ? std::string(window->GetName().CStr()) : std::string("null");
}
}  // namespace

TScriptDoubleLog& ScriptDoubleLog() {
    static TScriptDoubleLog log;
    return log;
}

TWindowScript::TWindowScript(lua_State* state) : TScript(state), mUseStringTable(false) {}

TWindowScript::~TWindowScript() {}

bool TWindowScript::DeliverCommand() { return TScript::DeliverCommand(); }

bool TWindowScript::DeliverMessage(TMessage* message, TLuaObjectWrapper* command) {
    if (message) {
        ScriptDoubleLog().delivered.push_back(
            {message->GetKind(), message->GetName().CStr(), command != nullptr});
    }
    delete message;
    return true;
}

void TWindowScript::AddWindowType(str name, TWindowCreateFunction create) {
    ScriptDoubleLog().types[name.CStr()] = create;
}

void TWindowScript::PushWindow(TWindow* window) {
    ScriptDoubleLog().stackCalls.push_back("push " + NameOf(window));
}

void TWindowScript::PopWindow() { ScriptDoubleLog().stackCalls.push_back("pop"); }

void TWindowScript::ResetWindowStack(TWindow* window) {
    ScriptDoubleLog().stackCalls.push_back("reset " + NameOf(window));
}

void TWindowScript::ForgetWindow(TWindow* window) {
    ScriptDoubleLog().stackCalls.push_back("forget " + NameOf(window));
}

bool TWindowScript::SetUseStringTable(bool on) {
    const bool previous = ScriptDoubleLog().useStringTable;
    ScriptDoubleLog().useStringTable = on;
    mUseStringTable = on;
    return previous;
}
