// TTexture: the shared, cached image asset of the framework (textures,
// cursor images, render targets). The framework core uses only what is
// declared here; the texture code of the graphics subsystem defines it.
#ifndef VELM_FRAMEWORK_GRAPHICS_TTEXTURE_H
#define VELM_FRAMEWORK_GRAPHICS_TTEXTURE_H

#include <memory>

#include "framework/core/TAsset.h"
#include "framework/core/str.h"

class TTexture : public TAsset {
public:
    // A "simple" texture (a plain surface, never drawn through Direct3D)
    // with its alpha taken from the image; empty when it cannot be loaded.
    static std::shared_ptr<TTexture> GetSimple(str name);
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TTEXTURE_H
