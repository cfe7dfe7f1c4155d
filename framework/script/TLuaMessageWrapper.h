// TLuaMessageWrapper: a window-system message made from a script's message
// value. It copies kind and name from the message that the value boxes
// (none when the value is no message userdata), never its target, and
// keeps the script's own value alive, so that the same value can be handed
// back to the script.
#ifndef VELM_FRAMEWORK_SCRIPT_TLUAMESSAGEWRAPPER_H
#define VELM_FRAMEWORK_SCRIPT_TLUAMESSAGEWRAPPER_H

#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TMessage.h"

// Holds the script's message value in the registry.
class TLuaMessage : public TLuaObjectWrapper {
public:
    explicit TLuaMessage(lua_State* L) : TLuaObjectWrapper(L) {}
    ~TLuaMessage() override;
};

class TLuaMessageWrapper : public TMessage {
    VELM_CLASS_DECL(TLuaMessageWrapper)

public:
    // Takes the value at the top of the stack (it is popped).
    explicit TLuaMessageWrapper(lua_State* L);
    ~TLuaMessageWrapper() override;

    // Pushes the script's own value.
    void PushScriptValue() const { mLuaMessage.Push(); }
    // The message that the script's value boxes, or null.
    TMessage* GetWrappedMessage() const;

private:
    TLuaMessage mLuaMessage;
};

#endif  // VELM_FRAMEWORK_SCRIPT_TLUAMESSAGEWRAPPER_H
