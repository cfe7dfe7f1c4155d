// The viewport, clipping and projection arithmetic of the display back-end,
// kept apart from the device so it can be checked by itself.
#ifndef VELM_FRAMEWORK_GRAPHICS_VIEWPORTMATH_H
#define VELM_FRAMEWORK_GRAPHICS_VIEWPORTMATH_H

#include <cstdint>

#include "framework/core/TMatrix4.h"
#include "framework/core/TRect.h"
#include "framework/core/TVec.h"

// A device viewport (the fields of a Direct3D 7 viewport record).
struct TDeviceViewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

// The device viewport for rect on a displayWidth x displayHeight display:
// the rectangle is clamped into the display (a start at or past the far edge
// keeps one pixel), and when the game is embedded every value is scaled by
// scale (rounded) and the far edges are kept inside the scaled display.
TDeviceViewport ComputeDeviceViewport(const TRect& rect, int32_t displayWidth,
                                      int32_t displayHeight, bool embedded, float scale);

// The bounds of the 2D orthographic projection: drawing coordinates are
// play-area pixels relative to the viewport's top-left corner, y down, and
// only the part of the viewport inside the display and the clipping
// rectangle is shown. pixelOffset is subtracted from every edge.
struct TOrthoBounds {
    float left, right, bottom, top;
    bool visible;  // false when the visible part is empty (no projection to set)
};
TOrthoBounds Compute2dOrtho(const TRect& viewport, const TRect& displayRect, const TRect& clipRect,
                            float pixelOffset);

// Makes z pass through a projection unchanged (m22 = 1, m23 = 0, m32 = 0,
// m33 = 1), as the 2D projection wants.
void PatchZPassThrough(TMatrix4& m);

// The terms of the 3D perspective for the visible part of the viewport: the
// vertical field of view shrinks with the visible height, aspect 0 becomes
// the visible height / width, and the centre offset follows the cut edges.
struct TPerspectiveTerms {
    float fov;
    float aspect;
    TVec2 offset;
};
TPerspectiveTerms ComputePerspective(const TRect& viewport, const TRect& displayRect,
                                     const TRect& clipRect, float fov, float aspect);

#endif  // VELM_FRAMEWORK_GRAPHICS_VIEWPORTMATH_H
