// The colour word of a DirectDraw colour fill, built from a surface's pixel
// format.
#ifndef VELM_FRAMEWORK_GRAPHICS_FILLWORD_H
#define VELM_FRAMEWORK_GRAPHICS_FILLWORD_H

#include <cstdint>

#include "framework/core/TRect.h"
#include "framework/core/TVec.h"

// For each of red, green, blue and alpha: (channel 0..1 times the channel's
// mask, truncated) AND the mask; the four summed. Computed in unsigned
// arithmetic: a full channel over a high mask (1.0 x 0xFF000000) gives the
// mask itself; values below 0 or not a number give 0, values above 1 are cut
// by the mask.
uint32_t ComputeFillWord(const TVec4& colour, uint32_t redMask, uint32_t greenMask,
                         uint32_t blueMask, uint32_t alphaMask);

// rect with every edge multiplied by scale and truncated toward zero (the
// back buffer of an embedded game is larger than the play area).
TRect ScaleFillRect(const TRect& rect, float scale);

#endif  // VELM_FRAMEWORK_GRAPHICS_FILLWORD_H
