#include "framework/graphics/TAnimatedTexture.h"

#include "framework/core/TAssetManager.h"
#include "framework/core/TMatrix3.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTextureData.h"

VELM_CLASS_IMPL(TAnimatedTexture, TTexture)

TAnimatedTexture::TAnimatedTexture() : mFrame(0) {}

TAnimatedTexture::~TAnimatedTexture() {}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(str name, str image, str mask) {
    str key = name + ":" + image + ":" + mask;
    TAssetManager* manager = GetAssetManager();
    if (manager) {
        if (std::shared_ptr<TAnimatedTexture> live = KindCast<TAnimatedTexture>(manager->Find(key)))
            return live;
    }
    std::shared_ptr<TAnimatedTexture> texture = std::make_shared<TAnimatedTexture>();
    if (manager) manager->Register(key, texture);
    if (!texture->Load(name, image, mask)) return std::shared_ptr<TAnimatedTexture>();
    return texture;
}

bool TAnimatedTexture::Load(str name, str image, str mask) {
    mRecord = TAnimationRecord();
    mRecord.fileName = name;
    if (!ReadAnimationFile(name, mRecord)) return false;
    if (!image.IsEmpty()) mRecord.imageName = image;
    if (!mask.IsEmpty()) mRecord.maskName = mask;
    return LoadSheet();
}

bool TAnimatedTexture::LoadSheet() {
    TTextureData* data = GetData();
    if (!data) return false;
    // Sheets always keep their alpha channel, whatever the image holds.
    data->mFlags = static_cast<uint8_t>((data->mFlags | kTextureAlpha) & ~kTextureAlphaFromImage);
    const TAnimationRecord& r = mRecord;
    if (r.maskName.IsEmpty()) {
        return data->Load((r.folder + r.imageName).CStr(), nullptr) ||
               data->Load(r.imageName.CStr(), nullptr);
    }
    return data->Load((r.folder + r.imageName).CStr(), (r.folder + r.maskName).CStr()) ||
           data->Load(r.imageName.CStr(), r.maskName.CStr());
}

const TAnimationFrame* TAnimatedTexture::CurrentFrame() const {
    if (mFrame < 0 || mFrame >= GetFrameCount()) return nullptr;
    return &mRecord.frames[static_cast<size_t>(mFrame)];
}

void TAnimatedTexture::SetFrame(int32_t frame) {
    if (frame >= -1 && frame < GetFrameCount()) mFrame = frame;
}

int32_t TAnimatedTexture::GetWidth() const {
    const TAnimationFrame* f = CurrentFrame();
    return f ? f->w : 0;
}

int32_t TAnimatedTexture::GetHeight() const {
    const TAnimationFrame* f = CurrentFrame();
    return f ? f->h : 0;
}

TPoint TAnimatedTexture::GetFrameRegistration(int32_t n) const {
    if (n < 0 || n >= GetFrameCount()) return TPoint();
    const TAnimationFrame& f = mRecord.frames[static_cast<size_t>(n)];
    return TPoint(f.regX, f.regY);
}

void TAnimatedTexture::GetFrameRect(TRect& out, int32_t n) const {
    if (n < 0 || n >= GetFrameCount()) {
        out = TRect();
        return;
    }
    const TAnimationFrame& f = mRecord.frames[static_cast<size_t>(n)];
    out = TRect(f.x, f.y, f.x + f.w, f.y + f.h);
}

void TAnimatedTexture::Draw(const TDrawParams& p) {
    const TAnimationFrame* f = CurrentFrame();
    if (!f) return;
    TDrawParams q(p);
    if (!(p.flags & TDrawParams::kUseOrigin)) {
        q.flags |= TDrawParams::kUseOrigin;
        q.origin = TVec2(static_cast<float>(f->regX), static_cast<float>(f->regY));
        if (p.flags & TDrawParams::kMirrorHorizontal) q.origin.x = static_cast<float>(f->w - f->regX);
        if (p.flags & TDrawParams::kMirrorVertical) q.origin.y = static_cast<float>(f->h - f->regY);
    }
    if (f->HasTransform()) {
        const float* t = f->transform;
        TMatrix3 frameMatrix(t[0], t[1], 0, t[2], t[3], 0, t[4], t[5], 1);
        q.transform = TMatrix3::Multiply(frameMatrix, q.transform);
    }
    if (f->w == 0) return;
    TRect frameRect(f->x, f->y, f->x + f->w, f->y + f->h);
    if (!(p.flags & TDrawParams::kUseSource)) {
        q.flags |= TDrawParams::kUseSource;
        q.source = frameRect;
    } else {
        TRect moved(p.source.left + f->x, p.source.top + f->y, p.source.right + f->x,
                    p.source.bottom + f->y);
        q.source = TRect::Intersect(moved, frameRect);
    }
    q.alpha *= f->alpha;
    TTexture::Draw(q);
}
