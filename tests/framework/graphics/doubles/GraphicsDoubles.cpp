#include "tests/framework/graphics/doubles/GraphicsDoubles.h"

#include <cstring>

#include "framework/graphics/TBegin2dScope.h"
#include "framework/graphics/TMaterial.h"
#include "framework/graphics/TTextureLink.h"

namespace gfxtest {

TRendererLog& RendererLog() {
    static TRendererLog log;
    return log;
}

bool TFakeTextureData::SetPixels(uint32_t w, uint32_t h, const void* p) {
    const uint32_t* words = static_cast<const uint32_t*>(p);
    for (uint32_t y = 0; y < h && y < mSurfaceHeight; ++y)
        for (uint32_t x = 0; x < w && x < mSurfaceWidth; ++x)
            pixels[y * mSurfaceWidth + x] = words[y * w + x];
    return true;
}

bool TFakeTextureData::CreateSurface(uint32_t w, uint32_t h) {
    mWidth = w;
    mHeight = h;
    mSurfaceWidth = w;
    mSurfaceHeight = h;
    pixels.assign(static_cast<size_t>(w) * h, 0);
    return true;
}

void TFakeTextureData::Clear() { std::fill(pixels.begin(), pixels.end(), 0u); }

bool TFakeTextureData::Lock(void** p, int* pitch) {
    if (pixels.empty()) return false;
    *p = pixels.data();
    *pitch = static_cast<int>(mSurfaceWidth);
    return true;
}

namespace {

TTextureData* MakeFakeData() { return new TFakeTextureData(); }

const TTextureLink kFakeLink = {nullptr, nullptr, nullptr, nullptr, &MakeFakeData, nullptr};

}  // namespace

TFakeTextureScope::TFakeTextureScope() : mPrevious(GetTextureLink()) { SetTextureLink(&kFakeLink); }

TFakeTextureScope::~TFakeTextureScope() { SetTextureLink(mPrevious); }

std::shared_ptr<TTexture> MakeFakeTexture(uint32_t w, uint32_t h) {
    std::shared_ptr<TTexture> texture = std::make_shared<TTexture>();
    if (texture->GetData()) texture->GetData()->CreateSurface(w, h);
    return texture;
}

}  // namespace gfxtest

// --- the recording renderer ----------------------------------------------------
// The portable graphics code reaches the renderer only through these
// operations; the double keeps one object and answers from RendererLog().

using gfxtest::RendererLog;

namespace {
TRenderer* gRenderer = nullptr;
}

TRenderer::TRenderer() : mState(nullptr), mPlatform(nullptr) {}
TRenderer::~TRenderer() {}

TRenderer* TRenderer::Instance() {
    if (!gRenderer) gRenderer = new TRenderer();
    return gRenderer;
}

TRenderer* TRenderer::Existing() { return RendererLog().exists ? Instance() : nullptr; }

void TRenderer::AddShutdownHook(TRendererShutdownHook hook) {
    for (TRendererShutdownHook h : RendererLog().shutdownHooks)
        if (h == hook) return;
    RendererLog().shutdownHooks.push_back(hook);
}

void TRenderer::Destroy() {
    for (TRendererShutdownHook hook : RendererLog().shutdownHooks) hook();
    delete gRenderer;
    gRenderer = nullptr;
}

bool TRenderer::Begin2d() {
    RendererLog().calls.push_back("Begin2d");
    RendererLog().in2d = true;
    return true;
}

void TRenderer::End2d() {
    RendererLog().calls.push_back("End2d");
    RendererLog().in2d = false;
}

bool TRenderer::BeginDrawToTexture(std::shared_ptr<TTexture>, int mode) {
    RendererLog().calls.push_back("BeginDrawToTexture " + std::to_string(mode));
    RendererLog().drawing = RendererLog().drawToTextureResult;
    return RendererLog().drawToTextureResult;
}

void TRenderer::EndDrawToTexture() {
    RendererLog().calls.push_back("EndDrawToTexture");
    RendererLog().drawing = false;
}

bool TRenderer::IsIn2d() const { return RendererLog().in2d; }

bool TRenderer::IsDrawing() const { return RendererLog().drawing; }

void TRenderer::FillRect(const TRect& r, const TVec4& colour, std::shared_ptr<TTexture>) {
    RendererLog().fillColours.push_back(colour);
    RendererLog().calls.push_back("FillRect " + std::to_string(r.left) + "," +
                                  std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                                  std::to_string(r.bottom));
}

void TRenderer::SetTexture(std::shared_ptr<TTexture> texture) { RendererLog().texture = texture; }

void TRenderer::SetBlendMode(int mode) {
    RendererLog().blendMode = mode;
    RendererLog().blendModes.push_back(mode);
}

void TRenderer::DrawIndexedVertices(int primitive, const TVertexList& list,
                                    const uint16_t* indices, uint32_t indexCount) {
    gfxtest::TIndexedDraw draw;
    draw.primitive = primitive;
    draw.format = list.GetFormat();
    const TTransformedVertex* v = static_cast<const TTransformedVertex*>(list.GetVertices());
    draw.vertices.assign(v, v + list.GetCount());
    if (indices) draw.indices.assign(indices, indices + indexCount);
    RendererLog().indexedDraws.push_back(std::move(draw));
}

void TRenderer::SetFilterMode(int mode) {
    RendererLog().calls.push_back("SetFilterMode " + std::to_string(mode));
}

void TRenderer::SetMaterial(const _D3DMATERIAL7* material) {
    RendererLog().materials.push_back(reinterpret_cast<const TMaterial*>(material)->diffuse);
}

void TRenderer::DrawVertices(int primitive, const TVertexList& list) {
    RendererLog().vertexDraws.push_back({primitive, list.GetFormat(), list.GetCount()});
    gfxtest::TQuad quad;
    quad.texture = RendererLog().texture;
    quad.blendMode = RendererLog().blendMode;
    if (list.GetCount() == 4 && list.GetFormat() == kVertexLit)
        std::memcpy(quad.v, list.GetVertices(), sizeof quad.v);
    RendererLog().quads.push_back(quad);
}

TBegin2dScope::TBegin2dScope() : mOpen(TRenderer::Instance()->Begin2d()) {}

TBegin2dScope::~TBegin2dScope() {
    if (mOpen) TRenderer::Instance()->End2d();
}
