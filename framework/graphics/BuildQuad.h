// BuildQuad: the four vertices of one textured, tinted quad.
#ifndef VELM_FRAMEWORK_GRAPHICS_BUILDQUAD_H
#define VELM_FRAMEWORK_GRAPHICS_BUILDQUAD_H

#include <cstdint>

#include "framework/core/TMatrix3.h"
#include "framework/core/TVec.h"

// Fills four 32-byte vertices (TLitVertex or TTransformedVertex layout) at
// vertices. corners (top-left, top-right, bottom-right, bottom-left) are
// transformed in place by transform, then moved by offset; z is 0.1 and the
// fourth float 0.5. uv[0] and uv[1] are the top-left and bottom-right texture
// coordinates. The diffuse colour takes colour's r, g, b times 255 truncated,
// low 8 bits kept (values above 1 wrap, they are not clamped), and alpha
// times 255 truncated and clamped to 0..255; the specular colour is opaque
// black. Draw the result as a triangle fan; mirror by swapping corners first.
void BuildQuad(const TVec2& offset, void* vertices, TVec2 corners[4], const TVec2 uv[2],
               const TMatrix3& transform, float alpha, const TVec4& colour);

// The colour byte of one channel as BuildQuad makes it (defined for any input;
// NaN gives 0).
uint32_t QuadChannelByte(float component);
// The opacity byte as BuildQuad makes it.
uint32_t QuadOpacityByte(float alpha);

#endif  // VELM_FRAMEWORK_GRAPHICS_BUILDQUAD_H
