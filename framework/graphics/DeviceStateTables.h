// The fixed tables of the display back-end's device states: blend modes,
// texture stages, vertex formats, texture addressing, culling and shading.
// The numbers are Direct3D 7's (D3DBLEND, D3DTA, D3DTOP, D3DFVF, ...), kept
// here as plain values so the tables are checked without a device.
#ifndef VELM_FRAMEWORK_GRAPHICS_DEVICESTATETABLES_H
#define VELM_FRAMEWORK_GRAPHICS_DEVICESTATETABLES_H

#include <cstdint>

// Blend modes shared by the renderer, textures, sprites and particle scripts.
enum TBlendMode : int32_t {
    kBlendNormal = 0,         // alpha blending
    kBlendOpaque = 1,         // blending off, alpha forced to 1
    kBlendAdditiveAlpha = 2,  // source alpha, one
    kBlendSubtractive = 3,    // zero, inverse source colour
    kBlendMultiply = 4        // zero, source colour
};

// Render-state values of one blend mode.
struct TBlendStates {
    bool setFactors;  // write SRCBLEND then DESTBLEND
    uint32_t srcBlend;
    uint32_t destBlend;
    bool setEnable;  // write ALPHABLENDENABLE
    uint32_t enable;
};

// alphaToColour: a draw into a texture that records alpha in the colour
// channels is open (it changes modes 0 and 3). An unknown mode sets nothing.
TBlendStates GetBlendStates(int32_t mode, bool alphaToColour);

// Stage-0 values written after every blend-mode or texture change (in this
// order, after TEXTUREFACTOR := kTextureFactorWhite).
struct TTextureStageStates {
    uint32_t colorArg1;
    uint32_t colorOp;
    uint32_t alphaArg1;
    uint32_t alphaOp;
};
const uint32_t kTextureFactorWhite = 0xFFFFFFFFu;
TTextureStageStates GetTextureStageStates(int32_t mode, bool alphaToColour, bool hasTexture);

// Device vertex format and lighting of a vertex format code; unknown codes
// are treated as 0.
struct TVertexFormatInfo {
    uint32_t fvf;
    bool lighting;
};
TVertexFormatInfo GetVertexFormatInfo(uint32_t code);

// Texture address mode of a caller's value: 1 wrap, 2 mirror, else clamp.
uint32_t MapTextureAddress(int32_t mode);
// Cull mode of a caller's value: 1 none, 2 clockwise, 3 counter-clockwise,
// anything else none.
uint32_t MapCullMode(int32_t mode);
// Shade mode: 2 Gouraud, anything else flat.
uint32_t MapShadeMode(int32_t mode);

#endif  // VELM_FRAMEWORK_GRAPHICS_DEVICESTATETABLES_H
