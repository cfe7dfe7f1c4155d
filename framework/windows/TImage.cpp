#include "framework/windows/TImage.h"

#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

namespace {
// A quarter turn, as the float the picture is turned by.
const float kQuarterTurn = 1.5707964f;

// v + 0.5 truncated toward zero, clamped into int32 (a huge scale gives
// the largest size, not an undefined one).
int32_t HalfUp(float v) { return TruncateToInt32(static_cast<double>(v + 0.5f)); }

}  // namespace

VELM_CLASS_IMPL_AS(TImage, TWindow, "TImage", &TImage::Create)

TWindow* TImage::Create() { return new TImage(true); }

TImage::TImage(bool background) : mScale(1.0f), mAlpha(1.0f), mFlip(0), mRotated(false) {
    if (background) AddInitialFlags(kWindowBackground);
    SetFlags(GetFlags() | kWindowOpaque);
}

TImage::~TImage() {}

void TImage::Init(TWindowStyle* style) {
    const str image = style->GetString("image", str());
    const str mask = style->GetString("mask", str());
    const float scale = static_cast<float>(style->GetNumber("scale", 1.0));
    const bool alpha = style->GetBool("alpha", false);
    const bool mipmap = style->GetBool("mipmap", false);
    if (style->GetBool("hflip", false)) mFlip |= kFlipHorizontal;
    if (style->GetBool("vflip", false)) mFlip |= kFlipVertical;
    if (style->GetBool("rotate", false)) mRotated = true;

    uint32_t flags = 0;
    if (alpha) {
        flags = TTexture::kGetAlpha;
        SetFlags(GetFlags() & ~static_cast<uint32_t>(kWindowOpaque));
    }
    if (mipmap) flags |= TTexture::kGetMipmap;

    std::shared_ptr<TTexture> texture;
    if (!mask.IsEmpty() && !image.IsEmpty()) {
        texture = GetWindowHost()->GetTextureWithMask(image, mask, flags);
    } else if (!image.IsEmpty()) {
        texture = GetWindowHost()->GetTexture(image, flags);
    }
    SetTexture(texture, scale);
    TWindow::Init(style);
}

void TImage::Draw() {
    if (!mTexture) return;
    TWindowHost* host = GetWindowHost();
    const bool opened = host->Begin2d();
    TDrawParams params(TVec2(0, 0), mAlpha, mScale, 0);
    params.flags |= mFlip | TDrawParams::kUseOrigin;
    if (mRotated) {
        params.origin = TVec2(0, static_cast<float>(mTexture->GetHeight()));
        params.transform.Rotate(kQuarterTurn);
    }
    mTexture->Draw(params);
    if (opened) host->End2d();
}

void TImage::SetTexture(std::shared_ptr<TTexture> texture, float scale) {
    mTexture = texture;
    mScale = scale;
    if (mTexture) SizeToTexture();
    MarkFrameDirty();
}

void TImage::SetAlpha(float alpha) {
    mAlpha = alpha;
    const uint32_t flags = GetFlags();
    SetFlags(alpha == 1.0f ? (flags | kWindowOpaque)
                           : (flags & ~static_cast<uint32_t>(kWindowOpaque)));
    MarkFrameDirty();
}

void TImage::SetFlip(uint32_t flip) {
    mFlip = flip;
    MarkFrameDirty();
}

void TImage::SetRotated(bool rotated) {
    if (rotated == mRotated) return;
    mRotated = rotated;
    if (mTexture) SizeToTexture();
    MarkFrameDirty();
}

void TImage::SizeToTexture() {
    const int32_t width = HalfUp(static_cast<float>(mTexture->GetWidth()) * mScale);
    const int32_t height = HalfUp(static_cast<float>(mTexture->GetHeight()) * mScale);
    if (mRotated)
        SetSize(height, width);
    else
        SetSize(width, height);
}
