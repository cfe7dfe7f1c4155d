// Drawing into textures, the render-target switch and the start-up
// calibration of the 2D pixel offset (TPlatform and TPlatformData).
//
// A draw into a texture never makes the texture a Direct3D render target: it
// draws into the top-left corner of the back buffer with the viewport set to
// the texture's size, and copies the area into the texture when it ends.
#include <windows.h>

#include <cstdint>

#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureData.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "platform/d3dx/ChannelMasks.h"

namespace {

using channelmask::PixelBytes;
using channelmask::UnpackChannel;

// Draw-to-texture modes.
const int kModeKeepOpaque = 0;   // area as it is; colour copied, alpha made opaque
const int kModeKeepAlpha = 1;    // area as it is; colour copied, alpha as the copy leaves it
const int kModePicture = 2;      // the texture's picture first (3 alike)
const int kModePictureToo = 3;
const int kModeAlphaOnly = 4;    // cleared area; only alpha written, from blue
const HRESULT kErrCurrentlyNotAvailable = static_cast<HRESULT>(0x88760028);
// The previous page flip is waited for at most this long, in application
// time and in tries (one 1 ms sleep each), as the present step does.
const uint32_t kFlipWaitLimit = 3000;
const int kFlipRetryLimit = 3000;
// Calibration: candidate offsets -0.5, -0.4, ... 0.4.
const int kOffsetCandidates = 10;
const float kDefaultPixelOffset = -0.5f;

void Report(TPlatformData* d, HRESULT result) {
    if (result == DDERR_OUTOFVIDEOMEMORY) d->mHost->ReportOutOfVideoMemory();
}

IDirectDrawSurface7* SurfaceOf(const std::shared_ptr<TTexture>& texture) {
    return static_cast<IDirectDrawSurface7*>(TextureSurface(texture));
}

// One pixel of a locked surface row.
uint32_t ReadPixel(const uint8_t* row, int x, int bytes) {
    const uint8_t* p = row + x * bytes;
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
    return v;
}

int Min(int a, int b) { return a < b ? a : b; }

// The render target and a texture locked together for a pixel copy between
// them; Lock answers false (nothing left locked) when either refuses.
struct TTargetTexturePair {
    DDSURFACEDESC2 desc;
    void* pixels = nullptr;
    int pitch = 0;   // in pixels
    int bytes = 0;   // bytes per target pixel, 0 for depths that are not copied
    int rows = 0;    // rows and columns both surfaces hold
    int cols = 0;

    bool Lock(TPlatformData* d, IDirectDrawSurface7* target, TTexture* texture) {
        ZeroMemory(&desc, sizeof(desc));
        desc.dwSize = sizeof(desc);
        const HRESULT hr = target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        Report(d, hr);
        if (FAILED(hr)) return false;
        if (!texture->Lock(&pixels, &pitch)) {
            target->Unlock(nullptr);
            return false;
        }
        bytes = PixelBytes(desc.ddpfPixelFormat.dwRGBBitCount);
        const TTextureData* data = texture->GetData();
        rows = Min(static_cast<int>(desc.dwHeight), static_cast<int>(data->mSurfaceHeight));
        cols = Min(static_cast<int>(desc.dwWidth), static_cast<int>(data->mSurfaceWidth));
        return true;
    }
    void Unlock(TPlatformData* d, IDirectDrawSurface7* target, TTexture* texture) {
        texture->Unlock();
        Report(d, target->Unlock(nullptr));
    }
    const uint8_t* TargetRow(int y) const {
        return static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    }
    uint32_t* TextureRow(int y) const {
        return static_cast<uint32_t*>(pixels) + static_cast<size_t>(y) * pitch;
    }
};

}  // namespace

bool TPlatformData::SwitchRenderTarget(IDirectDrawSurface7* from, IDirectDrawSurface7* to) {
    if (from == to || !mDevice || !to) return true;
    mDevice->SetRenderTarget(to, 0);
    // Device state is not vouched for across a change of render target.
    mStateCache.Invalidate();
    const TRect old = mDisplayRect;
    DDSURFACEDESC2 desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    to->GetSurfaceDesc(&desc);
    const float s = mHost->GetWindowScale();
    const float scale = s != 0.0f ? s : 1.0f;
    mDisplayRect = TRect(0, 0, static_cast<int32_t>(desc.dwWidth / scale + 0.5f),
                         static_cast<int32_t>(desc.dwHeight / scale + 0.5f));
    mViewport = mDisplayRect;
    HRESULT hr = SetDeviceViewport(this, mViewport);
    if (SUCCEEDED(hr)) return true;
    mDisplayRect = old;
    Report(this, hr);
    mHost->Trace("Bad viewport in switching render target!");
    mViewport = mDisplayRect;
    hr = SetDeviceViewport(this, mViewport);
    if (SUCCEEDED(hr)) return true;
    mDisplayRect = old;
    Report(this, hr);
    if (hr == kErrCurrentlyNotAvailable && desc.ddpfPixelFormat.dwRGBBitCount == 16) {
        mHost->Trace("Failed to SetRenderTarget with bit depth 16");
        mContext->SetRenderTargets32(true);
        if (mOwner) mOwner->MarkNeedsRestore();
    } else {
        static bool traced = false;
        if (!traced) {
            traced = true;
            DisplayTrace(mHost, "Failed to SetRenderTarget with alpha bit depth %d",
                         static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount));
        }
    }
    return true;
}

