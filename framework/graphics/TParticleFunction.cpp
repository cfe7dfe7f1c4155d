#include "framework/graphics/TParticleFunction.h"

#include <cmath>
#include <cstring>

#include "framework/core/TMersenneTwister.h"

namespace {

// The base class's identity: the address of this marker.
void ParticleFunctionMarker() {}

TMersenneTwister* gParticleRandom = nullptr;

}  // namespace

VELM_ROOT_CLASS_IMPL_AS(TParticleFunction, "TParticleFunction", &ParticleFunctionMarker)

TParticleFunction::~TParticleFunction() {}

void TParticleFunction::Hook() {}

bool TParticleStack::SetEntries(uint8_t first, const uint8_t* src, uint32_t n) {
    if (uint32_t(first) + n > widthCapacity || uint32_t(first) + n > 255) return false;
    uint32_t end = offsets[first];
    for (uint32_t i = 0; i < n; ++i) end += src[i];
    if (end > floatCapacity) return false;
    if (src != widths + first) std::memmove(widths + first, src, n);
    for (uint32_t i = 0; i < n; ++i) offsets[first + i + 1] = offsets[first + i] + widths[first + i];
    count = uint32_t(first) + n;
    return true;
}

TParticleEvalStack::TParticleEvalStack() {
    std::memset(values, 0, sizeof values);
    stack.values = values;
    stack.widths = widths;
    stack.floatCapacity = kParticleStackFloats;
    stack.widthCapacity = kParticleStackEntries;
    Reset(true);
}

void TParticleEvalStack::Reset(bool clearFloats) {
    if (clearFloats) std::memset(values, 0, sizeof values);
    std::memset(widths, 0, sizeof widths);
    std::memset(stack.offsets, 0, sizeof stack.offsets);
    stack.count = kParticleStackEntries;
}

bool TParticleEvalState::Push(const float* v, uint8_t width) {
    if (!stack->SetEntries(top, &width, 1)) return false;
    std::memcpy(stack->values + stack->offsets[top], v, width * sizeof(float));
    ++top;
    mark = top;
    return true;
}

size_t RunParticleProgram(const TParticleProgram& program, TParticleContext& particle,
                          TParticleEvalState& state) {
    state.top = 0;
    state.mark = 0;
    size_t done = 0;
    for (const TParticleInstruction& step : program) {
        // A step reached with fewer entries than it takes keeps the cursor of
        // the step before it.
        if (state.mark >= step.operandCount) {
            state.top = uint8_t(state.mark - step.operandCount);
            state.operandCount = step.operandCount;
        }
        if (!step.function || !step.function->Evaluate(particle, state)) break;
        state.mark = state.top;
        ++done;
    }
    return done;
}

TMersenneTwister* ParticleRandomGenerator() { return gParticleRandom; }

void SetParticleRandomGenerator(TMersenneTwister* generator) { gParticleRandom = generator; }

float ParticleRandomFraction() {
    if (gParticleRandom == nullptr) return 0.0f;
    return float(double(gParticleRandom->Next()) / 4294967296.0);
}

uint32_t ParticleRandomRange(uint32_t lo, uint32_t hi) {
    uint32_t n = gParticleRandom ? gParticleRandom->Next() : 0;
    double span = double(hi) - double(lo) + 1.0;
    double r = double(lo) + std::floor(span * double(n) / 4294967296.0);
    // hi below lo gives a value below lo; it wraps as the unsigned result.
    return uint32_t(int64_t(r));
}
