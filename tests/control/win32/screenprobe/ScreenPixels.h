// Reads what the screen shows in a rectangle (screen coordinates) through
// the screen's own device context, as rows of 0xRRGGBB, top row first. For
// the screen probe and the page host.
#ifndef VELM_TESTS_CONTROL_SCREENPROBE_SCREENPIXELS_H
#define VELM_TESTS_CONTROL_SCREENPROBE_SCREENPIXELS_H

#include <windows.h>

#include <cstdint>
#include <vector>

namespace screenprobe {

// False when the screen cannot be read.
inline bool ReadScreen(const RECT& area, std::vector<uint32_t>* pixels) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return false;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool read = false;
    if (memory != nullptr && bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        read = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY) != 0;
        GdiFlush();
        const uint32_t* source = static_cast<const uint32_t*>(bits);
        pixels->assign(source, source + size_t(width) * size_t(height));
        for (uint32_t& pixel : *pixels) pixel &= 0xFFFFFF;
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return read;
}

}  // namespace screenprobe

#endif  // VELM_TESTS_CONTROL_SCREENPROBE_SCREENPIXELS_H
