// TLuaParticleSystem: one particle effect.
//
// The effect is a script that allocates particle members, states start values
// (member:Init(expression)) and per-step rules (member:Anim(expression)) and
// defines Update(seconds), which spawns particles. The system compiles the
// expressions once into particle programs, keeps a fixed pool of particles,
// runs the init program for each spawned particle and the anim program for
// each live one per Update, frees particles whose program marks them dead and
// draws the live ones through its renderer.
//
// Each system owns a private script state with the math library, the particle
// script functions and the built-in "particles.lua" chunk. All systems share
// one particle random generator, made by the first and deleted with the last.
// Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TLUAPARTICLESYSTEM_H
#define VELM_FRAMEWORK_GRAPHICS_TLUAPARTICLESYSTEM_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/graphics/ParticleFunctions.h"
#include "framework/graphics/TParticleFunction.h"
#include "framework/script/lua/lua.h"

class TMersenneTwister;
class TParticleCollection;
class TParticleRenderer;
class TScript;
class TScriptCode;

// Floats a particle may hold in all (the stride is 8 bits wide).
constexpr uint32_t kParticleMaxStride = 255;

// Most particles a system's pool holds; a larger SetNumParticles is refused
// with an alert (the effects shipped use a few hundred).
constexpr int kParticleMaxCount = 10000;
// Most program steps one compiled parameter may have (its expression as a
// tree, every shared node counted at each use); a larger expression is
// refused with an alert and compiles to nothing. Each live particle runs
// every step of its programs per update.
constexpr uint32_t kParticleMaxParamSteps = 1024;

// Where a particle texture name points, looked up beside the effect: the
// path, and whether it names an animated texture (its first ".xml" ends it).
struct TParticleTexturePath {
    str path;
    bool animated;
};
TParticleTexturePath ParticleTexturePath(str folder, str name);

// Test seam: called with the shared generator right after it is made and
// seeded (a test reseeds it for repeatable runs). Null: nothing.
typedef void (*TParticleSeedHook)(TMersenneTwister& generator);
void SetParticleSeedHook(TParticleSeedHook hook);

class TLuaParticleSystem {
public:
    typedef TParticleFunction* (*TFactory)();

    // A null renderer makes the system create and own a 2D renderer.
    explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
    virtual ~TLuaParticleSystem();

    // A name without ".lua" is script text, run at once (true). Otherwise
    // the effect file, compiled and run; false when it does not exist or
    // does not compile. Programs and members accumulate over loads.
    virtual bool Load(str name);
    // Runs the effect's Update with the seconds, then animates.
    virtual void Update(int ms);

    // Registers a host function object (it must outlive the system) as the
    // script global name, a member handle that evaluates the object.
    void AddFunction(str name, TParticleFunction* function);
    void BindParticleFunction(str name, TParticleFunction* function) { AddFunction(name, function); }
    // The host function registered as number index, or null.
    const TParticleFunction* GetHostFunction(int32_t index) const {
        return (index >= 0 && size_t(index) < mHostFunctions.size()) ? mHostFunctions[size_t(index)]
                                                                      : nullptr;
    }
    const std::vector<TParticleFunction*>& GetHostFunctions() const { return mHostFunctions; }

    void Draw(const TVec3& origin);

    // Runs the anim program over every live particle with ms as elapsed
    // time; frees the particles it marks dead.
    void Animate(int ms);
    // Adds n to the spawn accumulator and spawns while it is above 0.
    void CreateParticles(float n);
    // A new pool of n particles of the current stride; all of them free.
    // More than kParticleMaxCount is refused with an alert (the pool stays).
    void SetNumParticles(int n);
    // A new member of n floats at the end of every particle. Refused (false)
    // when the stride would pass kParticleMaxStride. A pool made before is
    // re-made at the same capacity (its particles are dropped).
    bool Allocate(int n, TParticleMemberHandle* handle);
    void SetTexture(str name);
    // Compiles the script value at index into the compile buffer. Returns
    // the number of results pushed (the width, or none); a script error of
    // the operand compilation is left at the top with status -1. An
    // expression node met again within one outermost call is compiled once
    // and its steps copied; an outermost call whose steps would pass
    // kParticleMaxParamSteps leaves nothing in the buffer, alerts and
    // answers width 0.
    int CompileParam(lua_State* L, int index);
    // The function object for a factory name, or empty (after an alert).
    std::shared_ptr<TParticleFunction> CreateFunction(str name);
    void AccumulateInitStream();
    void AccumulateAnimStream();
    void SetDone() { mDone = true; }

