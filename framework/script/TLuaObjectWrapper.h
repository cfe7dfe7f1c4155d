// TLuaObjectWrapper: the program's hold on one script value.
//
// The value is kept in the state's registry under a light userdata of the
// wrapper's own address, so it stays alive exactly as long as the wrapper
// does and the collector never frees it under the program. A wrapper writes
// into its state's registry when it is destroyed, so every wrapper must be
// destroyed before its state is closed (a TScript deletes the wrappers it
// owns before it closes its state).
//
// TLuaFunction holds a function. TLuaTable (TLuaTable.h) holds a table.
#ifndef VELM_FRAMEWORK_SCRIPT_TLUAOBJECTWRAPPER_H
#define VELM_FRAMEWORK_SCRIPT_TLUAOBJECTWRAPPER_H

#include "framework/script/lua/lua.h"

class TLuaObjectWrapper {
public:
    // Takes the value at the top of the stack (it is popped).
    explicit TLuaObjectWrapper(lua_State* L);
    // Clears the registry entry.
    virtual ~TLuaObjectWrapper();

    // Pushes the value.
    void Push() const;
    // Whether the value is a table; the stack is left as it was.
    bool IsTable() const;
    // Hands this wrapper to the script named by the state's "_SCRIPT", which
    // deletes it at its next outermost run (or when it is destroyed). A state
    // without "_SCRIPT" takes nothing: the caller keeps the wrapper.
    // Returns whether a script took it.
    bool GiveToScript();
    lua_State* GetState() const { return mState; }

    // Calls the value without arguments under a protected call with
    // "_ALERT" as error handler; a value that is not a function is left
    // alone. Defined by the window system, which owns this behaviour.
    void Call();

private:
    TLuaObjectWrapper(const TLuaObjectWrapper&) = delete;
    TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;

    lua_State* mState;
};

class TLuaFunction : public TLuaObjectWrapper {
public:
    // Takes the function at the top of the stack (it is popped).
    explicit TLuaFunction(lua_State* L) : TLuaObjectWrapper(L) {}
    ~TLuaFunction() override;
};

#endif  // VELM_FRAMEWORK_SCRIPT_TLUAOBJECTWRAPPER_H
