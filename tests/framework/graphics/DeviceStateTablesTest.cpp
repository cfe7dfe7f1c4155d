#include "framework/graphics/DeviceStateTables.h"

#include <gtest/gtest.h>

namespace {

struct BlendCase {
    int32_t mode;
    bool alphaToColour;
    TBlendStates expected;
};

// D3DBLEND: 1 zero, 2 one, 3 source colour, 4 inverse source colour,
// 5 source alpha, 6 inverse source alpha.
const BlendCase kBlends[] = {
    {0, false, {true, 5, 6, true, 1}},   {0, true, {true, 5, 2, true, 1}},
    {1, false, {false, 0, 0, true, 0}},  {1, true, {false, 0, 0, true, 0}},
    {2, false, {true, 5, 2, true, 1}},   {2, true, {true, 5, 2, true, 1}},
    {3, false, {true, 1, 4, true, 1}},   {3, true, {true, 5, 6, true, 1}},
    {4, false, {true, 1, 3, true, 1}},   {4, true, {true, 1, 3, true, 1}},
    {7, false, {false, 0, 0, false, 0}}, {-1, false, {false, 0, 0, false, 0}},
};

TEST(DeviceStateTablesTest, BlendModes) {
    for (const BlendCase& c : kBlends) {
        const TBlendStates s = GetBlendStates(c.mode, c.alphaToColour);
        EXPECT_EQ(c.expected.setFactors, s.setFactors) << c.mode << c.alphaToColour;
        if (s.setFactors) {
            EXPECT_EQ(c.expected.srcBlend, s.srcBlend) << c.mode << c.alphaToColour;
            EXPECT_EQ(c.expected.destBlend, s.destBlend) << c.mode << c.alphaToColour;
        }
        EXPECT_EQ(c.expected.setEnable, s.setEnable) << c.mode << c.alphaToColour;
        if (s.setEnable) {
            EXPECT_EQ(c.expected.enable, s.enable) << c.mode << c.alphaToColour;
        }
    }
}

struct StageCase {
    int32_t mode;
    bool alphaToColour, hasTexture;
    TTextureStageStates expected;
};

// D3DTA: 0 diffuse, 2 texture, 3 texture factor, 0x20 alpha replicate;
// D3DTOP: 2 select argument 1, 4 modulate.
const StageCase kStages[] = {
    {0, false, true, {2, 4, 2, 4}},   {1, false, true, {2, 4, 3, 2}},
    {2, false, false, {2, 4, 2, 4}},  {7, false, true, {2, 4, 2, 4}},
    {0, true, true, {0x22, 2, 3, 2}}, {1, true, false, {0x20, 2, 3, 2}},
};

TEST(DeviceStateTablesTest, TextureStages) {
    for (const StageCase& c : kStages) {
        const TTextureStageStates s = GetTextureStageStates(c.mode, c.alphaToColour, c.hasTexture);
        EXPECT_EQ(c.expected.colorArg1, s.colorArg1) << c.mode;
        EXPECT_EQ(c.expected.colorOp, s.colorOp) << c.mode;
        EXPECT_EQ(c.expected.alphaArg1, s.alphaArg1) << c.mode;
        EXPECT_EQ(c.expected.alphaOp, s.alphaOp) << c.mode;
    }
}

TEST(DeviceStateTablesTest, VertexFormats) {
    const struct {
        uint32_t code, fvf;
        bool lighting;
    } cases[] = {{0, 0x112, true},  {1, 0x1E2, false}, {2, 0x1E2, false},
                 {3, 0x1C4, false}, {4, 0x112, true},  {99, 0x112, true}};
    for (const auto& c : cases) {
        const TVertexFormatInfo info = GetVertexFormatInfo(c.code);
        EXPECT_EQ(c.fvf, info.fvf) << c.code;
        EXPECT_EQ(c.lighting, info.lighting) << c.code;
    }
}

TEST(DeviceStateTablesTest, AddressCullAndShadeMaps) {
    const int32_t in[] = {-1, 0, 1, 2, 3, 4};
    const uint32_t address[] = {3, 3, 1, 2, 3, 3};
    const uint32_t cull[] = {1, 1, 1, 2, 3, 1};
    const uint32_t shade[] = {1, 1, 1, 2, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(address[i], MapTextureAddress(in[i])) << in[i];
        EXPECT_EQ(cull[i], MapCullMode(in[i])) << in[i];
        EXPECT_EQ(shade[i], MapShadeMode(in[i])) << in[i];
    }
}

}  // namespace
