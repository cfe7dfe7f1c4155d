// The program steps of particle effects: constants, member reads, arithmetic,
// comparisons, random choices, the fade curve, rotations and member writes.
//
// Every class with a script or operator name has a static Create, whose
// address is its class id. FPush<T> and FGetParticleParam are made by the
// compiler with their data and answer as the base class.
//
// Operands wider than 4 floats (members allocated that wide) fail the steps
// that compute per component; every particle read or write outside the
// particle's block fails.
#ifndef VELM_FRAMEWORK_GRAPHICS_PARTICLEFUNCTIONS_H
#define VELM_FRAMEWORK_GRAPHICS_PARTICLEFUNCTIONS_H

#include <cstdint>

#include "framework/core/TVec.h"
#include "framework/graphics/TParticleFunction.h"

// A member of every particle: float position and number of floats. A
// negative base names the host function registered as number -base - 1.
struct TParticleMemberHandle {
    int16_t base;
    uint16_t size;

    uint32_t Bits() const { return uint32_t(uint16_t(base)) | uint32_t(size) << 16; }
    static TParticleMemberHandle FromBits(uint32_t bits) {
        return {int16_t(uint16_t(bits & 0xFFFF)), uint16_t(bits >> 16)};
    }
};

// Pushes a constant of 1 to 4 floats.
template <class T>
class FPush : public TParticleFunction {
public:
    explicit FPush(const T& value) : mValue(value) {}
    uint8_t ResultWidth(uint8_t, const uint8_t*) const override { return uint8_t(sizeof(T) / sizeof(float)); }
    bool Evaluate(TParticleContext& particle, TParticleEvalState& state) const override;
    const T& Value() const { return mValue; }

private:
    T mValue;
};

extern template class FPush<float>;
extern template class FPush<TVec2>;
extern template class FPush<TVec3>;
extern template class FPush<TVec4>;

// Reads a member of the particle, or runs a registered host function.
class FGetParticleParam : public TParticleFunction {
public:
    explicit FGetParticleParam(TParticleMemberHandle handle) : mHandle(handle) {}
    uint8_t ResultWidth(uint8_t, const uint8_t*) const override { return uint8_t(mHandle.size); }
    bool Evaluate(TParticleContext& particle, TParticleEvalState& state) const override;
    TParticleMemberHandle Handle() const { return mHandle; }

private:
    TParticleMemberHandle mHandle;
};

// Declares one named step class with its creation function.
#define VELM_PARTICLE_FUNCTION(Class)                                                   \
    class Class : public TParticleFunction {                                            \
        VELM_CLASS_DECL(Class)                                                          \
    public:                                                                             \
        static TParticleFunction* Create();                                             \
        uint8_t ResultWidth(uint8_t count, const uint8_t* widths) const override;       \
        bool Evaluate(TParticleContext& particle, TParticleEvalState& state) const override; \
    };

VELM_PARTICLE_FUNCTION(FTimeScale)   // x * elapsed / 1000
VELM_PARTICLE_FUNCTION(FExpire)      // x != 0 ends the particle
VELM_PARTICLE_FUNCTION(FAge)         // elapsed ms
VELM_PARTICLE_FUNCTION(FVec)         // 1 to 4 scalars as one value
VELM_PARTICLE_FUNCTION(FAdd)
VELM_PARTICLE_FUNCTION(FSub)
VELM_PARTICLE_FUNCTION(FMul)         // by a scalar
VELM_PARTICLE_FUNCTION(FDiv)         // by a scalar
VELM_PARTICLE_FUNCTION(FLt)
VELM_PARTICLE_FUNCTION(FLe)
VELM_PARTICLE_FUNCTION(FIndex)       // particle float base + key - 1
VELM_PARTICLE_FUNCTION(FNewIndex)    // writes it
VELM_PARTICLE_FUNCTION(FAssign)      // value into the member at base
VELM_PARTICLE_FUNCTION(FRange)       // a + (b - a) * random per component
VELM_PARTICLE_FUNCTION(FPick)        // one operand at random
VELM_PARTICLE_FUNCTION(FFade)        // piecewise-linear curve over time
VELM_PARTICLE_FUNCTION(F2dRadius)    // random point on a circle
VELM_PARTICLE_FUNCTION(F2dRotation)  // (cos a, sin a)

#undef VELM_PARTICLE_FUNCTION

#endif  // VELM_FRAMEWORK_GRAPHICS_PARTICLEFUNCTIONS_H
