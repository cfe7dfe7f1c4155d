#include "framework/graphics/FillWord.h"

namespace {

uint32_t Channel(float value, uint32_t mask) {
    const float v = value * static_cast<float>(mask);
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return mask;
    return static_cast<uint32_t>(v) & mask;
}

int32_t ScaleEdge(int32_t edge, float scale) {
    const double v = static_cast<double>(edge) * scale;
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

}  // namespace

uint32_t ComputeFillWord(const TVec4& colour, uint32_t redMask, uint32_t greenMask,
                         uint32_t blueMask, uint32_t alphaMask) {
    return Channel(colour.x, redMask) + Channel(colour.y, greenMask) + Channel(colour.z, blueMask) +
           Channel(colour.w, alphaMask);
}

TRect ScaleFillRect(const TRect& rect, float scale) {
    return TRect(ScaleEdge(rect.left, scale), ScaleEdge(rect.top, scale),
                 ScaleEdge(rect.right, scale), ScaleEdge(rect.bottom, scale));
}
