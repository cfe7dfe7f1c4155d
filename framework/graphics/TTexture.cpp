#include "framework/graphics/TTexture.h"

#include <cstdint>
#include <utility>

#include "framework/core/TAssetManager.h"
#include "framework/graphics/BuildQuad.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTextureData.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/TVertexList.h"

VELM_CLASS_IMPL(TTexture, TAsset)

namespace {

// The triangle-fan primitive of the renderer's DrawVertices.
const int kTriangleFan = 6;

str AddressKey(const TTexture* texture) {
    return str::Format("%x:tex:r",
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(texture)));
}

}  // namespace

TTexture::TTexture() : mData(nullptr) {
    const TTextureLink* link = GetTextureLink();
    if (link && link->createTextureData) mData = link->createTextureData();
}

TTexture::~TTexture() {
    if (mData && mData->mFileName.IsEmpty()) {
        if (TAssetManager* manager = GetAssetManager()) manager->Remove(AddressKey(this));
    }
    delete mData;
}

void TTexture::Release() {
    if (mData) mData->ReleaseSurface();
}

void TTexture::Restore() {
    if (mData) mData->Restore();
}

int32_t TTexture::GetWidth() const { return mData ? static_cast<int32_t>(mData->mWidth) : 0; }

int32_t TTexture::GetHeight() const { return mData ? static_cast<int32_t>(mData->mHeight) : 0; }

void TTexture::GetSurfaceSize(int* width, int* height) const {
    int w = 0, h = 0;
    if (mData) {
        w = (static_cast<int>(mData->mWidth) + 2 * mData->mOffsetX + 1) & ~1;
        h = (static_cast<int>(mData->mHeight) + 2 * mData->mOffsetY + 1) & ~1;
    }
    if (width) *width = w;
    if (height) *height = h;
}

bool TTexture::Lock(void** pixels, int* pitchInPixels) {
    return mData && mData->Lock(pixels, pitchInPixels);
}

void TTexture::Unlock() {
    if (mData) mData->Unlock();
}

bool TTexture::IsSimple() const { return mData && (mData->mFlags & kTextureSimple); }

bool TTexture::HasAlpha() const { return mData && (mData->mFlags & kTextureAlpha); }

// --- drawing ------------------------------------------------------------------

void TTexture::Draw(const TDrawParams& p) {
    TRenderer* renderer = TRenderer::Existing();
    if (!mData || !renderer || !renderer->IsIn2d() || IsSimple()) return;
    TRect source = (p.flags & TDrawParams::kUseSource)
                       ? p.source
                       : TRect(0, 0, static_cast<int32_t>(mData->mWidth),
                               static_cast<int32_t>(mData->mHeight));
    float w = static_cast<float>(source.right - source.left);
    float h = static_cast<float>(source.bottom - source.top);
    TVec2 origin = (p.flags & TDrawParams::kUseOrigin) ? TVec2(-p.origin.x, -p.origin.y)
                                                       : TVec2(-w / 2, -h / 2);
    TVec2 corners[4] = {origin, TVec2(origin.x + w, origin.y), TVec2(origin.x + w, origin.y + h),
                        TVec2(origin.x, origin.y + h)};
    if (p.flags & TDrawParams::kMirrorVertical) {
        std::swap(corners[0].y, corners[2].y);
        std::swap(corners[1].y, corners[3].y);
    }
    if (p.flags & TDrawParams::kMirrorHorizontal) {
        std::swap(corners[0].x, corners[1].x);
        std::swap(corners[2].x, corners[3].x);
    }
    float sw = static_cast<float>(mData->mSurfaceWidth ? mData->mSurfaceWidth : 1);
    float sh = static_cast<float>(mData->mSurfaceHeight ? mData->mSurfaceHeight : 1);
    TVec2 uv[2] = {TVec2(source.left / sw, source.top / sh),
                   TVec2(source.right / sw, source.bottom / sh)};
    TLitVertex vertices[4];
    BuildQuad(TVec2(0, 0), vertices, corners, uv, p.transform, p.alpha, p.colour);
    renderer->SetTexture(std::static_pointer_cast<TTexture>(shared_from_this()));
    if (p.blendMode != TDrawParams::kKeepBlendMode) renderer->SetBlendMode(p.blendMode);
    renderer->DrawVertices(kTriangleFan, TVertexList::MakeLit(vertices, 4));
}

void TTexture::DrawAt(float x, float y, float alpha, float scale, float angle, uint32_t flags) {
    TRenderer* renderer = TRenderer::Existing();
    if (!mData || !renderer || !renderer->IsIn2d()) return;
    TDrawParams p(TVec2(x, y), alpha, scale, flags);
    p.transform.Rotate(angle);
    Draw(p);
}

void TTexture::DrawRect(int x, int y, const TRect* source, std::shared_ptr<TTexture> target) {
    TRenderer* renderer = TRenderer::Existing();
    if (!mData || (renderer && renderer->IsDrawing())) return;
    if (!source) {
        mData->Blit(x, y, nullptr, target);
        return;
    }
    TRect r = *source;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > static_cast<int32_t>(mData->mWidth)) r.right = static_cast<int32_t>(mData->mWidth);
    if (r.bottom > static_cast<int32_t>(mData->mHeight))
        r.bottom = static_cast<int32_t>(mData->mHeight);
    mData->Blit(x, y, &r, target);
}
