// Random particle programs over random member layouts: every step must stay
// inside the evaluation stack and the particle's block, whatever the
// operands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/TMersenneTwister.h"
#include "framework/graphics/ParticleFunctions.h"

namespace {

TParticleFunction* MakeStep(uint8_t kind, const uint8_t*& data, const uint8_t* end) {
    auto nextFloat = [&]() {
        float v = 0;
        if (end - data >= 4) {
            std::memcpy(&v, data, 4);
            data += 4;
        }
        return v;
    };
    switch (kind % 24) {
        case 0: return new FPush<float>(nextFloat());
        case 1: return new FPush<TVec2>(TVec2(nextFloat(), nextFloat()));
        case 2: return new FPush<TVec3>(TVec3(nextFloat(), nextFloat(), nextFloat()));
        case 3: return new FPush<TVec4>(TVec4(nextFloat(), nextFloat(), nextFloat(), nextFloat()));
        case 4: {
            uint16_t b = 0, s = 0;
            if (end - data >= 4) {
                std::memcpy(&b, data, 2);
                std::memcpy(&s, data + 2, 2);
                data += 4;
            }
            return new FGetParticleParam({int16_t(b), s});
        }
        case 5: return FTimeScale::Create();
        case 6: return FExpire::Create();
        case 7: return FAge::Create();
        case 8: return FVec::Create();
        case 9: return FAdd::Create();
        case 10: return FSub::Create();
        case 11: return FMul::Create();
        case 12: return FDiv::Create();
        case 13: return FLt::Create();
        case 14: return FLe::Create();
        case 15: return FIndex::Create();
        case 16: return FNewIndex::Create();
        case 17: return FAssign::Create();
        case 18: return FRange::Create();
        case 19: return FPick::Create();
        case 20: return FFade::Create();
        case 21: return F2dRadius::Create();
        case 22: return F2dRotation::Create();
        default: return new FPush<float>(float(kind));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    if (size < 2) return 0;
    // Member layout: a count, then one size per member (the block is their
    // sum, at most 255 floats).
    uint32_t members = *p++ % 16;
    std::vector<uint8_t> sizes;
    uint32_t stride = 0;
    for (uint32_t i = 0; i < members && p < end; ++i) {
        uint8_t s = *p++ % 64;
        if (stride + s > 255) break;
        sizes.push_back(s);
        stride += s;
    }
    TParticleProgram program;
    while (end - p >= 2 && program.size() < 4096) {
        uint8_t kind = *p++;
        uint8_t operands = *p++ % 16;
        TParticleInstruction step;
        step.function.reset(MakeStep(kind, p, end));
        step.operandCount = operands;
        std::memset(step.operandWidths, 0, sizeof step.operandWidths);
        program.push_back(std::move(step));
    }

    TMersenneTwister generator;
    generator.Seed(uint32_t(size));
    SetParticleRandomGenerator(&generator);
    std::unique_ptr<TParticleEvalStack> eval(new TParticleEvalStack());
    std::vector<float> block(stride + 1, 0.0f);  // + 1: a guard float past the end
    block[stride] = 12345.0f;
    TParticleContext particle;
    std::memset(&particle, 0, sizeof particle);
    particle.members.values = block.data();
    particle.members.widths = sizes.data();
    particle.members.widthCapacity = uint32_t(sizes.size());
    particle.members.floatCapacity = stride;
    particle.members.SetEntries(0, sizes.data(), uint32_t(sizes.size()));
    particle.floatCount = stride;
    for (uint32_t elapsed : {0u, 16u, 1000u}) {
        particle.elapsed = elapsed;
        particle.alive = 1;
        TParticleEvalState state(nullptr, &eval->stack);
        RunParticleProgram(program, particle, state);
        if (block[stride] != 12345.0f) __builtin_trap();  // wrote past the particle
    }
    SetParticleRandomGenerator(nullptr);
    return 0;
}
