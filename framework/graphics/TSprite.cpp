/*
 * Keeps a tree of sprites, draws it in layer order and tells its bounds and whether a point hits
 * it. Parents hold their children by shared pointer, while a child points back with a raw mParent
 * that has to be cleared when the two part. Drawing parameters are combined on the way down the
 * tree; changes travel up, through NotifyChanged, to the watchers of the sprite and its ancestors.
 * Hit tests share one small render texture, released with the last sprite or by the renderer's
 * shutdown hook.
 */
#include "framework/graphics/TSprite.h"

#include <cmath>

#include "framework/core/TMatrix3.h"
#include "framework/graphics/TBegin2dScope.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"

VELM_ROOT_CLASS_IMPL(TSprite)

namespace {

// Side of the shared hit-test render texture, and the pixel of it that the
// tested point is drawn onto (one pixel in from the corner, so filtering at
// the texture's edge cannot reach it).
const int kHitTextureSide = 4;
const int kHitPixel = 1;
// The draw-into-texture mode that writes only the alpha channel.
const int kDrawAlphaOnly = 4;

int32_t gLiveCount = 0;
std::shared_ptr<TTexture> gHitTexture;

// Truncation toward zero, kept inside the int32 range (NaN gives 0).
int32_t TruncateToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

}  // namespace

TSpriteWatcher::~TSpriteWatcher() {}

TSprite::TSprite(int32_t layer)
    : mParent(nullptr), mWatcher(nullptr), mVisible(true), mLayer(layer), mParams(TVec2(0, 0), 1.0f, 1.0f, 0) {
    ++gLiveCount;
}

TSprite::~TSprite() {
    // Children held elsewhere can outlive this sprite, so their mParent is cleared here, without
    // notifying watchers.
    DetachChildren();
    if (--gLiveCount == 0) gHitTexture.reset();
}

std::shared_ptr<TSprite> TSprite::Create(int32_t layer, std::shared_ptr<TTexture> image) {
    std::shared_ptr<TSprite> sprite = std::make_shared<TSprite>(layer);
    if (image) sprite->SetImage(image);
    return sprite;
}

int32_t TSprite::GetLiveCount() { return gLiveCount; }

bool TSprite::HasHitTestTexture() { return gHitTexture != nullptr; }

// Runs as the renderer's shutdown hook too, while the device still exists; a later hit test
// creates the texture again.
void TSprite::ReleaseHitTestTexture() { gHitTexture.reset(); }

void TSprite::SetImage(std::shared_ptr<TTexture> image) {
    if (image == mImage) return;
    mImage = image;
    NotifyChanged();
}

void TSprite::SetVisible(bool visible) {
    if (visible == mVisible) return;
    mVisible = visible;
    NotifyChanged();
}

void TSprite::NotifyChanged() {
    // mParent is read after the callback, so a watcher must not destroy the sprite it is called
    // for.
    for (TSprite* s = this; s; s = s->mParent) {
        if (s->mWatcher) s->mWatcher->OnSpriteChanged();
    }
}

bool TSprite::LayerLess(const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b) {
    return a->mLayer < b->mLayer;
}

// The list sort is stable, so children of equal layer keep their order. Draw relies on the
// negative layers coming first.
void TSprite::SortChildren() { mChildren.sort(&TSprite::LayerLess); }

void TSprite::SetLayer(int32_t layer) {
    if (layer == mLayer) return;
    mLayer = layer;
    // With A in layer 0 and B in layer 1, moving A to layer 1 keeps A before B, so B is still
    // drawn later.
    if (mParent) mParent->SortChildren();
    NotifyChanged();
}

bool TSprite::AddChild(std::shared_ptr<TSprite> child) {
    if (!child) return false;
    // Refuses the sprite itself and its ancestors: a cycle would make NotifyChanged loop without
    // end.
    for (const TSprite* s = this; s; s = s->mParent)
        if (s == child.get()) return false;
    // Leaving the old parent notifies that tree as well. Adding a child again to the same parent
    // makes it the last of its layer.
    if (child->mParent) child->mParent->RemoveChild(child);
    child->mParent = this;
    mChildren.push_back(child);
    SortChildren();
    NotifyChanged();
    return true;
}

// child is taken by value, so it survives the erase even if the list held the last other
// reference.
bool TSprite::RemoveChild(std::shared_ptr<TSprite> child) {
    for (TChildList::iterator it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (*it == child) {
            child->mParent = nullptr;
            mChildren.erase(it);
            NotifyChanged();
            return true;
        }
    }
    return false;
}

void TSprite::RemoveAllChildren() {
    if (mChildren.empty()) return;
    DetachChildren();
    NotifyChanged();
}

void TSprite::DetachChildren() {
    for (const std::shared_ptr<TSprite>& child : mChildren) child->mParent = nullptr;
    mChildren.clear();
}