TTextureData* TPlatform::GetTextureData(std::shared_ptr<TTexture> texture) {
    return texture ? texture->GetData() : nullptr;
}

bool TPlatform::BeginDrawToTexture(std::shared_ptr<TTexture> texture, int mode) {
    TPlatformData* d = mData;
    if (!d->mDevice || d->mNeedsRestore || !texture) return false;
    d->mTextureDrawMode = mode;
    d->mTextureTarget = texture;
    if (IDirectDrawSurface7* front = d->mContext->GetPrimary()) {
        const uint32_t start = d->mHost->GetTime();
        for (int tries = 0; front->GetFlipStatus(DDGFS_ISFLIPDONE) == DDERR_WASSTILLDRAWING;
             ++tries) {
            // A flip that never finishes refuses the draw instead of hanging.
            if (tries >= kFlipRetryLimit || d->mHost->GetTime() - start >= kFlipWaitLimit) {
                d->mTextureTarget.reset();
                return false;
            }
            d->mHost->Sleep(1);
        }
    }
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    PushViewport(0, 0, width, height);
    d->mTargetRect = d->mViewport;
    d->mHost->SetDirty();
    if (mode == kModePicture || mode == kModePictureToo) {
        IDirectDrawSurface7* picture = SurfaceOf(texture);
        RECT r = {0, 0, Min(d->mTargetRect.right, d->mDisplayRect.right - d->mDisplayRect.left),
                  Min(d->mTargetRect.bottom, d->mDisplayRect.bottom - d->mDisplayRect.top)};
        if (picture && d->mRenderTarget)
            Report(d, d->mRenderTarget->Blt(&r, picture, &r, DDBLT_WAIT, nullptr));
    } else if (mode == kModeAlphaOnly) {
        const TVec4 clear(0, 0, 0, 0);
        FillRect(TRect(0, 0, width, height), &clear, std::shared_ptr<TTexture>());
    }
    if (!BeginDraw(false)) {
        d->mTextureTarget.reset();
        PopViewport();
        return false;
    }
    return true;
}

void TPlatform::EndDrawToTexture() {
    TPlatformData* d = mData;
    if (!d->mTextureTarget) return;
    std::shared_ptr<TTexture> texture = d->mTextureTarget;
    EndDraw(false);
    PopViewport();
    const TRect r(0, 0, Min(d->mTargetRect.right, d->mDisplayRect.right),
                  Min(d->mTargetRect.bottom, d->mDisplayRect.bottom));
    d->mTargetRect = d->mDisplayRect;
    const int mode = d->mTextureDrawMode;
    if (mode >= kModeKeepOpaque && mode <= kModePictureToo) {
        bool copied = false;
        IDirectDrawSurface7* surface = SurfaceOf(texture);
        if (d->mContext->GetDisplayModeDesc()->ddpfPixelFormat.dwRGBBitCount == 32 && surface &&
            d->mRenderTarget && !r.IsEmpty()) {
            RECT area = {r.left, r.top, r.right, r.bottom};
            const HRESULT hr = surface->Blt(&area, d->mRenderTarget, &area, DDBLT_WAIT, nullptr);
            Report(d, hr);
            copied = SUCCEEDED(hr);
        }
        if (!copied) CopyTargetToTexture(texture, r);
        if (mode != kModeKeepAlpha) MakeTextureOpaque(texture);
    } else if (mode == kModeAlphaOnly) {
        CopyTargetAlphaToTexture(texture);
    }
    d->mTextureTarget.reset();
}

void TPlatform::CopyTargetToTexture(std::shared_ptr<TTexture> texture, const TRect& r) {
    TPlatformData* d = mData;
    IDirectDrawSurface7* target = d->mRenderTarget;
    IDirectDrawSurface7* surface = SurfaceOf(texture);
    if (!target || !surface || r.IsEmpty()) return;
    HDC targetDc = nullptr, textureDc = nullptr;
    const bool haveTarget = SUCCEEDED(target->GetDC(&targetDc)) && targetDc;
    const bool haveTexture = haveTarget && SUCCEEDED(surface->GetDC(&textureDc)) && textureDc;
    if (haveTarget && haveTexture) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        StretchBlt(textureDc, r.left, r.top, w, h, targetDc, r.left, r.top, w, h, SRCCOPY);
        surface->ReleaseDC(textureDc);
        target->ReleaseDC(targetDc);
        return;
    }
    if (haveTarget) target->ReleaseDC(targetDc);

    TTargetTexturePair p;
    if (!p.Lock(d, target, texture.get())) return;
    const DDPIXELFORMAT& pf = p.desc.ddpfPixelFormat;
    const int rows = Min(r.bottom - r.top, p.rows);
    const int cols = Min(r.right - r.left, p.cols);
    for (int y = 0; p.bytes && y < rows; ++y) {
        const uint8_t* in = p.TargetRow(y);
        uint32_t* out = p.TextureRow(y);
        for (int x = 0; x < cols; ++x) {
            const uint32_t v = ReadPixel(in, x, p.bytes);
            out[x] = UnpackChannel(v, pf.dwBBitMask) | UnpackChannel(v, pf.dwGBitMask) << 8 |
                     UnpackChannel(v, pf.dwRBitMask) << 16 | 0xFF000000u;
        }
    }
    p.Unlock(d, target, texture.get());
}

