#include "framework/windows/XSellWindowFunctions.h"

#include "framework/script/LuaBinding.h"
#include "framework/script/lua/lua.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TXSellWindow.h"

namespace {
const char kSetupXSell[] = "SetupXSell";
const char kLaunchGameLink[] = "LaunchGameLink";

// The window the two names are bound to, in that state.
TXSellWindow* gBoundWindow = nullptr;
lua_State* gBoundState = nullptr;

lua_State* WindowScriptState() {
    TWindowManager* manager = TWindowManager::Instance();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetState() : nullptr;
}
}  // namespace

void RegisterXSellFunctions(TXSellWindow* window) {
    lua_State* L = WindowScriptState();
    if (L == nullptr) return;
    lua_pushstring(L, kSetupXSell);
    PushLuaMethod<void()>(L, window, &TXSellWindow::SetupXSell);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, kLaunchGameLink);
    PushLuaMethod<void(int32_t)>(L, window, &TXSellWindow::LaunchGameLink);
    lua_settable(L, LUA_GLOBALSINDEX);
    gBoundWindow = window;
    gBoundState = L;
}

void UnregisterXSellFunctions(TXSellWindow* window) {
    if (window != gBoundWindow) return;
    gBoundWindow = nullptr;
    lua_State* L = WindowScriptState();
    // A state that has gone (or been replaced) holds no binding any more.
    if (L == nullptr || L != gBoundState) return;
    for (const char* name : {kSetupXSell, kLaunchGameLink}) {
        lua_pushstring(L, name);
        lua_pushnil(L);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
    gBoundState = nullptr;
}
