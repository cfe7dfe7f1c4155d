// TMessage: a heap message of the window system {kind, name, target}.
//
// It lives here, below the window system, because scripts receive and post
// messages through the script host (message userdata, LuaArg<TMessage*>).
// The window system gives the kinds their meaning and owns delivery; a
// message has one owner at a time, and a script owns one once it is boxed
// (its "__gc" deletes it).
#ifndef VELM_FRAMEWORK_SCRIPT_TMESSAGE_H
#define VELM_FRAMEWORK_SCRIPT_TMESSAGE_H

#include <cstdint>

#include "framework/core/ClassId.h"
#include "framework/core/str.h"

class TWindow;

class TMessage {
    VELM_ROOT_CLASS_DECL(TMessage)

public:
    TMessage(int32_t kind, str name, TWindow* target);
    virtual ~TMessage();

    int32_t GetKind() const { return mKind; }
    str GetName() const { return mName; }
    TWindow* GetTarget() const { return mTarget; }
    void SetTarget(TWindow* target) { mTarget = target; }

protected:
    int32_t mKind;
    str mName;
    TWindow* mTarget;  // not owned; null: not aimed at a window

private:
    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;
};

#endif  // VELM_FRAMEWORK_SCRIPT_TMESSAGE_H
