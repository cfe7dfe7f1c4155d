// The colour channels of a pixel format's bit masks: how many bits a mask
// holds and where it starts, an 8-bit channel value into and out of it, and
// the bytes a pixel takes.
// One set of rules for everything that converts pixels to or from a surface
// (the texture loader here, the display's textures and screen reads), so
// that a value written and read back through a mask agrees everywhere.
#ifndef VELM_PLATFORM_D3DX_CHANNELMASKS_H
#define VELM_PLATFORM_D3DX_CHANNELMASKS_H

#include <cstdint>

namespace channelmask {

// Set bits of mask.
inline int BitCount(uint32_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// Index of the lowest set bit; 0 for an empty mask.
inline int LowestBit(uint32_t mask) {
    if (!mask) return 0;
    int n = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// An 8-bit channel value into the bits of mask, its top bits kept (a wider
// mask gets the value in its top 8 bits); 0 for an empty mask.
inline uint32_t PackChannel(uint32_t value8, uint32_t mask) {
    if (!mask) return 0;
    const int n = BitCount(mask);
    const uint32_t v = n >= 8 ? value8 << (n - 8) : value8 >> (8 - n);
    return (v << LowestBit(mask)) & mask;
}

// The bits of mask in pixel back to an 8-bit value (a narrower mask fills
// the top bits of the byte); 0 for an empty mask.
inline uint32_t UnpackChannel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    const int n = BitCount(mask);
    const uint32_t v = (pixel & mask) >> LowestBit(mask);
    return (n >= 8 ? v >> (n - 8) : v << (8 - n)) & 0xFF;
}

// Bytes a pixel of that depth takes in a surface row; 0 for a depth the
// conversions do not handle (palettes, odd sizes).
inline int PixelBytes(uint32_t bits) {
    return bits == 15 || bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0;
}

}  // namespace channelmask

#endif  // VELM_PLATFORM_D3DX_CHANNELMASKS_H
