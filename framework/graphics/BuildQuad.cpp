#include "framework/graphics/BuildQuad.h"

#include <cstdint>
#include <cstring>

#include "framework/graphics/TVertexList.h"

namespace {

// For each corner: which entry of uv gives u, which gives v.
const int kCornerUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

const float kQuadZ = 0.1f;
const float kQuadW = 0.5f;
const uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

uint32_t QuadChannelByte(float component) {
    const float v = component * 255.0f;
    if (!(v == v)) return 0;
    // Out-of-range floats would make the conversion undefined; the low 8 bits
    // of anything this large are 0 anyway.
    if (v >= 9.0e15f || v <= -9.0e15f) return 0;
    const int64_t whole = static_cast<int64_t>(v);
    return static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFu);
}

uint32_t QuadOpacityByte(float alpha) {
    const float v = alpha * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint32_t>(v);
}

void BuildQuad(const TVec2& offset, void* vertices, TVec2 corners[4], const TVec2 uv[2],
               const TMatrix3& transform, float alpha, const TVec4& colour) {
    TTransformedVertex* out = static_cast<TTransformedVertex*>(vertices);
    std::memset(out, 0, 4 * sizeof(TTransformedVertex));
    const uint32_t opacity = QuadOpacityByte(alpha);
    const uint32_t diffuse = opacity << 24 | QuadChannelByte(colour.x) << 16 |
                             QuadChannelByte(colour.y) << 8 | QuadChannelByte(colour.z);
    for (int k = 0; k < 4; ++k) {
        corners[k] = TMatrix3::TransformPoint(corners[k], transform);
        out[k].diffuse = diffuse;
        out[k].specular = kOpaqueBlack;
        out[k].x = corners[k].x + offset.x;
        out[k].y = corners[k].y + offset.y;
        out[k].z = kQuadZ;
        out[k].rhw = kQuadW;
        out[k].u = uv[kCornerUv[k][0]].x;
        out[k].v = uv[kCornerUv[k][1]].y;
    }
}
