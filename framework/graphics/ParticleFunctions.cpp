#include "framework/graphics/ParticleFunctions.h"
#include "framework/graphics/ParticleNumbers.h"

#include <climits>
#include <cmath>
#include <cstring>


namespace {

// Float to int toward zero; NaN and values outside the int range give
// INT_MIN (the program-wide rule for numbers to integers).
int32_t TruncToInt(float v) { return TruncToInt32Or(v, INT_MIN); }

bool HasOperands(const TParticleEvalState& state, uint32_t n) { return state.operandCount == n; }

// Width of operand i as a per-component result width: 0 (fails) when it is
// wider than a computed value can be.
uint32_t ComponentWidth(const TParticleEvalState& state, uint32_t i) {
    uint32_t w = state.OperandWidth(i);
    return w <= kParticleMaxWidth ? w : 0;
}

// True when w floats from the start of operand i stay inside the stack.
bool StackHolds(const TParticleEvalState& state, uint32_t i, uint32_t w) {
    return state.stack->offsets[state.top + i] + w <= state.stack->floatCapacity;
}

// True when floats [base, base + n) lie inside the particle's block.
bool ParticleHolds(const TParticleContext& particle, int64_t base, int64_t n) {
    return base >= 0 && n >= 0 && base + n <= int64_t(particle.floatCount);
}

uint8_t FirstWidth(uint8_t count, const uint8_t* widths, uint32_t i = 0) {
    return (widths != nullptr && i < count) ? widths[i] : 0;
}

// Member position named by a base and a key operand (keys count from 1).
int64_t IndexedFloat(const TParticleEvalState& state) {
    int64_t base = TruncToInt(state.Operand(0)[0]) & 0xFF;
    int64_t key = TruncToInt(state.Operand(1)[0]);
    return base + key - 1;
}

}  // namespace

// --- constants and member reads ----------------------------------------------

template <class T>
bool FPush<T>::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    float v[kParticleMaxWidth];
    std::memcpy(v, &mValue, sizeof mValue);
    return state.Push(v, uint8_t(sizeof(T) / sizeof(float)));
}

template class FPush<float>;
template class FPush<TVec2>;
template class FPush<TVec3>;
template class FPush<TVec4>;

bool FGetParticleParam::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (mHandle.base < 0) {
        const TParticleFunction* host = state.HostFunction(-int32_t(mHandle.base) - 1);
        return host != nullptr && host->Evaluate(particle, state);
    }
    if (mHandle.size > 255 || !ParticleHolds(particle, mHandle.base, mHandle.size)) return false;
    return state.Push(particle.members.values + mHandle.base, uint8_t(mHandle.size));
}

// --- time ----------------------------------------------------------------------

VELM_CLASS_IMPL_AS(FTimeScale, TParticleFunction, "FTimeScale", &FTimeScale::Create)
TParticleFunction* FTimeScale::Create() { return new FTimeScale; }
uint8_t FTimeScale::ResultWidth(uint8_t count, const uint8_t* widths) const {
    return FirstWidth(count, widths);
}
bool FTimeScale::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (!HasOperands(state, 1)) return false;
    uint32_t w = ComponentWidth(state, 0);
    if (w == 0 || !StackHolds(state, 0, w)) return false;
    const float* x = state.Operand(0);
    float elapsed = float(particle.elapsed);
    float r[kParticleMaxWidth];
    for (uint32_t i = 0; i < w; ++i) r[i] = x[i] * elapsed / 1000.0f;
    return state.Push(r, uint8_t(w));
}

VELM_CLASS_IMPL_AS(FExpire, TParticleFunction, "FExpire", &FExpire::Create)
TParticleFunction* FExpire::Create() { return new FExpire; }
uint8_t FExpire::ResultWidth(uint8_t, const uint8_t*) const { return 1; }
bool FExpire::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (!HasOperands(state, 1) || state.OperandWidth(0) != 1) return false;
    // A NaN is not 0: it ends the particle too.
    bool expire = state.Operand(0)[0] != 0.0f;
    float r = expire ? 1.0f : 0.0f;
    if (!state.Push(&r, 1)) return false;
    if (expire) particle.alive = 0;
    return true;
}

VELM_CLASS_IMPL_AS(FAge, TParticleFunction, "FAge", &FAge::Create)
TParticleFunction* FAge::Create() { return new FAge; }
uint8_t FAge::ResultWidth(uint8_t, const uint8_t*) const { return 1; }
bool FAge::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (!HasOperands(state, 0)) return false;
    float r = float(particle.elapsed);
    return state.Push(&r, 1);
}

// --- vectors and arithmetic ----------------------------------------------------

VELM_CLASS_IMPL_AS(FVec, TParticleFunction, "FVec", &FVec::Create)
TParticleFunction* FVec::Create() { return new FVec; }
uint8_t FVec::ResultWidth(uint8_t count, const uint8_t*) const { return count; }
bool FVec::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    uint32_t n = state.operandCount;
    if (n < 1 || n > kParticleMaxWidth || !StackHolds(state, 0, n)) return false;
    float r[kParticleMaxWidth];
    std::memcpy(r, state.Operand(0), n * sizeof(float));
    return state.Push(r, uint8_t(n));
}

