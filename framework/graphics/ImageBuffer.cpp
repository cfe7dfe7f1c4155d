#include <cstdlib>
#include <limits>

#include "framework/graphics/ImageLoaders.h"

int ImageSideFor(uint32_t width, uint32_t height) {
    if (width < 1 || height < 1) return 0;
    uint32_t larger = width > height ? width : height;
    if (larger > static_cast<uint32_t>(kMaxImageSide)) return 0;
    int side = 1;
    while (static_cast<uint32_t>(side) < larger) side <<= 1;
    return side;
}

void* AllocImageBuffer(int side) {
    if (side < 1 || side > kMaxImageSide) return nullptr;
    size_t s = static_cast<size_t>(side);
    // side <= 4096 keeps this far below SIZE_MAX even with 32-bit pointers;
    // the check keeps it so should the limit ever grow.
    if (s > std::numeric_limits<size_t>::max() / 4 / s) return nullptr;
    return std::calloc(s * s, 4);
}

void FreeImageBuffer(void* pixels) { std::free(pixels); }
