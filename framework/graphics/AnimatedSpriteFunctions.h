// The script functions of an animated sprite's own script state, each bound
// to the sprite, and the chunk "ganimationscript" that builds the animation
// vocabulary (delay, frames, loop, fadein, fadeout, run, die, ...) on them.
#ifndef VELM_FRAMEWORK_GRAPHICS_ANIMATEDSPRITEFUNCTIONS_H
#define VELM_FRAMEWORK_GRAPHICS_ANIMATEDSPRITEFUNCTIONS_H

#include "framework/script/BuiltinChunk.h"
#include "framework/script/lua/lua.h"

class TAnimatedSprite;

// "ganimationscript" (framework/graphics/builtin/AnimationScript.lua).
extern const TBuiltinChunk kBuiltinChunk_AnimationScript;

// Sets the globals SetCurrentFrame, WaitLuaNextFrame, Die, Pause, IsPlaying,
// Load, GetScript, SetAlpha, SetLayer, RemoveSprite and Random of L, in that
// order, bound to sprite (Random to no object).
void RegisterAnimatedSpriteFunctions(lua_State* L, TAnimatedSprite* sprite);
// Sets those globals to nil: the sprite is gone while its script still runs,
// and a later call must fail as a script error instead of reaching it.
void UnbindAnimatedSpriteFunctions(lua_State* L);

#endif  // VELM_FRAMEWORK_GRAPHICS_ANIMATEDSPRITEFUNCTIONS_H
