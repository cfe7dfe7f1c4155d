#include "framework/script/TScript.h"

#include "framework/core/files/FileSystem.h"
#include "framework/core/TraceLog.h"
#include "framework/script/BuiltinChunk.h"
#include "framework/script/LuaBinding.h"
#include "framework/script/ScriptFileAccess.h"
#include "framework/script/ScriptHostFunctions.h"
#include "framework/script/ScriptState.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TLuaTable.h"
#include "framework/script/TLuaThread.h"
#include "framework/script/TScriptCode.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lua_hostquery.h"
#include "framework/script/lua/lualib.h"

const char kScriptGlobal[] = "_SCRIPT";
const char kAlertGlobal[] = "_ALERT";
const char kDebugOutGlobal[] = "DebugOut";
const char kGetClosureGlobal[] = "GetClosure";
const char kErrorMessageGlobal[] = "LuaErrorMessage";
const char kGetClosureText[] =
    "function GetClosure( f, ... ) return function() f( arg[1], arg[2], arg[3], arg[4], "
    "arg[5], arg[6] ); end; end";

namespace {

// Opens the libraries and sets the host's functions; run protected, so a
// lack of memory is an error status instead of the end of the process.
int OpenHostLibraries(lua_State* L) {
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    RegisterScriptHostFunctions(L);
    return 0;
}

}  // namespace

// Counts a run on the state (shared by the root script and its threads) for
// as long as it lasts; the owned wrappers are deleted when it is the
// outermost one.
class TScript::TRunScope {
public:
    explicit TRunScope(TScript* script) : mRoot(script->mRoot) {
        if (mRoot->mRunDepth == 0) script->DeleteOwnedObjects();
        ++mRoot->mRunDepth;
    }
    ~TRunScope() { --mRoot->mRunDepth; }

private:
    TScript* mRoot;
};

TScript::TScript(lua_State* state)
    : TAnimTask(nullptr),
      mState(state ? state : OpenScriptState()),
      mThread(nullptr),
      mRoot(this),
      mRunDepth(0) {
    Stop();
    InitState();
}

TScript::TScript(lua_State* thread, TLuaThread* record, TScript* root)
    : TAnimTask(nullptr),
      mState(thread),
      mThread(record),
      mRoot(root),
      mRunDepth(0) {
    Stop();
    InitState();
}

TScript::~TScript() {
    DeleteOwnedObjects();
    if (mThread) {
        // The state lives on: "_SCRIPT" must not go on naming this script.
        lua_pushstring(mState, kScriptGlobal);
        lua_gettable(mState, LUA_GLOBALSINDEX);
        bool namesThis = lua_touserdata(mState, -1) == this;
        lua_pop(mState, 1);
        if (namesThis) {
            lua_pushstring(mState, kScriptGlobal);
            lua_pushlightuserdata(mState, mRoot);
            lua_settable(mState, LUA_GLOBALSINDEX);
        }
        delete mThread;
    } else if (mState) {
        lua_close(mState);
    }
}

void TScript::DeleteOwnedObjects() {
    // A wrapper's destructor may not add to the list, but take it first so
    // the loop never sees a changing vector.
    std::vector<TLuaObjectWrapper*> objects;
    objects.swap(mOwnedObjects);
    for (TLuaObjectWrapper* object : objects) delete object;
}

void TScript::AddOwnedObject(TLuaObjectWrapper* object) {
    mOwnedObjects.push_back(object);
}

void TScript::InitState() {
    if (!mState) return;
    InstallScriptFileAccess();
    int status = lua_cpcall(mState, OpenHostLibraries, nullptr);
    if (status != 0) {
        TraceLog("Lua error: %s", ScriptValueText(mState, -1).CStr());
        lua_pop(mState, 1);
    }
    RunBuiltinChunk(mState, kBuiltinChunk_DumpTable);
    lua_pushstring(mState, kScriptGlobal);
    lua_pushlightuserdata(mState, this);
    lua_settable(mState, LUA_GLOBALSINDEX);
}