namespace {

enum class TArith { kAdd, kSub, kMul, kDiv };

// a op b per component (b the floats after a) or a op s (s a scalar).
bool EvaluateArithmetic(TParticleEvalState& state, TArith op) {
    if (!HasOperands(state, 2)) return false;
    uint32_t w = ComponentWidth(state, 0);
    if (w == 0) return false;
    bool byScalar = op == TArith::kMul || op == TArith::kDiv;
    if (byScalar && state.OperandWidth(1) != 1) return false;
    if (!StackHolds(state, 0, byScalar ? w : 2 * w) || (byScalar && !StackHolds(state, 1, 1)))
        return false;
    const float* a = state.Operand(0);
    const float* b = byScalar ? state.Operand(1) : a + w;
    float r[kParticleMaxWidth];
    for (uint32_t i = 0; i < w; ++i) {
        switch (op) {
            case TArith::kAdd: r[i] = a[i] + b[i]; break;
            case TArith::kSub: r[i] = a[i] - b[i]; break;
            case TArith::kMul: r[i] = a[i] * b[0]; break;
            case TArith::kDiv: r[i] = a[i] / b[0]; break;
        }
    }
    return state.Push(r, uint8_t(w));
}

bool EvaluateCompare(TParticleEvalState& state, bool orEqual) {
    if (!HasOperands(state, 2) || state.OperandWidth(0) != 1 || state.OperandWidth(1) != 1)
        return false;
    float a = state.Operand(0)[0];
    float b = state.Operand(1)[0];
    float r = (orEqual ? a <= b : a < b) ? 1.0f : 0.0f;
    return state.Push(&r, 1);
}

}  // namespace

#define VELM_PARTICLE_ARITH(Class, Op)                                                     \
    VELM_CLASS_IMPL_AS(Class, TParticleFunction, #Class, &Class::Create)                   \
    TParticleFunction* Class::Create() { return new Class; }                               \
    uint8_t Class::ResultWidth(uint8_t count, const uint8_t* widths) const {               \
        return FirstWidth(count, widths);                                                  \
    }                                                                                      \
    bool Class::Evaluate(TParticleContext&, TParticleEvalState& state) const {             \
        return EvaluateArithmetic(state, Op);                                              \
    }

VELM_PARTICLE_ARITH(FAdd, TArith::kAdd)
VELM_PARTICLE_ARITH(FSub, TArith::kSub)
VELM_PARTICLE_ARITH(FMul, TArith::kMul)
VELM_PARTICLE_ARITH(FDiv, TArith::kDiv)
#undef VELM_PARTICLE_ARITH

VELM_CLASS_IMPL_AS(FLt, TParticleFunction, "FLt", &FLt::Create)
TParticleFunction* FLt::Create() { return new FLt; }
uint8_t FLt::ResultWidth(uint8_t, const uint8_t*) const { return 1; }
bool FLt::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    return EvaluateCompare(state, false);
}

VELM_CLASS_IMPL_AS(FLe, TParticleFunction, "FLe", &FLe::Create)
TParticleFunction* FLe::Create() { return new FLe; }
uint8_t FLe::ResultWidth(uint8_t, const uint8_t*) const { return 1; }
bool FLe::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    return EvaluateCompare(state, true);
}

// --- member access -------------------------------------------------------------

VELM_CLASS_IMPL_AS(FIndex, TParticleFunction, "FIndex", &FIndex::Create)
TParticleFunction* FIndex::Create() { return new FIndex; }
uint8_t FIndex::ResultWidth(uint8_t, const uint8_t*) const { return 1; }
bool FIndex::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (!HasOperands(state, 2) || state.OperandWidth(0) != 1 || state.OperandWidth(1) != 1)
        return false;
    int64_t at = IndexedFloat(state);
    if (!ParticleHolds(particle, at, 1)) return false;
    return state.Push(particle.members.values + at, 1);
}

VELM_CLASS_IMPL_AS(FNewIndex, TParticleFunction, "FNewIndex", &FNewIndex::Create)
TParticleFunction* FNewIndex::Create() { return new FNewIndex; }
uint8_t FNewIndex::ResultWidth(uint8_t, const uint8_t*) const { return 1; }
bool FNewIndex::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (!HasOperands(state, 3)) return false;
    for (uint32_t i = 0; i < 3; ++i)
        if (state.OperandWidth(i) != 1) return false;
    int64_t at = IndexedFloat(state);
    if (!ParticleHolds(particle, at, 1)) return false;
    float value = state.Operand(2)[0];
    particle.members.values[at] = value;
    return state.Push(&value, 1);
}

