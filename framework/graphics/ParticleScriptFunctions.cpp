#include "framework/graphics/ParticleScriptFunctions.h"

#include <cstdint>

#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TParticleRenderer.h"
#include "framework/script/BuiltinChunk.h"
#include "framework/script/LuaBinding.h"

extern const TBuiltinChunk kBuiltinChunk_Particles;

namespace {

const char kMemberMetatable[] = "ParticleMemberMT";

TLuaParticleSystem* BoundSystem(lua_State* L) {
    return static_cast<TLuaParticleSystem*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int SetRendererOption1(lua_State* L) {
    str name = lua_type(L, 1) == LUA_TSTRING ? str(lua_tostring(L, 1)) : str();
    float values[4] = {float(lua_tonumber(L, 2)), 0.0f, 0.0f, 0.0f};
    BoundSystem(L)->GetRenderer()->SetParameter(name, values);
    return 0;
}

int Allocate(lua_State* L) {
    TParticleMemberHandle handle;
    if (!BoundSystem(L)->Allocate(LuaArg<int>(L, 1), &handle)) {
        lua_pushnil(L);
        return 1;
    }
    PushParticleMemberHandle(L, handle);
    return 1;
}

unsigned RandomRange(unsigned lo, unsigned hi) { return ParticleRandomRange(lo, hi); }

float RandomFloat() { return ParticleRandomFraction(); }

// Holds no object with a destructor where it raises the error.
int CompileParam(lua_State* L) {
    int results = BoundSystem(L)->CompileParam(L, 1);
    if (results < 0) lua_error(L);
    return results;
}

int GetParticleMemberParts(lua_State* L) {
    TParticleMemberHandle handle = ParticleMemberHandleAt(L, 1);
    lua_pushnumber(L, handle.base);
    lua_pushnumber(L, handle.size);
    return 2;
}

void SetGlobalClosure(lua_State* L, const char* name, lua_CFunction f, TLuaParticleSystem* system) {
    lua_pushstring(L, name);
    lua_pushlightuserdata(L, system);
    lua_pushcclosure(L, f, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
}

template <class Sig>
void SetGlobalMethod(lua_State* L, const char* name, TLuaParticleSystem* system,
                     typename TLuaSignature<Sig>::template Method<TLuaParticleSystem> method) {
    lua_pushstring(L, name);
    PushLuaMethod<Sig>(L, system, method);
    lua_settable(L, LUA_GLOBALSINDEX);
}

template <class R, class... A>
void SetGlobalFunction(lua_State* L, const char* name, R (*function)(A...)) {
    lua_pushstring(L, name);
    PushLuaFunction(L, function);
    lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

void RegisterParticleScriptFunctions(lua_State* L, TLuaParticleSystem* system) {
    SetGlobalClosure(L, "SetRendererOption1", &SetRendererOption1, system);
    SetGlobalMethod<void(int)>(L, "SetNumParticles", system, &TLuaParticleSystem::SetNumParticles);
    SetGlobalMethod<void(str)>(L, "_SetTexture", system, &TLuaParticleSystem::SetTexture);
    SetGlobalMethod<void(float)>(L, "CreateParticles", system, &TLuaParticleSystem::CreateParticles);
    SetGlobalClosure(L, "Allocate", &Allocate, system);
    SetGlobalFunction(L, "RandomRange", &RandomRange);
    SetGlobalFunction(L, "RandomFloat", &RandomFloat);
    SetGlobalClosure(L, "CompileParam", &CompileParam, system);
    SetGlobalClosure(L, "GetParticleMemberParts", &GetParticleMemberParts, system);
    SetGlobalMethod<void()>(L, "AccumulateInitStream", system,
                            &TLuaParticleSystem::AccumulateInitStream);
    SetGlobalMethod<void()>(L, "AccumulateAnimStream", system,
                            &TLuaParticleSystem::AccumulateAnimStream);
    SetGlobalMethod<void()>(L, "Done", system, &TLuaParticleSystem::SetDone);
}

int RunParticleChunk(lua_State* L) { return RunBuiltinChunk(L, kBuiltinChunk_Particles); }

void PushParticleMemberHandle(lua_State* L, TParticleMemberHandle handle) {
    PushPointerBox(L, reinterpret_cast<void*>(uintptr_t(handle.Bits())));
    lua_pushstring(L, kMemberMetatable);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

TParticleMemberHandle ParticleMemberHandleAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA) return {0, 0};
    uintptr_t bits = reinterpret_cast<uintptr_t>(lua_touserdata(L, index));
    return TParticleMemberHandle::FromBits(uint32_t(bits));
}