void TScript::Alert() {
    lua_pushstring(mState, kAlertGlobal);
    lua_gettable(mState, LUA_GLOBALSINDEX);
    lua_insert(mState, -2);
    // Protected: a script may have replaced "_ALERT" by something that fails.
    if (lua_pcall(mState, 1, 0, 0) != 0) lua_pop(mState, 1);
}

bool TScript::IsYielded() const { return mState && luaD_isyielded(mState); }

bool TScript::DeliverCommand() {
    lua_pop(mState, 1);
    return false;
}

int TScript::RunFunction(int nargs, int nresults) {
    if (!mState) return LUA_ERRMEM;
    TRunScope scope(this);
    lua_State* L = mState;

    if (IsYielded() && nresults <= 1) {
        // Offer the call to the suspended script as a command: a closure over
        // the function and its first six arguments.
        lua_pushstring(L, kGetClosureGlobal);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_dostring(L, kGetClosureText);
            lua_pushstring(L, kGetClosureGlobal);
            lua_gettable(L, LUA_GLOBALSINDEX);
        }
        int function = lua_gettop(L) - 1 - nargs;
        lua_insert(L, function);
        lua_pushstring(L, kAlertGlobal);
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_insert(L, function);
        int status = lua_pcall(L, nargs + 1, 1, function);
        lua_remove(L, function);
        if (status != 0) return status;
        TLuaFunction* closure = new TLuaFunction(L);
        closure->Push();
        if (DeliverCommand()) {
            delete closure;
            return 0;
        }
        closure->Push();
        delete closure;
        nargs = 0;
    }

    int function = lua_gettop(L) - nargs;
    lua_pushstring(L, kAlertGlobal);
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_insert(L, function);
    int status = lua_pcall(L, nargs, nresults, function);
    lua_remove(L, function);
    if (status != 0) {
        if (nresults >= 2) {
            TraceLog("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)",
                     nresults, status);
        }
        return status;
    }

    if (IsYielded() || nresults != 1 || !lua_isfunction(L, -1)) return 0;
    // The returned function becomes the script's coroutine.
    if (!IsScheduled()) Schedule(0, true, true, false);
    if (lua_resume(mState, 0) != 0) TraceLog("lua_resume error: %s", ScriptValueText(L, -1).CStr());
    return 0;
}

int TScript::Resume(int nargs) {
    int status = ResumeUnlogged(nargs);
    if (status != 0 && mState) {
        TraceLog("lua_resume ERROR: %s", ScriptValueText(mState, -1).CStr());
        lua_pop(mState, 1);
    }
    return status;
}

int TScript::ResumeUnlogged(int nargs) {
    if (!mState) return LUA_ERRMEM;
    TRunScope scope(this);
    return lua_resume(mState, nargs);
}

bool TScript::Animate() {
    // Resuming a state that is not suspended would start whatever function
    // lies at its stack top as a new coroutine.
    if (!IsYielded()) {
        Stop();
        return true;
    }
    if (Resume(0) != 0) Stop();
    if (!IsYielded()) Stop();
    return true;
}

