// TDrawParams: how one image is drawn through the renderer: where (a 2D
// transform), which point of the image sits at the transform's origin, tint,
// opacity, which part of the image, mirroring and blend mode. A plain record,
// copied by value.
#ifndef VELM_FRAMEWORK_GRAPHICS_TDRAWPARAMS_H
#define VELM_FRAMEWORK_GRAPHICS_TDRAWPARAMS_H

#include <cstdint>

#include "framework/core/TMatrix3.h"
#include "framework/core/TRect.h"
#include "framework/core/TVec.h"

struct TDrawParams {
    // Bits of flags.
    enum : uint32_t {
        kMirrorHorizontal = 1,
        kMirrorVertical = 2,
        kUseSource = 4,  // draw only the source rectangle
        kUseOrigin = 8   // place the origin field at the transform's origin
    };
    // Blend mode value that leaves the renderer's current mode.
    static const int32_t kKeepBlendMode = -1;

    // Image space to screen: rows 0-1 linear part, row 2 translation.
    TMatrix3 transform;
    // With kUseOrigin: the image point (pixels from the top-left of the drawn
    // part) placed at the transform's origin. Without it the image is centred.
    TVec2 origin;
    // Tint: r, g, b multiply the image; the fourth component is not used.
    TVec4 colour;
    // Opacity 0..1.
    float alpha;
    // With kUseSource: the part drawn, in image pixels, right/bottom exclusive.
    TRect source;
    uint32_t flags;
    int32_t blendMode;

    // Identity transform (times diag(scale, scale, 1) when scale is not
    // exactly 1) translated to position; origin (0, 0), colour (1, 1, 1, 1),
    // source all 0, blend mode kKeepBlendMode.
    TDrawParams(const TVec2& position, float alpha, float scale, uint32_t flags);
    TDrawParams(const TDrawParams&) = default;
    TDrawParams& operator=(const TDrawParams&) = default;

    // These parameters placed inside parent's (a sprite inside its parent):
    // transform this x parent (this one first), alpha multiplied, the mirror
    // bits of parent flipping this one's, blend mode parent's when this one
    // keeps the current mode; colour, origin and source stay this one's.
    TDrawParams Combine(const TDrawParams& parent) const;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TDRAWPARAMS_H
