#include "framework/script/TLuaMessageWrapper.h"

#include "framework/script/ScriptMessages.h"

VELM_CLASS_IMPL(TLuaMessageWrapper, TMessage)

TLuaMessage::~TLuaMessage() {}

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* L)
    : TMessage(0, str(), nullptr), mLuaMessage(L) {
    // No target: the window a boxed message once went to may be gone by
    // the time the script posts it again (scripts cannot read a target;
    // PostMessageToParent sets its own).
    if (TMessage* message = GetWrappedMessage()) {
        mKind = message->GetKind();
        mName = message->GetName();
    }
}

TLuaMessageWrapper::~TLuaMessageWrapper() {}

TMessage* TLuaMessageWrapper::GetWrappedMessage() const {
    lua_State* L = mLuaMessage.GetState();
    mLuaMessage.Push();
    TMessage* message = ToMessage(L, -1);
    lua_pop(L, 1);
    return message;
}