bool TScript::RunScript(str fileName) {
    if (!mState) return false;
    lua_State* L = mState;
    int top = lua_gettop(L);
    if (fileName.IsEmpty() || !FileExists(fileName)) return false;

    str errorText;
    int status = LUA_ERRFILE;
    {
        std::shared_ptr<TScriptCode> code =
            GetScriptCode(fileName, GetScriptSearchPath(), &errorText);
        if (code) {
            str bytes = code->GetCode();
            status = luaL_loadbuffer(L, bytes.CStr(), code->GetSize(), fileName.CStr());
        } else {
            lua_pushstring(L, errorText.CStr());
        }
    }
    if (status != 0) {
        // The compile error, or the load error on the stack.
        Alert();
        lua_settop(L, top);
        return false;
    }

    status = RunFunction(0, 1);
    if (status != 0) {
        TraceLog("Failed to run script %s: %d", fileName.CStr(), status);
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    return true;
}

int TScript::DoLuaString(str code, int length) {
    if (!mState) return LUA_ERRMEM;
    lua_State* L = mState;
    int top = lua_gettop(L);
    // A given length may span zero bytes (a precompiled chunk) but never
    // reaches past the text's buffer.
    size_t size = static_cast<size_t>(code.Length());
    if (length >= 0) {
        size_t held = code.Capacity() > 0 ? static_cast<size_t>(code.Capacity()) - 1 : 0;
        size = static_cast<size_t>(length) < held ? static_cast<size_t>(length) : held;
    }

    const char* stage = "parsing";
    int status = luaL_loadbuffer(L, code.CStr(), size, code.CStr());
    if (status == 0) {
        stage = "running";
        status = RunFunction(0, 1);
    }
    if (status != 0 && lua_isstring(L, -1)) {
        str message = str::Format("Lua Error: %s\n\twhen %s", ScriptValueText(L, -1).CStr(), stage);
        TraceLog("DoLuaString %s %s", code.CStr(), message.CStr());
        lua_pushstring(L, kErrorMessageGlobal);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (!lua_isnil(L, -1)) {
            lua_pushstring(L, message.CStr());
            // Protected: a failing handler must not take the program down.
            if (lua_pcall(L, 1, 0, 0) != 0) Alert();
        } else {
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return status;
}

TScript* TScript::NewThread() {
    if (!mState) return nullptr;
    TLuaThread* record = new TLuaThread(mState);
    return new TScript(record->GetThread(), record, mRoot);
}

str TScript::PopString() {
    if (!mState) return str();
    const char* text = lua_tostring(mState, -1);
    str result = text ? str(text) : str();
    lua_pop(mState, 1);
    return result;
}

double TScript::PopNumber() {
    if (!mState) return 0.0;
    double result = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return result;
}

bool TScript::PopBool() {
    if (!mState) return false;
    bool result = false;
    int type = lua_type(mState, -1);
    switch (type) {
        case LUA_TNIL:
            break;
        case LUA_TBOOLEAN:
            result = lua_toboolean(mState, -1) != 0;
            break;
        case LUA_TNUMBER:
            result = lua_tonumber(mState, -1) != 0;
            break;
        case LUA_TSTRING:
            TraceLog("PopBool used on lua string %s", lua_tostring(mState, -1));
            break;
        default:
            TraceLog("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)",
                     type);
            break;
    }
    lua_pop(mState, 1);
    return result;
}

TVec4 TScript::PopVec4() {
    if (!mState) return TVec4();
    float values[4] = {0, 0, 0, 0};
    if (lua_istable(mState, -1)) {
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(mState, -1, i + 1);
            values[i] = static_cast<float>(lua_tonumber(mState, -1));
            lua_pop(mState, 1);
        }
    }
    lua_pop(mState, 1);
    return TVec4(values[0], values[1], values[2], values[3]);
}

void TScript::SetGlobal(str name, str value) {
    if (!mState) return;
    lua_pushstring(mState, name.CStr());
    lua_pushstring(mState, value.CStr());
    lua_settable(mState, LUA_GLOBALSINDEX);
}

void TScript::SetGlobal(str name, double value) {
    if (!mState) return;
    lua_pushstring(mState, name.CStr());
    lua_pushnumber(mState, value);
    lua_settable(mState, LUA_GLOBALSINDEX);
}

TLuaTable* TScript::GetGlobalTable(str name) {
    if (!mState) return nullptr;
    TLuaStackGuard guard(mState);
    lua_pushstring(mState, name.CStr());
    lua_gettable(mState, LUA_GLOBALSINDEX);
    if (!lua_istable(mState, -1)) return nullptr;
    return new TLuaTable(mState);
}
