// The DirectX 7 utility functions the display and texture code use, written
// here because neither MinGW-w64 nor Wine ships them: library start and stop,
// texture creation in a requested pixel format with mip levels, loading 32-bit
// pixels into a texture, and the left-handed orthographic projection.
//
// What callers may rely on:
//  - D3DXCreateTexture answers with exactly the format asked for whenever the
//    device lists it among its texture formats; only when it does not is the
//    nearest listed format chosen (and written back through `format`).
//  - Sizes are rounded the way the device's caps demand (powers of two,
//    square, minimum and maximum size); the final size is written back.
//  - DirectDraw errors (out of video memory among them) are passed through
//    unchanged so the caller can react to them.
#ifndef VELM_PLATFORM_D3DX_H
#define VELM_PLATFORM_D3DX_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

// "Choose for me" value for sizes, pitches, mip counts and mip levels.
#define D3DX_DEFAULT 0xFFFFFFFFu

// Creation flag: make a single level, no mip chain.
#define D3DX_TEXTURE_NOMIPMAP 0x00000100u

// Errors of our own (facility ITF, codes in a range DirectDraw does not use).
#define D3DXERR_NOTINITIALIZED MAKE_HRESULT(1, FACILITY_ITF, 0x0D10)
#define D3DXERR_BADFORMAT MAKE_HRESULT(1, FACILITY_ITF, 0x0D11)
#define D3DXERR_NOMATCHINGFORMAT MAKE_HRESULT(1, FACILITY_ITF, 0x0D12)

// Pixel formats by name; the numbering is this library's own.
enum D3DX_SURFACEFORMAT {
    D3DX_SF_UNKNOWN = 0,
    D3DX_SF_R8G8B8,
    D3DX_SF_A8R8G8B8,
    D3DX_SF_X8R8G8B8,
    D3DX_SF_R5G6B5,
    D3DX_SF_X1R5G5B5,
    D3DX_SF_A1R5G5B5,
    D3DX_SF_A4R4G4B4,
    D3DX_SF_X4R4G4B4,
    D3DX_SF_R3G3B2,
    D3DX_SF_COUNT
};

enum D3DX_FILTERTYPE { D3DX_FT_POINT = 1, D3DX_FT_LINEAR = 2, D3DX_FT_DEFAULT = -1 };

// A 4 x 4 float matrix usable wherever Direct3D wants a D3DMATRIX.
struct D3DXMATRIX : public D3DMATRIX {
    float& operator()(int row, int col) { return (&_11)[row * 4 + col]; }
    float operator()(int row, int col) const { return (&_11)[row * 4 + col]; }
};

// Start and stop of the library; calls nest (a count is kept).
HRESULT D3DXInitialize();
HRESULT D3DXUninitialize();

// Creates a texture surface for `device`.
//  flags      in: D3DX_TEXTURE_NOMIPMAP or 0; may be null (0).
//  width/height in/out: wanted size (0 or D3DX_DEFAULT: 256); the size made.
//  format     in/out: wanted format (D3DX_SF_UNKNOWN: the first listed
//             32-bit format with alpha); the format made.
//  palette    must be null (palette textures are not made).
//  texture    out: the new surface (top level of the chain), one reference.
//  numMipMaps in/out, may be null: wanted levels (0 or D3DX_DEFAULT: the
//             whole chain); the levels made.
HRESULT D3DXCreateTexture(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                          D3DX_SURFACEFORMAT* format, LPPALETTEENTRY palette,
                          IDirectDrawSurface7** texture, DWORD* numMipMaps);

// Copies 32-bit pixels (A8R8G8B8 or X8R8G8B8, rows of `srcPitch` bytes, or
// 4 x width with D3DX_DEFAULT) into `texture`.
//  mipLevel   the level to fill, or D3DX_DEFAULT: level 0 and every lower
//             level made from it by halving with `filter`.
//  destRect   the area of level 0 (or of `mipLevel`) the pixels go to, the
//             source having the same size; null: the whole level.
HRESULT D3DXLoadTextureFromMemory(IDirect3DDevice7* device, IDirectDrawSurface7* texture,
                                  DWORD mipLevel, const void* srcMemory, LPPALETTEENTRY srcPalette,
                                  D3DX_SURFACEFORMAT srcFormat, DWORD srcPitch,
                                  const RECT* destRect, D3DX_FILTERTYPE filter);

// Left-handed orthographic projection of the box l..r, b..t, zn..zf onto
// -1..1, -1..1, 0..1 (row vectors). Returns `out`.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf);

// The DirectDraw pixel format that stands for `format`; false for
// D3DX_SF_UNKNOWN.
bool D3DXFormatToPixelFormat(D3DX_SURFACEFORMAT format, DDPIXELFORMAT* out);

// The format name of a DirectDraw pixel format; D3DX_SF_UNKNOWN when it has
// none here.
D3DX_SURFACEFORMAT D3DXPixelFormatToFormat(const DDPIXELFORMAT& pf);

#endif