VELM_CLASS_IMPL_AS(FAssign, TParticleFunction, "FAssign", &FAssign::Create)
TParticleFunction* FAssign::Create() { return new FAssign; }
uint8_t FAssign::ResultWidth(uint8_t, const uint8_t*) const { return 0; }
bool FAssign::Evaluate(TParticleContext& particle, TParticleEvalState& state) const {
    if (!HasOperands(state, 3)) return false;
    uint32_t w = state.OperandWidth(0);
    int64_t base = TruncToInt(state.Operand(1)[0]);
    // The size operand is not read: the value's own width decides.
    if (!StackHolds(state, 0, w) || !ParticleHolds(particle, base, w)) return false;
    std::memmove(particle.members.values + base, state.Operand(0), w * sizeof(float));
    return true;
}

// --- random choices ----------------------------------------------------------------

VELM_CLASS_IMPL_AS(FRange, TParticleFunction, "FRange", &FRange::Create)
TParticleFunction* FRange::Create() { return new FRange; }
uint8_t FRange::ResultWidth(uint8_t count, const uint8_t* widths) const {
    return FirstWidth(count, widths);
}
bool FRange::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    if (!HasOperands(state, 2)) return false;
    uint32_t w = ComponentWidth(state, 0);
    if (w == 0 || state.OperandWidth(1) != w || !StackHolds(state, 1, w)) return false;
    const float* a = state.Operand(0);
    const float* b = state.Operand(1);
    float r[kParticleMaxWidth];
    for (uint32_t i = 0; i < w; ++i) r[i] = a[i] + (b[i] - a[i]) * ParticleRandomFraction();
    return state.Push(r, uint8_t(w));
}

VELM_CLASS_IMPL_AS(FPick, TParticleFunction, "FPick", &FPick::Create)
TParticleFunction* FPick::Create() { return new FPick; }
uint8_t FPick::ResultWidth(uint8_t count, const uint8_t* widths) const {
    return FirstWidth(count, widths);
}
bool FPick::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    uint32_t n = state.operandCount;
    if (n == 0) return false;
    uint32_t k = ParticleRandomRange(0, n - 1);
    if (k >= n) return false;
    uint32_t w = state.OperandWidth(k);
    if (!StackHolds(state, k, w)) return false;
    float picked[256];
    std::memcpy(picked, state.Operand(k), w * sizeof(float));
    return state.Push(picked, uint8_t(w));
}

// --- curves and rotations ----------------------------------------------------------

VELM_CLASS_IMPL_AS(FFade, TParticleFunction, "FFade", &FFade::Create)
TParticleFunction* FFade::Create() { return new FFade; }
uint8_t FFade::ResultWidth(uint8_t count, const uint8_t* widths) const {
    return FirstWidth(count, widths, 1);
}
bool FFade::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    uint32_t n = state.operandCount;
    if (n < 2) return false;
    uint32_t w = ComponentWidth(state, 1);
    if (w == 0) return false;
    // Operands: x, K0, T1, K1, T2, K2, ...; t walks down the durations.
    float t = state.Operand(0)[0];
    uint32_t k = 1;
    if (n > 2) {
        for (;;) {
            float duration = state.Operand(k + 1)[0];
            if (duration > t) break;  // a NaN duration is passed like a short one
            t -= duration;
            k += 2;
            if (k + 1 >= n) break;
        }
    }
    // A curve that ends in a duration has no key after it.
    if (k >= n) return false;
    if (k + 2 >= n) {
        uint32_t kw = state.OperandWidth(k);
        if (!StackHolds(state, k, kw)) return false;
        float last[256];
        std::memcpy(last, state.Operand(k), kw * sizeof(float));
        return state.Push(last, uint8_t(kw));
    }
    if (!StackHolds(state, k, w) || !StackHolds(state, k + 2, w)) return false;
    float f = t / state.Operand(k + 1)[0];
    const float* a = state.Operand(k);
    const float* b = state.Operand(k + 2);
    float r[kParticleMaxWidth];
    for (uint32_t i = 0; i < w; ++i) r[i] = a[i] + (b[i] - a[i]) * f;
    return state.Push(r, uint8_t(w));
}

VELM_CLASS_IMPL_AS(F2dRadius, TParticleFunction, "F2dRadius", &F2dRadius::Create)
TParticleFunction* F2dRadius::Create() { return new F2dRadius; }
uint8_t F2dRadius::ResultWidth(uint8_t, const uint8_t*) const { return 2; }
bool F2dRadius::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    uint32_t n = state.operandCount;
    if (n < 1 || state.OperandWidth(0) != 1) return false;
    if (n == 2 && state.OperandWidth(1) != 2) return false;
    float radius = state.Operand(0)[0];
    float theta = 2.0f * ParticleRandomFraction() * 3.1415927f;
    float r[2] = {radius * std::cos(theta), radius * std::sin(theta)};
    return state.Push(r, 2);
}

VELM_CLASS_IMPL_AS(F2dRotation, TParticleFunction, "F2dRotation", &F2dRotation::Create)
TParticleFunction* F2dRotation::Create() { return new F2dRotation; }
uint8_t F2dRotation::ResultWidth(uint8_t, const uint8_t*) const { return 2; }
bool F2dRotation::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    if (state.operandCount < 1 || state.OperandWidth(0) != 1) return false;
    float angle = state.Operand(0)[0];
    float r[2] = {std::cos(angle), std::sin(angle)};
    return state.Push(r, 2);
}
