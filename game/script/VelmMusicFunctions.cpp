/*
 * Lets scripts set the music state and pause or resume the music. SetMusicState goes to the
 * controller whose address its closure carries, while the other two bypass the controller and act
 * on the music channel of the current sound manager.
 */
#include "game/script/VelmMusicFunctions.h"

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"
#include "framework/script/LuaBinding.h"
#include "game/audio/TVelmMusic.h"
#include "game/script/GameScriptGlobals.h"

namespace {

// A string argument as text; any other value (nil, a number) as empty.
str StringArgument(lua_State* L, int index) {
    // lua_type is used because lua_isstring also accepts numbers. An argument left out comes back
    // empty as well.
    return lua_type(L, index) == LUA_TSTRING ? str(lua_tostring(L, index)) : str();
}

int SetMusicState(lua_State* L) {
    TVelmMusic* music = static_cast<TVelmMusic*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The address is compared before it is used, so a closure left over from an earlier controller
    // does nothing. The null test covers the case where both sides are null.
    if (music == TVelmMusic::Instance() && music != nullptr) {
        music->SetMusicState(StringArgument(L, 1), StringArgument(L, 2));
    }
    return 0;
}

void PauseMusic() {
    if (TSoundManager* manager = CurrentSoundManager()) manager->PauseChannel(true, kMusicChannel);
}

void ResumeMusic() {
    if (TSoundManager* manager = CurrentSoundManager()) manager->PauseChannel(false, kMusicChannel);
}

const TGameGlobal kFunctions[] = {
    {"SetMusicState",
     [](lua_State* L, void* o) {
         lua_pushlightuserdata(L, o);
         lua_pushcclosure(L, &SetMusicState, 1);
     }},
    {"PauseMusic", [](lua_State* L, void*) { PushLuaFunction(L, &PauseMusic); }},
    {"ResumeMusic", [](lua_State* L, void*) { PushLuaFunction(L, &ResumeMusic); }},
};

}  // namespace

void RegisterVelmMusicFunctions(TVelmMusic* music) { SetGameGlobals(kFunctions, music); }

void UnregisterVelmMusicFunctions() { ClearGameGlobals(kFunctions); }
