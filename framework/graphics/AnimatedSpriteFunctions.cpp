#include "framework/graphics/AnimatedSpriteFunctions.h"

#include "framework/graphics/TAnimatedSprite.h"
#include "framework/script/LuaBinding.h"
#include "framework/script/lua/lua_coroutine.h"

namespace {

const char* const kFunctionNames[] = {"SetCurrentFrame", "WaitLuaNextFrame", "Die",
                                      "Pause",           "IsPlaying",        "Load",
                                      "GetScript",       "SetAlpha",         "SetLayer",
                                      "RemoveSprite",    "Random"};

// WaitLuaNextFrame([ms]): with exactly one argument the thread runs again ms
// from now, else it is stopped; then the calling coroutine yields, unless a
// host call stands between it and this function.
int WaitLuaNextFrame(lua_State* L) {
    TAnimatedSprite* sprite = static_cast<TAnimatedSprite*>(lua_touserdata(L, lua_upvalueindex(1)));
    const bool hasPeriod = lua_gettop(L) == 1;
    sprite->ScheduleNextFrame(hasPeriod, hasPeriod ? LuaArg<int>(L, 1) : 0);
    if (!lua_canyield(L)) return 0;
    return lua_yield(L, 0);
}

void SetFunction(lua_State* L, const char* name) {
    // The closure is at the top: put the name under it.
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

void RegisterAnimatedSpriteFunctions(lua_State* L, TAnimatedSprite* sprite) {
    PushLuaMethod<void(int)>(L, sprite, &TAnimatedSprite::SetCurrentFrame);
    SetFunction(L, kFunctionNames[0]);
    lua_pushlightuserdata(L, sprite);
    lua_pushcclosure(L, &WaitLuaNextFrame, 1);
    SetFunction(L, kFunctionNames[1]);
    PushLuaMethod<void()>(L, sprite, &TAnimatedSprite::Die);
    SetFunction(L, kFunctionNames[2]);
    PushLuaMethod<void(bool, int)>(L, sprite, &TAnimatedSprite::Pause);
    SetFunction(L, kFunctionNames[3]);
    PushLuaMethod<bool(int)>(L, sprite, &TAnimatedSprite::IsPlaying);
    SetFunction(L, kFunctionNames[4]);
    PushLuaMethod<bool(str, str, str)>(L, sprite, &TAnimatedSprite::Load);
    SetFunction(L, kFunctionNames[5]);
    PushLuaMethod<str()>(L, sprite, &TAnimatedSprite::GetAnimationScript);
    SetFunction(L, kFunctionNames[6]);
    PushLuaMethod<void(float)>(L, sprite, &TAnimatedSprite::SetAlpha);
    SetFunction(L, kFunctionNames[7]);
    PushLuaMethod<void(int)>(L, static_cast<TSprite*>(sprite), &TSprite::SetLayer);
    SetFunction(L, kFunctionNames[8]);
    PushLuaMethod<void()>(L, sprite, &TAnimatedSprite::RemoveSprite);
    SetFunction(L, kFunctionNames[9]);
    PushLuaFunction<unsigned(int, int)>(L, &TAnimatedSprite::Random);
    SetFunction(L, kFunctionNames[10]);
}

void UnbindAnimatedSpriteFunctions(lua_State* L) {
    for (const char* name : kFunctionNames) {
        lua_pushstring(L, name);
        lua_pushnil(L);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
}
