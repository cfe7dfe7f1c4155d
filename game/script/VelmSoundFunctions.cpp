/*
 * Publishes the sound-effect functions. LoadSound and PlaySound are bound to the controller given
 * at registration, so UnregisterVelmSoundFunctions has to run before that controller is destroyed.
 */
#include "game/script/VelmSoundFunctions.h"

#include "framework/script/LuaBinding.h"
#include "game/audio/TVelmSound.h"
#include "game/script/GameScriptGlobals.h"

namespace {

// Stays registered so that scripts calling it do not fail on nil.
void SetAmbient(str) {}

const TGameGlobal kFunctions[] = {
    {"SetAmbient", [](lua_State* L, void*) { PushLuaFunction(L, &SetAmbient); }},
    {"LoadSound",
     [](lua_State* L, void* o) { PushLuaMethod<void(str)>(L, static_cast<TVelmSound*>(o), &TVelmSound::LoadSound); }},
    {"PlaySound",
     [](lua_State* L, void* o) { PushLuaMethod<void(str)>(L, static_cast<TVelmSound*>(o), &TVelmSound::PlaySound); }},
};

}  // namespace

void RegisterVelmSoundFunctions(TVelmSound* sound) { SetGameGlobals(kFunctions, sound); }

void UnregisterVelmSoundFunctions() { ClearGameGlobals(kFunctions); }
