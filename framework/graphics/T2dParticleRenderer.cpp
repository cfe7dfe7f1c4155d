#include "framework/graphics/T2dParticleRenderer.h"
#include "framework/graphics/ParticleNumbers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/core/TPackedColor.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"

namespace {

// Shared by every 2D particle renderer of the process.
int gLiveRenderers = 0;
uint32_t gVertexCapacity = 0;
std::vector<TTransformedVertex> gVertices;
std::vector<uint16_t> gIndices;

// Texture corners in vertex order.
constexpr float kCornerU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};

const float kDefaultBlock[T2dParticleRenderer::kDefaultMemberCount] = {
    0.0f, 0.0f,               // position
    0.0f, -1.0f,              // up vector
    1.0f,                     // scale
    1.0f, 1.0f, 1.0f, 1.0f,   // colour
    0.0f};                    // frame

void FreeSharedArrays() {
    std::vector<TTransformedVertex>().swap(gVertices);
    std::vector<uint16_t>().swap(gIndices);
    gVertexCapacity = 0;
}

}  // namespace

T2dParticleRenderer::T2dParticleRenderer() : mBlendMode(0), mTextureSize(1.0f, 1.0f) {
    std::memcpy(mDefaults, kDefaultBlock, sizeof mDefaults);
    ++gLiveRenderers;
}

T2dParticleRenderer::~T2dParticleRenderer() {
    if (--gLiveRenderers == 0) FreeSharedArrays();
}

void T2dParticleRenderer::SetTexture(std::shared_ptr<TTexture> texture) {
    mTexture = texture;
    if (texture) mTextureSize = TVec2(float(texture->GetWidth()), float(texture->GetHeight()));
}

void T2dParticleRenderer::SetParameter(str name, const float* values) {
    if (name == "blendmode" && values != nullptr) {
        float v = values[0];
        mBlendMode = TruncToInt32Or(v, 0);
    }
}

void T2dParticleRenderer::ReserveQuads(uint32_t n) {
    if (uint64_t(gVertexCapacity) >= 4ull * n) return;
    uint32_t capacity = 8 * n;
    gVertices.assign(capacity, TTransformedVertex());
    for (uint32_t i = 0; i < capacity; ++i) {
        TTransformedVertex& v = gVertices[i];
        v.rhw = 0.5f;
        v.specular = 0xFFFFFFFFu;
        v.u = kCornerU[i % 4];
        v.v = kCornerV[i % 4];
    }
    // Two triangles per quad; vertex numbers wrap with the 16-bit indices,
    // which is why one draw takes at most kMaxQuadsPerDraw quads.
    gIndices.assign(size_t(12) * n, 0);
    for (uint32_t k = 0; k < 2 * n; ++k) {
        uint16_t b = uint16_t(4 * k);
        uint16_t* q = &gIndices[size_t(6) * k];
        q[0] = b;
        q[1] = uint16_t(b + 1);
        q[2] = uint16_t(b + 2);
        q[3] = uint16_t(b + 1);
        q[4] = uint16_t(b + 3);
        q[5] = uint16_t(b + 2);
    }
    gVertexCapacity = capacity;
}

uint32_t T2dParticleRenderer::SharedVertexCapacity() { return gVertexCapacity; }
TTransformedVertex* T2dParticleRenderer::SharedVertices() { return gVertices.data(); }
const uint16_t* T2dParticleRenderer::SharedIndices() { return gIndices.data(); }
int T2dParticleRenderer::LiveRendererCount() { return gLiveRenderers; }

void T2dParticleRenderer::BuildQuad(const float* p, const TVec3& o, float alpha, float uL,
                                    float vT, float uR, float vB,
                                    TTransformedVertex* vertices) const {
    float sx = mTextureSize.x * p[4];
    float sy = mTextureSize.y * p[4];
    TPackedColor colour(TVec4(p[5], p[6], p[7], p[8]));
    float a = float(colour.GetA()) * alpha;
    colour.SetA((a > 0.0f) ? (a < 255.0f ? uint8_t(a) : uint8_t(255)) : uint8_t(0));
    for (int c = 0; c < 4; ++c) {
        float cx = kCornerU[c];
        float cy = kCornerV[c];
        TTransformedVertex& v = vertices[c];
        v.x = p[0] - sx * p[3] * (cx - 0.5f) - sy * p[2] * (cy - 0.5f) - 0.5f + o.x;
        v.y = p[1] - sy * p[3] * (cy - 0.5f) + sx * p[2] * (cx - 0.5f) - 0.5f + o.y;
        v.z = o.z;
        v.diffuse = colour.GetARGB();
        v.u = cx == 1.0f ? uR : uL;
        v.v = cy == 1.0f ? vB : vT;
    }
}

void T2dParticleRenderer::Draw(const TVec3& origin, float alpha, const std::list<float*>& live,
                               int capacity) {
    if (capacity <= 0) return;
    ReserveQuads(uint32_t(capacity));
    TRenderer* renderer = TRenderer::Instance();
    renderer->SetTexture(mTexture);
    renderer->SetBlendMode(mBlendMode);
    // At most capacity particles fit the arrays (the live list never holds
    // more).
    uint32_t quads = 0;
    TTransformedVertex* out = gVertices.data();
    auto flush = [&](uint32_t first, uint32_t count) {
        if (count == 0) return;
        TVertexList list = TVertexList::MakeLit(out + size_t(4) * first, 4 * count);
        renderer->DrawIndexedVertices(4, list, gIndices.data(), 6 * count);
    };
    uint32_t drawnUpTo = 0;
    // An animation draws each particle's frame: its rectangle in the sheet.
    TAnimatedTexture* animation = KindCast<TAnimatedTexture>(mTexture.get());
    float sheetW = 1.0f, sheetH = 1.0f;
    if (animation) {
        int w = 0, h = 0;
        animation->GetSurfaceSize(&w, &h);
        sheetW = w > 0 ? float(w) : 1.0f;
        sheetH = h > 0 ? float(h) : 1.0f;
    }
    for (const float* p : live) {
        if (quads >= 2u * uint32_t(capacity)) break;
        float uL = 0.0f, vT = 0.0f, uR = 1.0f, vB = 1.0f;
        if (animation) {
            float f = p[9];
            int32_t frame = TruncToInt32Or(f, -1);
            TRect r;
            animation->GetFrameRect(r, frame);
            uL = float(r.left) / sheetW;
            vT = float(r.top) / sheetH;
            uR = float(r.right) / sheetW;
            vB = float(r.bottom) / sheetH;
        }
        BuildQuad(p, origin, alpha, uL, vT, uR, vB, out + size_t(4) * quads);
        ++quads;
        if (quads - drawnUpTo == kMaxQuadsPerDraw) {
            flush(drawnUpTo, kMaxQuadsPerDraw);
            drawnUpTo = quads;
        }
    }
    flush(drawnUpTo, quads - drawnUpTo);
    renderer->SetBlendMode(0);
}
