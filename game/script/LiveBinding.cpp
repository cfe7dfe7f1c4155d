/*
 * Maps number tokens to windows, so that a script closure can outlive its window. The map holds
 * plain pointers and does not own them: ForgetLiveWindow has to run before a window's memory is
 * released, or the lookup in LiveWindowOfClosure would return a stale address.
 */
#include "game/script/LiveBinding.h"

#include <map>

#include "game/script/GameScriptGlobals.h"

namespace {

std::map<uint32_t, TWindow*>& LiveWindows() {
    static std::map<uint32_t, TWindow*> windows;
    return windows;
}

uint32_t gLastToken = 0;

}  // namespace

uint32_t RegisterLiveWindow(TWindow* window) {
    // The count rises before it is used, so the first token is 1.
    uint32_t token = ++gLastToken;
    LiveWindows()[token] = window;
    return token;
}

void ForgetLiveWindow(uint32_t token) {
    LiveWindows().erase(token);
}

void SetLiveGlobal(const char* name, lua_CFunction function, uint32_t token) {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    lua_pushstring(L, name);
    lua_pushnumber(L, token);
    lua_pushcclosure(L, function, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
}

TWindow* LiveWindowOfClosure(lua_State* L) {
    if (!lua_isnumber(L, lua_upvalueindex(1))) return nullptr;
    auto found = LiveWindows().find(uint32_t(lua_tonumber(L, lua_upvalueindex(1))));
    return found == LiveWindows().end() ? nullptr : found->second;
}
