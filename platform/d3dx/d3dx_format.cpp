// Pixel-format names and their DirectDraw descriptions.
#include "platform/d3dx/d3dx.h"

namespace {

struct FormatRow {
    D3DX_SURFACEFORMAT format;
    DWORD bits;
    DWORD r, g, b, a;  // a == 0: no alpha channel
};

const FormatRow kFormats[] = {
    {D3DX_SF_R8G8B8, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {D3DX_SF_A8R8G8B8, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
    {D3DX_SF_X8R8G8B8, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {D3DX_SF_R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {D3DX_SF_X1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {D3DX_SF_A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {D3DX_SF_A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {D3DX_SF_X4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0},
    {D3DX_SF_R3G3B2, 8, 0xE0, 0x1C, 0x03, 0},
};

}  // namespace

bool D3DXFormatToPixelFormat(D3DX_SURFACEFORMAT format, DDPIXELFORMAT* out) {
    for (const FormatRow& row : kFormats) {
        if (row.format != format) continue;
        ZeroMemory(out, sizeof(*out));
        out->dwSize = sizeof(DDPIXELFORMAT);
        out->dwFlags = DDPF_RGB | (row.a ? DDPF_ALPHAPIXELS : 0);
        out->dwRGBBitCount = row.bits;
        out->dwRBitMask = row.r;
        out->dwGBitMask = row.g;
        out->dwBBitMask = row.b;
        out->dwRGBAlphaBitMask = row.a;
        return true;
    }
    return false;
}

D3DX_SURFACEFORMAT D3DXPixelFormatToFormat(const DDPIXELFORMAT& pf) {
    if (!(pf.dwFlags & DDPF_RGB)) return D3DX_SF_UNKNOWN;
    if (pf.dwFlags & (DDPF_FOURCC | DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4 | DDPF_LUMINANCE |
                      DDPF_BUMPDUDV))
        return D3DX_SF_UNKNOWN;
    const DWORD alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
    for (const FormatRow& row : kFormats) {
        if (row.bits == pf.dwRGBBitCount && row.r == pf.dwRBitMask && row.g == pf.dwGBitMask &&
            row.b == pf.dwBBitMask && row.a == alpha)
            return row.format;
    }
    return D3DX_SF_UNKNOWN;
}
