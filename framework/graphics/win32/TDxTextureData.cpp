#include "framework/graphics/win32/TDxTextureData.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/files/FileSystem.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "platform/d3dx/ChannelMasks.h"
#include "platform/d3dx/d3dx.h"

namespace {

using channelmask::BitCount;
using channelmask::PixelBytes;
using channelmask::PackChannel;
using channelmask::UnpackChannel;

// A surface creation that the coming restore will repeat.
const HRESULT kErrRestorePending = static_cast<HRESULT>(0x8876024E);
const DWORD kTextureStageFlag = 0x00100000;  // DDSD_TEXTURESTAGE
// Texture formats: alpha pixels, RGB, luminance.
const DWORD kFormatAlpha = DDPF_ALPHAPIXELS;
const DWORD kFormatRgb = DDPF_RGB;
const DWORD kFormatLuminance = 0x00020000;

// The alpha texture format chosen for the current device (dwSize 0: none).
DDPIXELFORMAT gAlphaFormat;
// The first failure of each blit path is reported (scaled, unscaled).
bool gBlitFailureSeen[2];

TPlatformData* Platform() {
    TPlatform* platform = TPlatform::Instance();
    return platform ? platform->GetData() : nullptr;
}

void Report(HRESULT result) {
    if (result == DDERR_OUTOFVIDEOMEMORY) GetDisplayHost()->ReportOutOfVideoMemory();
}

bool IsExactArgb(const DDPIXELFORMAT& pf) {
    return pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000 && pf.dwGBitMask == 0xFF00 &&
           pf.dwBBitMask == 0xFF && (pf.dwFlags & DDPF_ALPHAPIXELS) &&
           pf.dwRGBAlphaBitMask == 0xFF000000u;
}

uint32_t PowerOfTwoAtLeast(uint32_t v, uint32_t least) {
    uint32_t p = least;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

struct FormatChoice {
    DWORD bits;
    bool found;
    DDPIXELFORMAT format;
};

HRESULT CALLBACK ChooseAlphaFormat(LPDDPIXELFORMAT pf, LPVOID context) {
    FormatChoice* choice = static_cast<FormatChoice*>(context);
    if ((pf->dwFlags & kFormatAlpha) && (pf->dwFlags & kFormatRgb) &&
        !(pf->dwFlags & kFormatLuminance) && pf->dwRGBBitCount == choice->bits) {
        if (!choice->found) {
            choice->format = *pf;
            choice->found = true;
        } else if (BitCount(pf->dwRGBAlphaBitMask) > BitCount(choice->format.dwRGBAlphaBitMask) &&
                   BitCount(pf->dwBBitMask) > 2) {
            choice->format = *pf;
        }
    }
    return D3DENUMRET_OK;
}

// Locks surface for reading or writing; its description in desc.
HRESULT LockSurface(IDirectDrawSurface7* surface, DDSURFACEDESC2& desc) {
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    return surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
}

}  // namespace

TDxTextureData::TDxTextureData()
    : mSurface(nullptr), mMipArgument(0), mMadeByD3DX(false), mPixelCopy(nullptr) {}

TDxTextureData::~TDxTextureData() {
    std::free(mPixelCopy);
    if (mSurface) {
        if (TPlatformData* d = Platform()) d->mStateCache.ForgetTexture(mSurface);
        DDSCAPS2 caps;
        ZeroMemory(&caps, sizeof(caps));
        caps.dwCaps = DDSCAPS_ZBUFFER;
        IDirectDrawSurface7* z = nullptr;
        if (SUCCEEDED(mSurface->GetAttachedSurface(&caps, &z)) && z) {
            mSurface->DeleteAttachedSurface(0, z);
            z->Release();
        }
        mSurface->Release();
    }
}

bool TDxTextureData::RequiresSquareTextures() const {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->RequiresSquareTextures();
}

void TDxTextureData::ResetAlphaFormat() { ZeroMemory(&gAlphaFormat, sizeof(gAlphaFormat)); }

void TDxTextureData::ReleaseSurface() {
    if (mSurface) {
        if (TPlatformData* d = Platform()) d->mStateCache.ForgetTexture(mSurface);
        mSurface->Release();
        mSurface = nullptr;
    }
    std::free(mPixelCopy);
    mPixelCopy = nullptr;
}

HRESULT TDxTextureData::CreateDirectSurface(DDSURFACEDESC2& desc) {
    TPlatformData* d = Platform();
    IDirectDrawSurface7* surface = nullptr;
    HRESULT hr = d->mDirectDraw->CreateSurface(&desc, &surface, nullptr);
    Report(hr);
    if (SUCCEEDED(hr)) mSurface = surface;
    return hr;
}

bool TDxTextureData::CreateSurface(uint32_t w, uint32_t h) {
    const uint32_t askedWidth = w, askedHeight = h;
    ReleaseSurface();
    mMadeByD3DX = false;
    const bool simple = (mFlags & kTextureSimple) != 0;
    const bool renderTarget = (mFlags & kTextureRenderTarget) != 0;
    const bool alpha = (mFlags & kTextureAlpha) != 0;
    TPlatformData* d = Platform();
    if (!simple && d && d->mSquareTexturesOnly && w != h) {
        w = PowerOfTwoAtLeast(w, 2);
        h = PowerOfTwoAtLeast(h, 2);
        w = h = w > h ? w : h;
    }
    if (!d || !d->mDirectDraw || !d->mDevice) return false;
    TDisplayHost* host = GetDisplayHost();
    IDirectDrawSurface7* back = d->mContext->GetBackBuffer();
    DDSURFACEDESC2 backDesc;
    ZeroMemory(&backDesc, sizeof(backDesc));
    backDesc.dwSize = sizeof(backDesc);
    if (back) back->GetSurfaceDesc(&backDesc);
    const DWORD backBits = backDesc.ddpfPixelFormat.dwRGBBitCount;

    HRESULT last = E_FAIL;
    if (renderTarget || simple) {
        DDSURFACEDESC2 desc;
        ZeroMemory(&desc, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        if (d->mSeparateTextureMemories) desc.dwFlags |= kTextureStageFlag;
        desc.dwWidth = w;
        desc.dwHeight = h;
        desc.ddpfPixelFormat = backDesc.ddpfPixelFormat;
        desc.ddsCaps.dwCaps = simple ? DDSCAPS_OFFSCREENPLAIN : DDSCAPS_TEXTURE;
        if (renderTarget) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
        DWORD memory;
        if (d->mContext->IsHardwareDevice() && !(simple && (mFlags & kTextureSlow))) {
            memory = DDSCAPS_VIDEOMEMORY;
            DDSCAPS2 caps;
            ZeroMemory(&caps, sizeof(caps));
            caps.dwCaps = desc.ddsCaps.dwCaps | memory;
            DWORD total = 0, free = 0;
            if (SUCCEEDED(d->mDirectDraw->GetAvailableVidMem(&caps, &total, &free)) && free != 0 &&
                backBits == 32 && free <= static_cast<uint64_t>(w) * h * backBits / 8) {
                host->Trace(
                    "TDxTextureData::CreateSurface: Out of Memory in 32 bit mode. Tagging to "
                    "restart.");
                if (d->mOwner) d->mOwner->OutOfVideoMemory();
            }
        } else {
            memory = DDSCAPS_SYSTEMMEMORY;
        }
        desc.ddsCaps.dwCaps |= memory;

        if (alpha) {
            DWORD bits = backBits;
            if (renderTarget && d->mContext->IsRenderTargets32()) {
                bits = 32;
                ResetAlphaFormat();
            }
            if (gAlphaFormat.dwSize == 0 || gAlphaFormat.dwRGBBitCount != bits) {
                FormatChoice choice;
                ZeroMemory(&choice, sizeof(choice));
                choice.bits = bits;
                d->mDevice->EnumTextureFormats(ChooseAlphaFormat, &choice);
                if (choice.found)
                    gAlphaFormat = choice.format;
                else
                    ResetAlphaFormat();
            }
            if (gAlphaFormat.dwSize != 0) {
                desc.ddpfPixelFormat = gAlphaFormat;
                last = CreateDirectSurface(desc);
            }
            if (!mSurface) {
                DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
                pf = backDesc.ddpfPixelFormat;
                pf.dwFlags |= DDPF_ALPHAPIXELS;
                if (bits == 16) {
                    pf.dwRGBBitCount = 16;
                    pf.dwRGBAlphaBitMask = 0xF000;
                    pf.dwRBitMask = 0x0F00;
                    pf.dwGBitMask = 0x00F0;
                    pf.dwBBitMask = 0x000F;
                } else {
                    pf.dwRGBBitCount = 32;
                    pf.dwRGBAlphaBitMask = 0xFF000000u;
                    pf.dwRBitMask = 0xFF0000;
                    pf.dwGBitMask = 0xFF00;
                    pf.dwBBitMask = 0xFF;
                }
                last = CreateDirectSurface(desc);
                if (!mSurface) {
                    desc.ddsCaps.dwCaps =
                        (desc.ddsCaps.dwCaps & ~DDSCAPS_SYSTEMMEMORY) | DDSCAPS_VIDEOMEMORY;
                    last = CreateDirectSurface(desc);
                }
                if (!mSurface) {
                    if (renderTarget) {
                        mFlags &= ~kTextureRenderTarget;
                        return CreateSurface(askedWidth, askedHeight);
                    }
                    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
                    desc.ddpfPixelFormat = backDesc.ddpfPixelFormat;
                    last = CreateDirectSurface(desc);
                }
            }
            if (mSurface) {
                DDPIXELFORMAT made;
                ZeroMemory(&made, sizeof(made));
                made.dwSize = sizeof(made);
                mSurface->GetPixelFormat(&made);
                if (!(made.dwFlags & DDPF_ALPHAPIXELS))
                    host->Trace("SURFACE request FAILED to get DDPF_ALPHAPIXELS.");
            }
        } else {
            last = CreateDirectSurface(desc);
            if (!mSurface) {
                desc.ddsCaps.dwCaps ^= (desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)
                                           ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)
                                           : (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
                last = CreateDirectSurface(desc);
            }
        }

        if (mSurface) {
            DDSURFACEDESC2 made;
            ZeroMemory(&made, sizeof(made));
            made.dwSize = sizeof(made);
            mSurface->GetSurfaceDesc(&made);
            mSurfaceWidth = made.dwWidth;
            mSurfaceHeight = made.dwHeight;
            Clear();
            if (mFlags & kTextureRenderTarget) {
                // Its own z-buffer, like the one of the device's target.
                IDirectDrawSurface7* current = nullptr;
                IDirectDrawSurface7* currentZ = nullptr;
                DDSURFACEDESC2 zDesc;
                ZeroMemory(&zDesc, sizeof(zDesc));
                zDesc.dwSize = sizeof(zDesc);
                DDSCAPS2 zCaps;
                ZeroMemory(&zCaps, sizeof(zCaps));
                zCaps.dwCaps = DDSCAPS_ZBUFFER;
                if (SUCCEEDED(d->mDevice->GetRenderTarget(&current)) && current) {
                    if (SUCCEEDED(current->GetAttachedSurface(&zCaps, &currentZ)) && currentZ) {
                        currentZ->GetSurfaceDesc(&zDesc);
                        currentZ->Release();
                    }
                    current->Release();
                }
                DDSURFACEDESC2 z;
                ZeroMemory(&z, sizeof(z));
                z.dwSize = sizeof(z);
                z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
                z.ddsCaps = zDesc.ddsCaps;
                z.ddpfPixelFormat = zDesc.ddpfPixelFormat;
                z.dwWidth = mSurfaceWidth;
                z.dwHeight = mSurfaceHeight;
                IDirectDrawSurface7* zSurface = nullptr;
                last = d->mDirectDraw->CreateSurface(&z, &zSurface, nullptr);
                Report(last);
                if (FAILED(last) || !zSurface) {
                    host->Trace("FAILED to create z-buffer for render surface!");
                } else {
                    last = mSurface->AddAttachedSurface(zSurface);
                    Report(last);
                    if (FAILED(last)) host->Trace("FAILED to attach z-buffer for render surface!");
                    zSurface->Release();
                }
            }
        }
    }

    if (!mSurface) {
        DWORD flags = 0;
        if (mFlags & kTextureMipmap) {
            mMipArgument = D3DX_DEFAULT;
        } else {
            flags = D3DX_TEXTURE_NOMIPMAP;
            mMipArgument = 0;
        }
        const D3DX_SURFACEFORMAT asked =
            backBits == 16 ? (alpha ? D3DX_SF_A4R4G4B4 : D3DX_SF_R5G6B5)
                           : (alpha ? D3DX_SF_A8R8G8B8 : D3DX_SF_X8R8G8B8);
        D3DX_SURFACEFORMAT format = asked;
        DWORD dw = w, dh = h;
        IDirectDrawSurface7* surface = nullptr;
        last = D3DXCreateTexture(d->mDevice, &flags, &dw, &dh, &format, nullptr, &surface, nullptr);
        Report(last);
        if (SUCCEEDED(last) && surface) {
            mSurface = surface;
            mMadeByD3DX = true;
            mSurfaceWidth = dw;
            mSurfaceHeight = dh;
            // A 32-bit display that cannot take the format asked for is
            // short of video memory: switch to the low-memory mode.
            if (format != asked && backBits == 32 && d->mOwner) d->mOwner->OutOfVideoMemory();
        }
    }

    mWidth = askedWidth;
    mHeight = askedHeight;
    if (SUCCEEDED(last) && mSurface) {
        if ((mFlags & kTextureRenderTarget) && alpha) {
            // A card that refuses this kind of render target says so here.
            d->SwitchRenderTarget(d->mRenderTarget, mSurface);
            d->SwitchRenderTarget(mSurface, d->mRenderTarget);
        }
        return true;
    }
    return (d->mOwner && !d->mOwner->IsDeviceReady()) || last == kErrRestorePending;
}

bool TDxTextureData::SetPixels(uint32_t width, uint32_t height, const void* pixels) {
    if (!mSurface || !pixels) return false;
    if (mMadeByD3DX) {
        TPlatformData* d = Platform();
        if (!d || !d->mDevice) return false;
        RECT r = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        HRESULT hr = D3DXLoadTextureFromMemory(d->mDevice, mSurface, mMipArgument, pixels, nullptr,
                                               D3DX_SF_A8R8G8B8, D3DX_DEFAULT, &r, D3DX_FT_LINEAR);
        Report(hr);
        return SUCCEEDED(hr);
    }
    return SetPixelsConverted(width, height, pixels);
}

bool TDxTextureData::SetPixelsConverted(uint32_t width, uint32_t height, const void* pixels) {
    DDSURFACEDESC2 desc;
    HRESULT hr = LockSurface(mSurface, desc);
    Report(hr);
    if (FAILED(hr)) return false;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const uint32_t rows = height < desc.dwHeight ? height : desc.dwHeight;
    const uint32_t cols = width < desc.dwWidth ? width : desc.dwWidth;
    const bool keepAlpha = (mFlags & kTextureAlpha) != 0;
    const int bytes = PixelBytes(pf.dwRGBBitCount);
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    uint8_t* base = static_cast<uint8_t*>(desc.lpSurface);
    for (uint32_t y = 0; bytes && y < rows; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * width * 4;
        uint8_t* out = base + static_cast<size_t>(y) * desc.lPitch;
        for (uint32_t x = 0; x < cols; ++x, in += 4, out += bytes) {
            uint32_t v = PackChannel(in[2], pf.dwRBitMask) | PackChannel(in[1], pf.dwGBitMask) |
                         PackChannel(in[0], pf.dwBBitMask);
            if (bytes != 3)
                v |= keepAlpha ? PackChannel(in[3], pf.dwRGBAlphaBitMask) : pf.dwRGBAlphaBitMask;
            for (int k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>(v >> (8 * k));
        }
    }
    hr = mSurface->Unlock(nullptr);
    Report(hr);
    return SUCCEEDED(hr);
}

bool TDxTextureData::ReadPixels(uint32_t width, uint32_t height, void* destination) {
    if (!mSurface || !destination) return false;
    DDSURFACEDESC2 desc;
    HRESULT hr = LockSurface(mSurface, desc);
    Report(hr);
    if (FAILED(hr)) return false;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const uint32_t rows = height < desc.dwHeight ? height : desc.dwHeight;
    const uint32_t cols = width < desc.dwWidth ? width : desc.dwWidth;
    const bool keepAlpha = (mFlags & kTextureAlpha) != 0;
    const int bytes = PixelBytes(pf.dwRGBBitCount);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    const uint8_t* base = static_cast<const uint8_t*>(desc.lpSurface);
    for (uint32_t y = 0; bytes && y < rows; ++y) {
        const uint8_t* in = base + static_cast<size_t>(y) * desc.lPitch;
        uint8_t* out = dst + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < cols; ++x, in += bytes, out += 4) {
            uint32_t v = 0;
            for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(in[k]) << (8 * k);
            out[0] = static_cast<uint8_t>(UnpackChannel(v, pf.dwBBitMask));
            out[1] = static_cast<uint8_t>(UnpackChannel(v, pf.dwGBitMask));
            out[2] = static_cast<uint8_t>(UnpackChannel(v, pf.dwRBitMask));
            out[3] = keepAlpha && pf.dwRGBAlphaBitMask
                         ? static_cast<uint8_t>(UnpackChannel(v, pf.dwRGBAlphaBitMask))
                         : 0xFF;
        }
    }
    hr = mSurface->Unlock(nullptr);
    Report(hr);
    return true;
}

bool TDxTextureData::Lock(void** pixels, int* pitchInPixels) {
    if (!mSurface || !pixels || !pitchInPixels || mPixelCopy) return false;
    DDPIXELFORMAT pf;
    ZeroMemory(&pf, sizeof(pf));
    pf.dwSize = sizeof(pf);
    mSurface->GetPixelFormat(&pf);
    if (IsExactArgb(pf)) {
        DDSURFACEDESC2 desc;
        HRESULT hr = LockSurface(mSurface, desc);
        Report(hr);
        if (SUCCEEDED(hr)) {
            *pixels = desc.lpSurface;
            *pitchInPixels = static_cast<int>(desc.lPitch / 4);
            return true;
        }
    }
    if (mSurfaceWidth == 0 || mSurfaceHeight == 0) return false;
    uint32_t* copy = static_cast<uint32_t*>(
        std::calloc(static_cast<size_t>(mSurfaceWidth) * mSurfaceHeight, 4));
    if (!copy) return false;
    if (!ReadPixels(mSurfaceWidth, mSurfaceHeight, copy)) {
        std::free(copy);
        return false;
    }
    mPixelCopy = copy;
    *pixels = copy;
    *pitchInPixels = static_cast<int>(mSurfaceWidth);
    return true;
}

void TDxTextureData::Unlock() {
    if (mPixelCopy) {
        if (mSurface) SetPixelsConverted(mSurfaceWidth, mSurfaceHeight, mPixelCopy);
        std::free(mPixelCopy);
        mPixelCopy = nullptr;
    } else if (mSurface) {
        mSurface->Unlock(nullptr);
    }
}

void TDxTextureData::Clear() {
    if (!mSurface) return;
    DDBLTFX fx;
    ZeroMemory(&fx, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0;
    HRESULT hr = mSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    if (hr == DDERR_SURFACELOST) {
        mSurface->Restore();
        hr = mSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    Report(hr);
}

void TDxTextureData::Blit(int x, int y, const TRect* source, std::shared_ptr<TTexture> target) {
    if (!mSurface) return;
    TPlatformData* d = Platform();
    IDirectDrawSurface7* dest = target ? static_cast<IDirectDrawSurface7*>(TextureSurface(target))
                                       : (d ? d->mScreenTarget : nullptr);
    if (!dest) return;
    TDisplayHost* host = GetDisplayHost();
    RECT src = source ? RECT{source->left, source->top, source->right, source->bottom}
                      : RECT{0, 0, static_cast<LONG>(mWidth), static_cast<LONG>(mHeight)};
    const bool scaled = host->IsEmbedded() && !target;
    RECT to = {x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    HRESULT hr;
    if (scaled) {
        const float s = host->GetWindowScale();
        to.left = static_cast<LONG>(to.left * s + 0.5f);
        to.top = static_cast<LONG>(to.top * s + 0.5f);
        to.right = static_cast<LONG>(to.right * s + 0.5f);
        to.bottom = static_cast<LONG>(to.bottom * s + 0.5f);
        hr = dest->Blt(&to, mSurface, &src, DDBLT_WAIT, nullptr);
    } else {
        hr = dest->BltFast(x, y, mSurface, &src, DDBLTFAST_WAIT);
    }
    if (SUCCEEDED(hr)) return;
    if (hr == DDERR_SURFACELOST) {
        if (d && d->mOwner) d->mOwner->MarkNeedsRestore();
        return;
    }
    bool& seen = gBlitFailureSeen[scaled ? 0 : 1];
    if (!seen) {
        seen = true;
        Report(hr);
    }
    HDC from = nullptr, into = nullptr;
    if (SUCCEEDED(mSurface->GetDC(&from)) && from) {
        if (SUCCEEDED(dest->GetDC(&into)) && into) {
            if (scaled)
                StretchBlt(into, to.left, to.top, to.right - to.left, to.bottom - to.top, from,
                           src.left, src.top, src.right - src.left, src.bottom - src.top, SRCCOPY);
            else
                BitBlt(into, x, y, src.right - src.left, src.bottom - src.top, from, src.left,
                       src.top, SRCCOPY);
            dest->ReleaseDC(into);
        }
        mSurface->ReleaseDC(from);
    }
}

bool TDxTextureData::ImageFileExists(const char* name) {
    if (!name) return false;
    std::string base(name);
    size_t question = base.find('?');
    if (question != std::string::npos) base.erase(question);
    return FileExists(base.c_str()) || FileExists((base + ".png").c_str()) ||
           FileExists((base + ".jpg").c_str());
}

void TDxTextureData::Restore() {
    TPlatformData* d = Platform();
    TDisplayHost* host = GetDisplayHost();
    auto askAgain = [d]() {
        if (d && d->mOwner) d->mOwner->MarkNeedsRestore();
    };
    if (!mFileName.IsEmpty()) {
        const bool masked = !mMaskName.IsEmpty();
        str file = mFileName, mask = mMaskName;
        if (Load(file.CStr(), masked ? mask.CStr() : nullptr)) return;
        if (masked) {
            DisplayTrace(host, "TDxTextureData::Restore: Failed to restore from file %s and %s.",
                         file.CStr(), mask.CStr());
            if (ImageFileExists(file.CStr()) && ImageFileExists(mask.CStr())) askAgain();
        } else {
            DisplayTrace(host, "TDxTextureData::Restore: Failed to restore from file %s.",
                         file.CStr());
            if (ImageFileExists(file.CStr())) askAgain();
        }
        return;
    }
    if (CreateSurface(mWidth, mHeight)) return;
    DisplayTrace(host, "TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)",
                 static_cast<int>(mWidth), static_cast<int>(mHeight),
                 static_cast<int>(mSurfaceWidth), static_cast<int>(mSurfaceHeight));
    askAgain();
}

// --- the link -------------------------------------------------------------------

namespace {

TDxTextureData* DataOf(const TTexture& texture) {
    return static_cast<TDxTextureData*>(texture.GetData());
}

const TTextureLink kDxTextureLink = {
    [](const TTexture& t) { return t.IsSimple(); },
    [](const TTexture& t) -> void* { return DataOf(t) ? DataOf(t)->GetSurface() : nullptr; },
    [](const TTexture& t) { return t.GetWidth(); },
    [](const TTexture& t) { return t.GetHeight(); },
    []() -> TTextureData* { return new TDxTextureData(); },
    []() { TDxTextureData::ResetAlphaFormat(); },
};

}  // namespace

void TDxTextureData::InstallTextureLink() {
    if (!GetTextureLink()) SetTextureLink(&kDxTextureLink);
}