    // --- inspection ---------------------------------------------------------
    TScript* GetScript() const { return mScript; }
    TParticleCollection* GetCollection() const { return mCollection; }
    TParticleRenderer* GetRenderer() const { return mRenderer; }
    str GetFolder() const { return mFolder; }
    uint32_t GetStride() const { return mStride; }
    const std::vector<uint8_t>& GetMemberSizes() const { return mMemberSizes; }
    const TParticleProgram& GetInitProgram() const { return mInitProgram; }
    const TParticleProgram& GetAnimProgram() const { return mAnimProgram; }
    const TParticleProgram& GetCompileBuffer() const { return mCompileBuffer; }
    float GetAlpha() const { return mAlpha; }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    bool IsDone() const { return mDone; }
    float GetSpawnAccumulator() const { return mSpawnAccumulator; }

    // Systems alive now.
    static int LiveSystemCount();

private:
    TLuaParticleSystem(const TLuaParticleSystem&) = delete;
    TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

    // The script state with its registrations and the built-in chunk.
    void Register();
    // The member layout of the context from the member sizes.
    void PrepareContext(TParticleContext& context, uint32_t elapsed);
    void Alert(str message);
    // Frees the pool buffer (the collection keeps no block).
    void DropPool();
    // One node of an expression (CompileParam inside an outermost call).
    int CompileNode(lua_State* L, int index);
    static int CompileOutermost(lua_State* L);
    // Pushes the node table's memo entry index, or returns -1 (nothing
    // pushed) when the node was not compiled before in this call.
    int FindCompiled(lua_State* L, int index) const;
    // Records the steps from start as the node's, unless the buffer was
    // handed on since they began (generation then differs).
    void RememberCompiled(lua_State* L, int index, size_t start, uint32_t generation, uint8_t width);
    // False (and the call refused) once the steps pass the cap.
    bool WithinStepCap(size_t more);
    // The compile buffer was handed on: forget what the memo points at.
    void ForgetCompiled();

    bool mOwnsRenderer;
    TParticleRenderer* mRenderer;
    TParticleCollection* mCollection;
    TScript* mScript;
    std::shared_ptr<TScriptCode> mEffectCode;
    str mFolder;
    float* mParticleBuffer;
    uint32_t mStride;
    std::vector<uint8_t> mMemberSizes;
    std::vector<TParticleFunction*> mHostFunctions;
    std::map<str, TFactory> mFactories;
    TParticleProgram mInitProgram;
    TParticleProgram mAnimProgram;
    TParticleProgram mCompileBuffer;
    // The outermost CompileParam under way: where its steps start, whether
    // it passed the cap, and each node compiled so far (steps and width).
    struct TCompiledNode {
        size_t start;
        size_t count;
        uint8_t width;
    };
    bool mCompiling;
    bool mCompileRefused;
    size_t mCompileStart;
    std::vector<TCompiledNode> mCompiled;
    // Entries before this one point into steps handed on to a program; the
    // number of such hand-overs.
    size_t mCompiledBase;
    uint32_t mCompileGeneration;
    float mAlpha;
    bool mDone;
    float mSpawnAccumulator;
    std::unique_ptr<TParticleEvalStack> mEvalStack;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TLUAPARTICLESYSTEM_H
