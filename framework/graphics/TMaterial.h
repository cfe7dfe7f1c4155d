// TMaterial: a Direct3D 7 material record (D3DMATERIAL7's layout: diffuse,
// ambient, specular and emissive colours as r, g, b, a, then the power; 17
// floats). Every value is 0 after construction; the display back-end fills it
// before it sets the device material. Needs no Windows header: the renderer
// takes it through AsD3D.
#ifndef VELM_FRAMEWORK_GRAPHICS_TMATERIAL_H
#define VELM_FRAMEWORK_GRAPHICS_TMATERIAL_H

#include "framework/core/TVec.h"

struct _D3DMATERIAL7;

struct TMaterial {
    TVec4 diffuse;
    TVec4 ambient;
    TVec4 specular;
    TVec4 emissive;
    float power;

    TMaterial();

    // The same bytes as the device's material record.
    const _D3DMATERIAL7* AsD3D() const { return reinterpret_cast<const _D3DMATERIAL7*>(this); }
};

// The record must stay exactly the device's 17 floats.
static_assert(sizeof(TVec4) == 4 * sizeof(float), "TVec4 is four packed floats");
static_assert(sizeof(TMaterial) == 17 * sizeof(float), "TMaterial is 17 packed floats");

#endif  // VELM_FRAMEWORK_GRAPHICS_TMATERIAL_H