void TPlatform::MakeTextureOpaque(std::shared_ptr<TTexture> texture) {
    if (!texture || !texture->HasAlpha()) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(&pixels, &pitch)) return;
    const int width = texture->GetWidth(), height = texture->GetHeight();
    const TTextureData* data = texture->GetData();
    const int rows = Min(height, static_cast<int>(data->mSurfaceHeight));
    const int cols = Min(width, static_cast<int>(data->mSurfaceWidth));
    for (int y = 0; y < rows; ++y) {
        uint32_t* row = static_cast<uint32_t*>(pixels) + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < cols; ++x) row[x] |= 0xFF000000u;
    }
    texture->Unlock();
}

void TPlatform::CopyTargetAlphaToTexture(std::shared_ptr<TTexture> texture) {
    TPlatformData* d = mData;
    IDirectDrawSurface7* target = d->mRenderTarget;
    if (!texture || !texture->HasAlpha() || !target) return;
    TTargetTexturePair p;
    if (!p.Lock(d, target, texture.get())) return;
    const DWORD blueMask = p.desc.ddpfPixelFormat.dwBBitMask;
    const int rows = Min(texture->GetHeight(), p.rows);
    const int cols = Min(texture->GetWidth(), p.cols);
    for (int y = 0; p.bytes && y < rows; ++y) {
        const uint8_t* in = p.TargetRow(y);
        uint32_t* out = p.TextureRow(y);
        for (int x = 0; x < cols; ++x) {
            const uint32_t alpha = UnpackChannel(ReadPixel(in, x, p.bytes), blueMask);
            out[x] = (out[x] & 0x00FFFFFFu) | alpha << 24;
        }
    }
    p.Unlock(d, target, texture.get());
}

void TPlatform::TestRenderToTexture() {
    TPlatformData* d = mData;
    if (d->mCalibrated) return;
    d->mCalibrated = true;
    TRenderer* renderer = TRenderer::Existing();
    if (!renderer) return;

    std::shared_ptr<TTexture> small = TTexture::Create(16, 16, false);
    if (!small) return;
    renderer->FillRect(TRect(0, 0, 16, 16), TVec4(1, 1, 1, 1), small);
    void* pixels = nullptr;
    int pitch = 0;
    if (small->Lock(&pixels, &pitch)) {
        uint32_t* p = static_cast<uint32_t*>(pixels);
        p[0] &= 0xFF000000u;
        p[15 * pitch + 15] &= 0xFF000000u;
        small->Unlock();
    }
    std::shared_ptr<TTexture> big = TTexture::Create(1024, 512, true);
    if (!big) return;
    renderer->FillRect(TRect(0, 0, 512, 512), TVec4(1, 0, 0, 1), big);

    if (renderer->BeginDrawToTexture(big, kModeKeepOpaque)) {
        renderer->Begin2d();
        renderer->SetFilterMode(0);
        for (int i = 0; i < kOffsetCandidates; ++i) {
            d->mPixelOffset = i * 0.1f - 0.5f;
            TDrawParams p(TVec2(16.0f * i, 0), 1.0f, 1.0f, TDrawParams::kUseOrigin);
            small->Draw(p);
        }
        renderer->SetFilterMode(1);
        renderer->End2d();
        renderer->EndDrawToTexture();
    }

    d->mPixelOffset = kDefaultPixelOffset;
    if (big->Lock(&pixels, &pitch)) {
        const uint32_t* p = static_cast<const uint32_t*>(pixels);
        for (int i = 0; i < kOffsetCandidates; ++i) {
            const uint32_t a = p[16 * i] & 0xFFFFFF;
            const uint32_t b = p[15 * pitch + 16 * i + 15] & 0xFFFFFF;
            if (a == 0 && b == 0) {
                d->mPixelOffset = i * 0.1f - 0.5f;
                break;
            }
        }
        big->Unlock();
    }
    const TRect screen = d->mDisplayRect;
    renderer->PushClipRect(screen);
    renderer->FillRect(screen, TVec4(0, 0, 0, 1), std::shared_ptr<TTexture>());
    renderer->PopClipRect();
}
