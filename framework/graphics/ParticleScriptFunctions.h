// The script functions of a particle system's private state, and the
// member-handle values its scripts see.
#ifndef VELM_FRAMEWORK_GRAPHICS_PARTICLESCRIPTFUNCTIONS_H
#define VELM_FRAMEWORK_GRAPHICS_PARTICLESCRIPTFUNCTIONS_H

#include "framework/graphics/ParticleFunctions.h"
#include "framework/script/lua/lua.h"

class TLuaParticleSystem;

// Registers SetRendererOption1, SetNumParticles, _SetTexture,
// CreateParticles, Allocate, RandomRange, RandomFloat, CompileParam,
// GetParticleMemberParts, AccumulateInitStream, AccumulateAnimStream and
// Done, bound to system.
void RegisterParticleScriptFunctions(lua_State* L, TLuaParticleSystem* system);
// Runs the built-in "particles.lua" chunk; returns its status.
int RunParticleChunk(lua_State* L);

// A handle as a pointer box with the metatable "ParticleMemberMT".
void PushParticleMemberHandle(lua_State* L, TParticleMemberHandle handle);
// The handle boxed in the value at index ({0, 0} for other values).
TParticleMemberHandle ParticleMemberHandleAt(lua_State* L, int index);

#endif  // VELM_FRAMEWORK_GRAPHICS_PARTICLESCRIPTFUNCTIONS_H
