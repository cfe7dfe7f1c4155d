#include "framework/graphics/BuildQuad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/graphics/TVertexList.h"

namespace {

struct ByteCase {
    float in;
    uint32_t channel;
    uint32_t opacity;
};

// channel: value x 255 truncated, low 8 bits kept (1.5 -> 382 -> 126,
// -0.2 -> -51 -> 205); opacity: the same truncation clamped to 0..255.
const ByteCase kBytes[] = {
    {1.0f, 255, 255}, {0.5f, 127, 127}, {0.0f, 0, 0},       {1.5f, 126, 255},
    {-0.2f, 205, 0},  {2.0f, 254, 255}, {0.999f, 254, 254}, {-1.0f, 1, 0},
};

TEST(BuildQuadTest, ChannelAndOpacityBytes) {
    for (const ByteCase& c : kBytes) {
        EXPECT_EQ(c.channel, QuadChannelByte(c.in)) << c.in;
        EXPECT_EQ(c.opacity, QuadOpacityByte(c.in)) << c.in;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(0u, QuadChannelByte(nan));
    EXPECT_EQ(0u, QuadOpacityByte(nan));
    EXPECT_EQ(0u, QuadChannelByte(inf));
    EXPECT_EQ(255u, QuadOpacityByte(inf));
}

TEST(BuildQuadTest, FillsFourVerticesOfATransformedQuad) {
    TLitVertex v[4];
    std::memset(v, 0xCD, sizeof(v));
    // Scale 2 and translation (10, 20); offset (0.5, -1).
    TMatrix3 t(2, 0, 0, 0, 2, 0, 10, 20, 1);
    TVec2 corners[4] = {TVec2(-1, -2), TVec2(3, -2), TVec2(3, 4), TVec2(-1, 4)};
    const TVec2 uv[2] = {TVec2(0.25f, 0.125f), TVec2(0.75f, 0.5f)};
    BuildQuad(TVec2(0.5f, -1), v, corners, uv, t, 0.5f, TVec4(1.0f, 0.5f, 0.0f, 0.3f));

    const float x[4] = {8.5f, 16.5f, 16.5f, 8.5f};
    const float y[4] = {15, 15, 27, 27};
    const float u[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    const float vv[4] = {0.125f, 0.125f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(x[k], v[k].x) << k;
        EXPECT_EQ(y[k], v[k].y) << k;
        EXPECT_EQ(0.1f, v[k].z) << k;
        float w;
        std::memcpy(&w, &v[k].reserved, sizeof(w));
        EXPECT_EQ(0.5f, w) << k;
        // alpha 0.5 -> 127, r 255, g 127, b 0; colour's own alpha unused.
        EXPECT_EQ(0x7FFF7F00u, v[k].diffuse) << k;
        EXPECT_EQ(0xFF000000u, v[k].specular) << k;
        EXPECT_EQ(u[k], v[k].u) << k;
        EXPECT_EQ(vv[k], v[k].v) << k;
    }
    // The caller's corners now hold the transformed points (without offset).
    EXPECT_EQ(8.0f, corners[0].x);
    EXPECT_EQ(16.0f, corners[0].y);
    EXPECT_EQ(16.0f, corners[2].x);
    EXPECT_EQ(28.0f, corners[2].y);
}

TEST(BuildQuadTest, TransformedLayoutGetsRhwHalf) {
    TTransformedVertex v[4];
    TVec2 corners[4] = {TVec2(0, 0), TVec2(1, 0), TVec2(1, 1), TVec2(0, 1)};
    const TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
    BuildQuad(TVec2(0, 0), v, corners, uv, TMatrix3(), 1.0f, TVec4(0, 0, 1, 1));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(0.5f, v[k].rhw);
        EXPECT_EQ(0xFF0000FFu, v[k].diffuse);
    }
}

}  // namespace
