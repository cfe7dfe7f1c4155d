// The PNG and JPEG loaders on any bytes, served as a memory file.
//
// Random changes to a PNG file almost always break a chunk's checksum, and
// the decoder stops at the first broken one: the mutator below mends the
// checksums of a mutated PNG (all but one mutation in eight, so the checksum
// errors stay covered too), letting changes reach the header, palette,
// transparency and image data.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/ImageLoaders.h"

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t kChunkOverhead = 12;  // length, type, checksum
const unsigned kKeepBrokenOneIn = 8;

uint32_t ReadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Rewrites the checksum of every whole chunk of a PNG file.
void MendPngChecksums(uint8_t* data, size_t size) {
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) return;
    for (size_t at = sizeof kPngSignature; at + kChunkOverhead <= size;) {
        const uint32_t length = ReadBe32(data + at);
        if (length > size - at - kChunkOverhead) return;
        const uLong crc = crc32(crc32(0, nullptr, 0), data + at + 4, uInt(length + 4));
        uint8_t* field = data + at + 8 + length;
        field[0] = uint8_t(crc >> 24);
        field[1] = uint8_t(crc >> 16);
        field[2] = uint8_t(crc >> 8);
        field[3] = uint8_t(crc);
        at += kChunkOverhead + length;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % kKeepBrokenOneIn != 0) MendPngChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const uint8_t kNothing = 0;
    RegisterMemoryFile("fuzz.img", size ? data : &kNothing, static_cast<int32_t>(size));
    void* pixels = nullptr;
    int width = 0, height = 0, side = 0, alpha = 0;
    if (LoadPngImage("fuzz.img", &pixels, &width, &height, &side, &alpha)) {
        // Touch the last byte of the buffer the loader claims to have made.
        volatile uint8_t last = static_cast<uint8_t*>(pixels)[static_cast<size_t>(side) * side * 4 - 1];
        (void)last;
        FreeImageBuffer(pixels);
    }
    if (LoadJpegImage("fuzz.img", &pixels, &width, &height, &side)) {
        volatile uint8_t last = static_cast<uint8_t*>(pixels)[static_cast<size_t>(side) * side * 4 - 1];
        (void)last;
        FreeImageBuffer(pixels);
    }
    RegisterMemoryFile("fuzz.img", nullptr, 0);
    return 0;
}
