// Hostile pictures made from nothing, for the image loader tests and the
// image fuzz target.
#ifndef VELM_TESTS_FUZZ_CRAFTED_CRAFTEDIMAGES_H
#define VELM_TESTS_FUZZ_CRAFTED_CRAFTEDIMAGES_H

#include <cstdint>
#include <string>

namespace crafted {

// A progressive grey JPEG of side x side whose DC scan is followed by
// scans - 1 AC scans, every scan without data (ten bytes each), so each
// makes the decoder walk every block of the picture.
std::string ProgressiveJpegOfEmptyScans(uint32_t side, uint32_t scans);

// Which text chunk PngWithTextBombs repeats.
enum TextChunk { kCompressedText, kInternationalText };

// A 1 x 1 RGBA PNG of the pixel 0x80402010 (red 0x40, green 0x20, blue 0x10,
// alpha 0x80) with chunks compressed text chunks before its data, each
// inflating to inflatedBytes of zeros.
std::string PngWithTextBombs(TextChunk kind, uint32_t chunks, uint32_t inflatedBytes);

// A PNG chunk: length, type, data and checksum.
std::string PngChunk(const char type[4], const std::string& data);

}  // namespace crafted

#endif  // VELM_TESTS_FUZZ_CRAFTED_CRAFTEDIMAGES_H
