// TScript: the program's handle on one script.
//
// A script is a timed task that owns either a whole script state (a root
// script) or one coroutine thread of another script's state (a thread
// script). It prepares every state it gets with the same libraries and
// globals, runs files, texts and functions under protection, and, when a run
// hands back a function, runs that function as its coroutine and resumes it
// once per run of its task list (period 0) until it ends. Errors never leave
// a script: they are written to the trace log and the script goes on or
// stops. Main thread only.
//
// Globals of every prepared state: "_ALERT" (logs "Lua error: %s"),
// "DebugOut" (takes a text and drops it), "DumpTable" with its helpers
// "_Internal_DumpTable" and "_Internal_DumpEntry", "_SCRIPT" (light userdata:
// the script that prepared the state last; a thread script shares its
// parent's globals), and, defined on first need, "GetClosure".
//
// Wrappers handed to a script (TLuaObjectWrapper::GiveToScript) live until
// the next RunFunction or Resume that is not nested in another run on the
// same state (so a bound function's TLuaTable argument stays valid while it
// runs, even when it runs script code itself), or until the script goes.
//
// IsYielded asks the state itself whether it is suspended in a yield, so a
// resume that does not go through Resume (another host resuming the same
// coroutine) leaves it right.
//
// When no state can be made the script is inert: runs fail (RunScript
// false, RunFunction and Resume LUA_ERRMEM, NewThread null), the stack
// helpers give their empty values, and nothing crashes.
#ifndef VELM_FRAMEWORK_SCRIPT_TSCRIPT_H
#define VELM_FRAMEWORK_SCRIPT_TSCRIPT_H

#include <vector>

#include "framework/core/TAnimTask.h"
#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/script/lua/lua.h"

class TLuaObjectWrapper;
class TLuaTable;
class TLuaThread;

// Names of the host's globals.
extern const char kScriptGlobal[];        // "_SCRIPT"
extern const char kAlertGlobal[];         // "_ALERT"
extern const char kDebugOutGlobal[];      // "DebugOut"
extern const char kGetClosureGlobal[];    // "GetClosure"
extern const char kErrorMessageGlobal[];  // "LuaErrorMessage"
// The text that defines "GetClosure": a closure calling f with at most six
// of the given arguments.
extern const char kGetClosureText[];

class TScript : public TAnimTask {
public:
    // Takes the state (null: opens a new one), unscheduled, and prepares it.
    // A root script closes its state when it goes, also one it was given.
    explicit TScript(lua_State* state = nullptr);
    // Deletes the owned wrappers, then the thread record of a thread script
    // (pointing "_SCRIPT" back at its root script when it names this one) or
    // closes the state of a root script. Thread scripts must go before their
    // root script.
    ~TScript() override;

    // Opens the base (with coroutines), string and table libraries, sets
    // "_ALERT" and "DebugOut", runs the built-in "DumpTable" chunk and sets
    // "_SCRIPT" to this script.
    void InitState();

    // Compiles the file through the chunk cache and runs it. false for an
    // empty or missing name (nothing logged), a compile error (through
    // "_ALERT") or a run error (plus "Failed to run script %s: %d"). A chunk
    // that returns a function starts it as the script's coroutine.
    bool RunScript(str fileName);
    // Compiles and runs a text (length -1: the whole text; a given length may
    // span zero bytes, so precompiled chunks run too, but is cut to the
    // text's own buffer). Errors are logged as
    // "DoLuaString %s %s" and handed to a script-defined "LuaErrorMessage".
    // Returns the status; the stack is left as it was.
    int DoLuaString(str code, int length = -1);
    // Calls the function below the nargs arguments at the top of the stack
    // and returns the lua_pcall status; leaves nresults values (the handler's
    // nil on failure). While the script is suspended, a call for at most one
    // result becomes a command (see DeliverCommand) of at most six arguments.
    int RunFunction(int nargs, int nresults);
    // Resumes the coroutine with the nargs values at the top of the stack;
    // logs "lua_resume ERROR: %s" and pops the message on failure.
    int Resume(int nargs);
    // Resume without the log line: on failure the error value is left at the
    // top for the caller, who reports it in its own words.
    int ResumeUnlogged(int nargs);
    // One tick: resumes the suspended coroutine without values and stops the
    // task once the coroutine has ended or failed. Always true.
    bool Animate() override;
    // Offered a command (a closure at the top of the stack) while the script
    // is suspended. Must consume the closure; true when it took it. This one
    // pops it and answers false, so RunFunction runs it at once.
    virtual bool DeliverCommand();
    // True while the state is a suspended coroutine: it has yielded and no
    // call is running on it.
    bool IsYielded() const;
    // True while a run (a file, text, function or resume) is in progress on
    // this script's state, by this script or by another thread of the state:
    // deleting a script then would pull its code from under it.
    bool IsRunning() const { return mRoot->mRunDepth > 0; }
    // A thread script on a new coroutine thread of this state; the caller
    // owns it (and adds it to a task list). Null for an inert script.
    TScript* NewThread();
    // The script deletes the wrapper at its next outermost run or when it
    // goes.
    void AddOwnedObject(TLuaObjectWrapper* object);

    // Stack helpers, each at the top of this script's stack.
    // The top value's text ("" when it has none), popped.
    str PopString();
    // lua_tonumber of the top value, popped.
    double PopNumber();
    // nil false, a boolean its value, a number true unless 0; a string or
    // any other type logs a line and gives false. Popped in every case.
    bool PopBool();
    // Elements 1 to 4 of the table at the top (missing ones 0), popped.
    TVec4 PopVec4();
    // Set a global; the stack is left as it was.
    void SetGlobal(str name, str value);
    void SetGlobal(str name, double value);
    // A new wrapper on the global when it is a table, else null; the caller
    // owns it.
    TLuaTable* GetGlobalTable(str name);

    lua_State* GetState() const { return mState; }
    bool IsThreadScript() const { return mThread != nullptr; }
    // The root script of this script's state (itself for a root script).
    TScript* GetRootScript() const { return mRoot; }
    size_t GetOwnedObjectCount() const { return mOwnedObjects.size(); }

private:
    TScript(lua_State* thread, TLuaThread* record, TScript* root);
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    class TRunScope;

    void DeleteOwnedObjects();
    // Calls "_ALERT" with the value at the top (popped) under protection.
    void Alert();

    lua_State* mState;
    TLuaThread* mThread;  // owned; null for a root script
    std::vector<TLuaObjectWrapper*> mOwnedObjects;  // owned
    TScript* mRoot;       // the root script of the state; this for a root
    int mRunDepth;        // runs in progress on the state (kept by the root)
};

#endif  // VELM_FRAMEWORK_SCRIPT_TSCRIPT_H
