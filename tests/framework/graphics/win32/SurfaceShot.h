// Pixels read back from a DirectDraw surface in the tests of the real device,
// and their screenshots (32-bit top-down BMP files under artifacts/).
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <filesystem>
#include <vector>

struct SurfaceShot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row after row
    uint32_t At(int x, int y) const { return pixels.at(size_t(y) * width + x) & 0xFFFFFF; }
};

// Reads rectangle r of a 32-bit surface (screen coordinates for the primary
// surface). False when the surface cannot be locked or is not 32-bit.
bool CaptureSurface(IDirectDrawSurface7* surface, const RECT& r, SurfaceShot* out);
// The whole surface; an empty shot when it cannot be read.
SurfaceShot CaptureWholeSurface(IDirectDrawSurface7* surface);
// Writes the shot as a BMP file; false when the file cannot be written.
bool SaveShotBmp(const SurfaceShot& shot, const std::filesystem::path& path);
