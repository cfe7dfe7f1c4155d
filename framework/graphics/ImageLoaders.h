// The image loaders: a PNG or JPEG file of the file layer decoded into the one
// pixel layout that texture surfaces are filled from.
//
// A decoded image is a square buffer of side S x S pixels, S being the
// smallest power of two not below the larger image dimension (1 for a 1 x 1
// image). Each pixel is 4 bytes blue, green, red, alpha (the A8R8G8B8 word on
// a little-endian machine); rows are S pixels long; the image occupies the
// top-left width x height pixels and every other byte is 0. The buffer
// belongs to the caller, who frees it with FreeImageBuffer.
//
// Both loaders return false with their outputs untouched on any failure (a
// missing file, a bad signature, a decoder error, an image whose side would
// exceed kMaxImageSide) and always close the file they opened. Nothing is
// traced. Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_IMAGELOADERS_H
#define VELM_FRAMEWORK_GRAPHICS_IMAGELOADERS_H

#include <cstddef>
#include <cstdint>

// Largest S accepted: the biggest texture any device of ours takes is 4096
// pixels a side, and a bigger header is refused before anything is allocated.
const int kMaxImageSide = 4096;

// hasAlpha: 1 when the decoded image carries an alpha channel (a palette
// image with a transparent entry counts; an RGB image with a transparency
// chunk does not), else 0.
bool LoadPngImage(const char* name, void** pixels, int* width, int* height, int* side,
                  int* hasAlpha);
bool LoadJpegImage(const char* name, void** pixels, int* width, int* height, int* side);
// Frees a buffer made by either loader; null is accepted.
void FreeImageBuffer(void* pixels);

// S for an image of width x height: the smallest power of two not below the
// larger of the two (at least 1); 0 when either is below 1 or S would exceed
// kMaxImageSide.
int ImageSideFor(uint32_t width, uint32_t height);
// A zeroed S x S buffer of 32-bit pixels for FreeImageBuffer; null when S is
// not in 1..kMaxImageSide or memory runs out.
void* AllocImageBuffer(int side);

#endif  // VELM_FRAMEWORK_GRAPHICS_IMAGELOADERS_H
