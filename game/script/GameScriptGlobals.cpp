/*
 * Reads and writes Lua globals in the game host's script. The state is fetched anew on each call
 * and not kept, so a script that appears later is picked up. A table write pushes the name, lets
 * the entry push its value, then calls lua_settable, which pops both.
 */
#include "game/script/GameScriptGlobals.h"

#include "framework/script/TScript.h"
#include "game/program/TGameHost.h"

namespace {

void SetNil(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

lua_State* GameScriptState() {
    TScript* script = GetGameHost()->GetScript();
    return script ? script->GetState() : nullptr;
}

void SetGameGlobals(const TGameGlobal* globals, size_t count, void* object) {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        lua_pushstring(L, globals[i].name);
        // The push function must leave exactly one value on the stack, or lua_settable takes the
        // wrong pair.
        globals[i].push(L, object);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
}

void ClearGameGlobals(const TGameGlobal* globals, size_t count) {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    for (size_t i = 0; i < count; ++i) SetNil(L, globals[i].name);
}

void SetGameScriptNumber(const char* name, double value) {
    if (TScript* script = GetGameHost()->GetScript()) script->SetGlobal(name, value);
}

void ClearGameScriptGlobals(const char* const* names, size_t count) {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    for (size_t i = 0; i < count; ++i) SetNil(L, names[i]);
}