// An invisible sprite hides its whole subtree. A depth of 0 draws only the sprite's own image, 1
// adds its direct children, and a negative depth sets no limit because counting down never meets
// 0.
void TSprite::Draw(const TDrawParams& parent, int32_t depth) {
    if (!mVisible) return;
    TDrawParams q = mParams.Combine(parent);
    TChildList::iterator it = mChildren.begin();
    if (depth != 0) {
        // Children below layer 0 go behind the image; the iterator then stands at the first of the
        // others, where the second loop goes on.
        for (; it != mChildren.end() && (*it)->mLayer < 0; ++it) (*it)->Draw(q, depth - 1);
    }
    if (mImage) mImage->Draw(q);
    if (depth != 0) {
        for (; it != mChildren.end(); ++it) (*it)->Draw(q, depth - 1);
    }
}

// Visibility is not looked at, so hidden sprites count towards the bounds too.
TRect& TSprite::GetBounds(TRect& out, const TDrawParams& parent, int32_t depth) {
    TDrawParams q = mParams.Combine(parent);
    if (!mImage) {
        out = TRect(kNoBounds, kNoBounds, -kNoBounds, -kNoBounds);
    } else {
        float w, h;
        if (q.flags & TDrawParams::kUseSource) {
            w = static_cast<float>(q.source.right - q.source.left);
            h = static_cast<float>(q.source.bottom - q.source.top);
        } else {
            w = static_cast<float>(mImage->GetWidth());
            h = static_cast<float>(mImage->GetHeight());
        }
        // Without an explicit origin the image is centred: 64 x 32 spans (-32, -16) to (32, 16)
        // before the transform.
        TVec2 o = (q.flags & TDrawParams::kUseOrigin) ? TVec2(-q.origin.x, -q.origin.y)
                                                      : TVec2(-w * 0.5f, -h * 0.5f);
        const TVec2 corners[4] = {o, TVec2(o.x + w, o.y), TVec2(o.x, o.y + h),
                                  TVec2(o.x + w, o.y + h)};
        TVec2 lo(0, 0), hi(0, 0);
        for (int i = 0; i < 4; ++i) {
            // All four corners are tried because a rotation can make any of them the outermost.
            TVec2 p = TMatrix3::TransformPoint(corners[i], q.transform);
            if (i == 0 || p.x < lo.x) lo.x = p.x;
            if (i == 0 || p.y < lo.y) lo.y = p.y;
            if (i == 0 || p.x > hi.x) hi.x = p.x;
            if (i == 0 || p.y > hi.y) hi.y = p.y;
        }
        out = TRect(TruncateToInt(lo.x), TruncateToInt(lo.y), TruncateToInt(hi.x),
                    TruncateToInt(hi.y));
    }
    if (depth != 0) {
        for (const std::shared_ptr<TSprite>& child : mChildren) {
            TRect childBounds;
            out = TRect::Union(out, child->GetBounds(childBounds, q, depth - 1));
        }
    }
    return out;
}

// Draws the subtree so that the point lands on one known pixel, then reads that pixel's alpha. The
// sprite needs an image of its own, even when a child covers the point. The bounds go first to
// spare the drawing, and a negative threshold accepts them alone. A failed texture step counts as
// a miss.
bool TSprite::HitTestPixel(const TPoint& point, const TDrawParams& parent, int32_t alphaThreshold,
                           int32_t depth) {
    if (!mImage || !mVisible) return false;
    TRect bounds;
    if (!GetBounds(bounds, parent, depth).Contains(point)) return false;
    if (alphaThreshold < 0) return true;

    TRenderer* renderer = TRenderer::Existing();
    if (!renderer) return false;
    if (!gHitTexture) {
        gHitTexture = TTexture::Create(kHitTextureSide, kHitTextureSide, true);
        if (!gHitTexture) return false;
        TRenderer::AddShutdownHook(&TSprite::ReleaseHitTestTexture);
    }
    // Held here as well: drawing may end the last other reference.
    std::shared_ptr<TTexture> target = gHitTexture;
    if (!renderer->BeginDrawToTexture(target, kDrawAlphaOnly)) return false;
    // The texture is reused, so the pixel's alpha from the previous test has to be cleared; the
    // other pixels are not read.
    renderer->FillRect(TRect(kHitPixel, kHitPixel, kHitPixel + 1, kHitPixel + 1), TVec4(0, 0, 0, 0),
                       std::shared_ptr<TTexture>());
    {
        TBegin2dScope scope;
        TDrawParams moved(parent);
        // For point (100, 50) everything moves by (-99, -49), which puts the point on pixel (1,
        // 1).
        moved.transform.m[2][0] -= static_cast<float>(point.x - kHitPixel);
        moved.transform.m[2][1] -= static_cast<float>(point.y - kHitPixel);
        Draw(moved, depth);
    }
    renderer->EndDrawToTexture();

    void* pixels = nullptr;
    int pitch = 0;
    if (!target->Lock(&pixels, &pitch)) return false;
    const uint32_t pixel = static_cast<const uint32_t*>(pixels)[kHitPixel * pitch + kHitPixel];
    target->Unlock();
    // Alpha is the top byte, 0 to 255, so a threshold of 0 accepts whatever was drawn and one
    // above 255 accepts nothing.
    return static_cast<int32_t>(pixel >> 24) >= alphaThreshold;
}
