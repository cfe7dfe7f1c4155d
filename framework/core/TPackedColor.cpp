#include "framework/core/TPackedColor.h"

namespace {

// A colour component as a byte. Clamping first keeps the float-to-integer
// conversion defined for any input; NaN counts as 0.
uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f));
}

}  // namespace

TPackedColor::TPackedColor(const TVec4& c) : TPackedColor(ToByte(c.x), ToByte(c.y), ToByte(c.z), ToByte(c.w)) {}
