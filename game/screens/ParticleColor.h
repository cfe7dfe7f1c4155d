// ParticleColor: a particle host function that answers one colour held by
// the game. Particle scripts read it through the global it is bound to
// ("gSparkleColorStart", "gSparkleColorEnd"); the program evaluates it each
// time it runs, so a colour changed later shows at once. The owner keeps the
// object alive as long as the particle system that binds it.
#ifndef VELM_GAME_SCREENS_PARTICLECOLOR_H
#define VELM_GAME_SCREENS_PARTICLECOLOR_H

#include "framework/core/TVec.h"
#include "framework/graphics/TParticleFunction.h"

class ParticleColor : public TParticleFunction {
    VELM_CLASS_DECL(ParticleColor)

public:
    explicit ParticleColor(const TVec4& colour = TVec4(0, 0, 0, 0)) : mColour(colour) {}

    void SetColor(const TVec4& colour) { mColour = colour; }
    const TVec4& GetColor() const { return mColour; }

    // Always 4: r, g, b, a.
    uint8_t ResultWidth(uint8_t operandCount, const uint8_t* operandWidths) const override;
    // Pushes the colour's four floats.
    bool Evaluate(TParticleContext& particle, TParticleEvalState& state) const override;

private:
    TVec4 mColour;
};

#endif  // VELM_GAME_SCREENS_PARTICLECOLOR_H
