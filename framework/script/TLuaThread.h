// TLuaThread: keeps a coroutine thread of a script state alive for a thread
// script, by anchoring it in the state's registry.
#ifndef VELM_FRAMEWORK_SCRIPT_TLUATHREAD_H
#define VELM_FRAMEWORK_SCRIPT_TLUATHREAD_H

#include "framework/script/lua/lua.h"

class TLuaObjectWrapper;

class TLuaThread {
public:
    // A new thread of L (lua_newthread), anchored at once.
    explicit TLuaThread(lua_State* L);
    // Drops the anchor; the thread becomes garbage.
    virtual ~TLuaThread();

    lua_State* GetThread() const { return mThread; }

private:
    TLuaThread(const TLuaThread&) = delete;
    TLuaThread& operator=(const TLuaThread&) = delete;

    TLuaObjectWrapper* mAnchor;  // owned
    lua_State* mThread;
};

#endif  // VELM_FRAMEWORK_SCRIPT_TLUATHREAD_H
