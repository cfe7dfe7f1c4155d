#include "framework/script/TLuaThread.h"

#include "framework/script/TLuaObjectWrapper.h"

TLuaThread::TLuaThread(lua_State* L) : mAnchor(nullptr), mThread(lua_newthread(L)) {
    mAnchor = new TLuaObjectWrapper(L);  // takes the thread off the stack
}

TLuaThread::~TLuaThread() {
    delete mAnchor;
}
