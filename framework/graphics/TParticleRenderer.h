// TParticleRenderer: draws the live particles of a particle system and
// supplies the first floats of every new particle.
#ifndef VELM_FRAMEWORK_GRAPHICS_TPARTICLERENDERER_H
#define VELM_FRAMEWORK_GRAPHICS_TPARTICLERENDERER_H

#include <list>
#include <memory>

#include "framework/core/TVec.h"
#include "framework/core/str.h"

class TTexture;

class TParticleRenderer {
public:
    virtual ~TParticleRenderer() {}
    // Draws the particles of live (relative to origin) with the draw's alpha
    // factor; capacity is the collection's number of blocks.
    virtual void Draw(const TVec3& origin, float alpha, const std::list<float*>& live,
                      int capacity) = 0;
    virtual void SetTexture(std::shared_ptr<TTexture> texture) = 0;
    virtual void SetParameter(str name, const float* values) = 0;
    // The block copied over the start of each new particle.
    virtual const float* GetDefaultMembers() = 0;
    virtual int GetDefaultMemberCount() = 0;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TPARTICLERENDERER_H
