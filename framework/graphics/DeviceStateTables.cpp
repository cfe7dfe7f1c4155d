#include "framework/graphics/DeviceStateTables.h"

namespace {

// Direct3D 7 values.
const uint32_t kBlendZero = 1;
const uint32_t kBlendOne = 2;
const uint32_t kBlendSrcColor = 3;
const uint32_t kBlendInvSrcColor = 4;
const uint32_t kBlendSrcAlpha = 5;
const uint32_t kBlendInvSrcAlpha = 6;

const uint32_t kArgDiffuse = 0x00;
const uint32_t kArgTexture = 0x02;
const uint32_t kArgTFactor = 0x03;
const uint32_t kArgAlphaReplicate = 0x20;
const uint32_t kOpSelectArg1 = 2;
const uint32_t kOpModulate = 4;

const uint32_t kFvfVertex = 0x112;
const uint32_t kFvfLVertex = 0x1E2;
const uint32_t kFvfTLVertex = 0x1C4;

}  // namespace

TBlendStates GetBlendStates(int32_t mode, bool alphaToColour) {
    TBlendStates s = {false, 0, 0, false, 0};
    switch (mode) {
        case kBlendNormal:
            s = {true, kBlendSrcAlpha, alphaToColour ? kBlendOne : kBlendInvSrcAlpha, true, 1};
            break;
        case kBlendOpaque:
            s = {false, 0, 0, true, 0};
            break;
        case kBlendAdditiveAlpha:
            s = {true, kBlendSrcAlpha, kBlendOne, true, 1};
            break;
        case kBlendSubtractive:
            s = {true, alphaToColour ? kBlendSrcAlpha : kBlendZero,
                 alphaToColour ? kBlendInvSrcAlpha : kBlendInvSrcColor, true, 1};
            break;
        case kBlendMultiply:
            s = {true, kBlendZero, kBlendSrcColor, true, 1};
            break;
        default:
            break;
    }
    return s;
}

TTextureStageStates GetTextureStageStates(int32_t mode, bool alphaToColour, bool hasTexture) {
    if (alphaToColour) {
        // The colour channels receive the drawn alpha; the alpha channel
        // stays opaque.
        return {(hasTexture ? kArgTexture : kArgDiffuse) | kArgAlphaReplicate, kOpSelectArg1,
                kArgTFactor, kOpSelectArg1};
    }
    if (mode == kBlendOpaque) return {kArgTexture, kOpModulate, kArgTFactor, kOpSelectArg1};
    return {kArgTexture, kOpModulate, kArgTexture, kOpModulate};
}

TVertexFormatInfo GetVertexFormatInfo(uint32_t code) {
    switch (code) {
        case 1:
        case 2:
            return {kFvfLVertex, false};
        case 3:
            return {kFvfTLVertex, false};
        default:
            return {kFvfVertex, true};
    }
}

uint32_t MapTextureAddress(int32_t mode) {
    if (mode == 1) return 1;
    if (mode == 2) return 2;
    return 3;
}

uint32_t MapCullMode(int32_t mode) {
    if (mode == 2) return 2;
    if (mode == 3) return 3;
    return 1;
}

uint32_t MapShadeMode(int32_t mode) { return mode == 2 ? 2 : 1; }
