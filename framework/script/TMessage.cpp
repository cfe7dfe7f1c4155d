#include "framework/script/TMessage.h"

VELM_ROOT_CLASS_IMPL(TMessage)

TMessage::TMessage(int32_t kind, str name, TWindow* target)
    : mKind(kind), mName(name), mTarget(target) {}

TMessage::~TMessage() {}
