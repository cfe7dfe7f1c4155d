#include "framework/script/TLuaMessageWrapper.h"

#include "framework/script/ScriptMessages.h"

VELM_CLASS_IMPL(TLuaMessageWrapper, TMessage)

TLuaMessage::~TLuaMessage() {}

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* L)
    : TMessage(0, str(), nullptr), mLuaMessage(L) {
    if (TMessage* message = GetWrappedMessage()) {
        mKind = message->GetKind();
        mName = message->GetName();
        mTarget = message->GetTarget();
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
