/*
 * Hands the held colour to a running particle program as four floats, read afresh at each
 * evaluation.
 */
#include "game/screens/ParticleColor.h"

VELM_CLASS_IMPL(ParticleColor, TParticleFunction)

uint8_t ParticleColor::ResultWidth(uint8_t, const uint8_t*) const {
    return 4;
}

bool ParticleColor::Evaluate(TParticleContext&, TParticleEvalState& state) const {
    const float values[4] = {mColour.x, mColour.y, mColour.z, mColour.w};
    return state.Push(values, 4);
}
