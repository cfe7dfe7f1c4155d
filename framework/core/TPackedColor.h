// TPackedColor: a 32-bit colour word A << 24 | R << 16 | G << 8 | B, the
// renderer's vertex and texture colour format (bytes blue, green, red, alpha
// in memory on a little-endian machine).
#ifndef VELM_FRAMEWORK_CORE_TPACKEDCOLOR_H
#define VELM_FRAMEWORK_CORE_TPACKEDCOLOR_H

#include <cstdint>

#include "framework/core/TVec.h"

struct TPackedColor {
    uint32_t argb;

    // Transparent black.
    TPackedColor() : argb(0) {}
    explicit TPackedColor(uint32_t word) : argb(word) {}
    TPackedColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : argb(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) {}
    // r, g, b, a from x, y, z, w: each times 255, truncated toward zero.
    // Components outside 0..1 (or not a number) are clamped first.
    explicit TPackedColor(const TVec4& c);

    uint32_t GetARGB() const { return argb; }
    uint8_t GetA() const { return uint8_t(argb >> 24); }
    uint8_t GetR() const { return uint8_t(argb >> 16); }
    uint8_t GetG() const { return uint8_t(argb >> 8); }
    uint8_t GetB() const { return uint8_t(argb); }
    void SetA(uint8_t v) { SetByte(24, v); }
    void SetR(uint8_t v) { SetByte(16, v); }
    void SetG(uint8_t v) { SetByte(8, v); }
    void SetB(uint8_t v) { SetByte(0, v); }

    bool operator==(const TPackedColor& o) const { return argb == o.argb; }
    bool operator!=(const TPackedColor& o) const { return argb != o.argb; }

private:
    void SetByte(int shift, uint8_t v) {
        argb = (argb & ~(uint32_t(0xFF) << shift)) | uint32_t(v) << shift;
    }
};

#endif  // VELM_FRAMEWORK_CORE_TPACKEDCOLOR_H
