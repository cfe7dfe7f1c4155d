/*
 * Copies pixels out of a locked DirectDraw surface into a SurfaceShot and writes such a shot to
 * disk as a bitmap. Both capture functions share one locked copy, which takes either a rectangle
 * or null for the whole surface. The copied rows are packed without gaps, and the bitmap writer
 * relies on that to write them in a single block.
 */
#include "tests/framework/graphics/win32/SurfaceShot.h"

#include <cstring>
#include <fstream>

namespace {

bool Read(IDirectDrawSurface7* surface, RECT* r, SurfaceShot* out) {
    DDSURFACEDESC2 d;
    ZeroMemory(&d, sizeof(d));
    d.dwSize = sizeof(d);
    if (!surface || FAILED(surface->Lock(r, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
    // Rows are copied as 4-byte pixels: other depths would read past a row.
    if (d.ddpfPixelFormat.dwRGBBitCount != 32) {
        surface->Unlock(r);
        return false;
    }
    // With a null r the size comes from the descriptor that Lock filled in.
    out->width = r ? r->right - r->left : int(d.dwWidth);
    out->height = r ? r->bottom - r->top : int(d.dwHeight);
    out->pixels.resize(size_t(out->width) * out->height);
    // Source rows are lPitch bytes apart, which can be more than width * 4. For a rectangle,
    // lpSurface already points at its top-left pixel.
    for (int y = 0; y < out->height; ++y)
        std::memcpy(&out->pixels[size_t(y) * out->width],
                    static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch, size_t(out->width) * 4);
    surface->Unlock(r);
    return true;
}

}  // namespace

bool CaptureSurface(IDirectDrawSurface7* surface, const RECT& r, SurfaceShot* out) {
    // Lock takes a non-const RECT pointer, so it gets a copy.
    RECT copy = r;
    return Read(surface, &copy, out);
}

SurfaceShot CaptureWholeSurface(IDirectDrawSurface7* surface) {
    SurfaceShot shot;
    if (!Read(surface, nullptr, &shot)) shot = SurfaceShot();
    return shot;
}

bool SaveShotBmp(const SurfaceShot& shot, const std::filesystem::path& path) {
    const DWORD rowBytes = DWORD(shot.width) * 4;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    ZeroMemory(&file, sizeof(file));
    ZeroMemory(&info, sizeof(info));
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + rowBytes * shot.height;
    info.biSize = sizeof(info);
    info.biWidth = shot.width;
    // A negative height marks the first stored row as the top one.
    info.biHeight = -shot.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(reinterpret_cast<const char*>(shot.pixels.data()), std::streamsize(rowBytes) * shot.height);
    return bool(out);
}
