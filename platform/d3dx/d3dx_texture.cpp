// Library start/stop, texture creation and pixel loading.
#include "platform/d3dx/d3dx.h"

#include <cstdint>
#include <vector>

#include "platform/d3dx/ChannelMasks.h"

namespace {

using channelmask::PackChannel;

LONG gInitCount = 0;

// A listed texture format is usable when it is plain RGB (no FourCC,
// palette, luminance or bump data).
bool IsPlainRgb(const DDPIXELFORMAT& pf) {
    return (pf.dwFlags & DDPF_RGB) &&
           !(pf.dwFlags & (DDPF_FOURCC | DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4 |
                           DDPF_LUMINANCE | DDPF_BUMPDUDV));
}

bool SamePixelFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    const DWORD kind = DDPF_RGB | DDPF_ALPHAPIXELS;
    if ((a.dwFlags & kind) != (b.dwFlags & kind)) return false;
    if (a.dwRGBBitCount != b.dwRGBBitCount) return false;
    // All four masks: X8R8G8B8 listed with a stray alpha mask is not
    // X8R8G8B8.
    return a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

HRESULT CALLBACK CollectFormat(LPDDPIXELFORMAT pf, LPVOID context) {
    static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*pf);
    return D3DENUMRET_OK;
}

// Lower is better: an exact match is 0; otherwise keep alpha if asked for,
// then stay close in depth, then prefer the deeper format.
int FormatDistance(const DDPIXELFORMAT& want, const DDPIXELFORMAT& have) {
    if (SamePixelFormat(want, have)) return 0;
    const bool wantAlpha = (want.dwFlags & DDPF_ALPHAPIXELS) != 0;
    const bool hasAlpha = (have.dwFlags & DDPF_ALPHAPIXELS) != 0;
    int score = 1;
    if (wantAlpha != hasAlpha) score += wantAlpha ? 10000 : 1000;
    const int diff = static_cast<int>(have.dwRGBBitCount) - static_cast<int>(want.dwRGBBitCount);
    score += diff < 0 ? -diff * 4 + 2 : diff * 4;
    return score;
}

DWORD RoundUpPow2(DWORD v) {
    DWORD p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

DWORD RoundDownPow2(DWORD v) {
    DWORD p = 1;
    while (p <= v / 2) p <<= 1;
    return p;
}

// Rounds w x h to what the caps allow: powers of two, square, minimum and
// maximum sides and the largest aspect ratio, in an order that leaves every
// rule met (a maximum wins over a minimum and over the aspect ratio's growth).
void FitTextureSize(const D3DDEVICEDESC7& caps, DWORD* width, DWORD* height) {
    const DWORD texCaps = caps.dpcTriCaps.dwTextureCaps;
    const bool pow2 = (texCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool square = (texCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    DWORD maxW = caps.dwMaxTextureWidth ? caps.dwMaxTextureWidth : 0x8000;
    DWORD maxH = caps.dwMaxTextureHeight ? caps.dwMaxTextureHeight : 0x8000;
    DWORD minW = caps.dwMinTextureWidth ? caps.dwMinTextureWidth : 1;
    DWORD minH = caps.dwMinTextureHeight ? caps.dwMinTextureHeight : 1;
    if (pow2) {
        maxW = RoundDownPow2(maxW);
        maxH = RoundDownPow2(maxH);
        minW = RoundUpPow2(minW);
        minH = RoundUpPow2(minH);
    }
    if (square) {
        maxW = maxH = maxW < maxH ? maxW : maxH;
        minW = minH = minW > minH ? minW : minH;
    }
    if (minW > maxW) minW = maxW;
    if (minH > maxH) minH = maxH;
    DWORD w = *width < 1 ? 1 : *width;
    DWORD h = *height < 1 ? 1 : *height;
    if (w > maxW) w = maxW;
    if (h > maxH) h = maxH;
    if (pow2) {
        w = RoundUpPow2(w);
        h = RoundUpPow2(h);
    }
    if (square) w = h = w > h ? w : h;
    if (w < minW) w = minW;
    if (h < minH) h = minH;
    const DWORD ratio = caps.dwMaxTextureAspectRatio;
    if (ratio && !square) {
        // Grow the short side; where a maximum stops it, shrink the long one.
        if (w / h > ratio) {
            DWORD grown = (w + ratio - 1) / ratio;
            if (pow2) grown = RoundUpPow2(grown);
            h = grown <= maxH ? grown : maxH;
            if (w / h > ratio) w = h * ratio;
            if (pow2) w = RoundDownPow2(w);
        } else if (h / w > ratio) {
            DWORD grown = (h + ratio - 1) / ratio;
            if (pow2) grown = RoundUpPow2(grown);
            w = grown <= maxW ? grown : maxW;
            if (h / w > ratio) h = w * ratio;
            if (pow2) h = RoundDownPow2(h);
        }
    }
    *width = w;
    *height = h;
}

struct Image {
    DWORD width = 0, height = 0;
    std::vector<DWORD> pixels;  // A8R8G8B8
};

// Halves an image (at least one pixel a side).
Image HalveImage(const Image& src, D3DX_FILTERTYPE filter) {
    Image dst;
    dst.width = src.width > 1 ? src.width / 2 : 1;
    dst.height = src.height > 1 ? src.height / 2 : 1;
    dst.pixels.resize(static_cast<size_t>(dst.width) * dst.height);
    for (DWORD y = 0; y < dst.height; ++y) {
        for (DWORD x = 0; x < dst.width; ++x) {
            const DWORD x0 = x * 2 < src.width ? x * 2 : src.width - 1;
            const DWORD y0 = y * 2 < src.height ? y * 2 : src.height - 1;
            if (filter == D3DX_FT_POINT) {
                dst.pixels[y * dst.width + x] = src.pixels[y0 * src.width + x0];
                continue;
            }
            const DWORD x1 = x0 + 1 < src.width ? x0 + 1 : x0;
            const DWORD y1 = y0 + 1 < src.height ? y0 + 1 : y0;
            const DWORD p[4] = {src.pixels[y0 * src.width + x0], src.pixels[y0 * src.width + x1],
                                src.pixels[y1 * src.width + x0], src.pixels[y1 * src.width + x1]};
            DWORD out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                DWORD sum = 0;
                for (DWORD px : p) sum += (px >> shift) & 0xFF;
                out |= ((sum + 2) / 4) << shift;
            }
            dst.pixels[y * dst.width + x] = out;
        }
    }
    return dst;
}

// Writes `img` into the locked level at (left, top), clipped to the level.
HRESULT WriteLevel(IDirectDrawSurface7* level, const Image& img, LONG left, LONG top) {
    DDSURFACEDESC2 sd;
    ZeroMemory(&sd, sizeof(sd));
    sd.dwSize = sizeof(sd);
    HRESULT hr = level->Lock(nullptr, &sd, DDLOCK_WAIT, nullptr);
    if (FAILED(hr)) return hr;
    const DDPIXELFORMAT& pf = sd.ddpfPixelFormat;
    const DWORD bytes = pf.dwRGBBitCount / 8;
    if (!IsPlainRgb(pf) || bytes < 1 || bytes > 4) {
        level->Unlock(nullptr);
        return D3DXERR_BADFORMAT;
    }
    const bool alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) != 0;
    for (DWORD y = 0; y < img.height; ++y) {
        const LONG dy = top + static_cast<LONG>(y);
        if (dy < 0 || static_cast<DWORD>(dy) >= sd.dwHeight) continue;
        BYTE* row = static_cast<BYTE*>(sd.lpSurface) + static_cast<size_t>(dy) * sd.lPitch;
        for (DWORD x = 0; x < img.width; ++x) {
            const LONG dx = left + static_cast<LONG>(x);
            if (dx < 0 || static_cast<DWORD>(dx) >= sd.dwWidth) continue;
            const DWORD s = img.pixels[y * img.width + x];
            DWORD word = PackChannel((s >> 16) & 0xFF, pf.dwRBitMask) |
                         PackChannel((s >> 8) & 0xFF, pf.dwGBitMask) |
                         PackChannel(s & 0xFF, pf.dwBBitMask);
            if (alpha) word |= PackChannel(s >> 24, pf.dwRGBAlphaBitMask);
            BYTE* px = row + static_cast<size_t>(dx) * bytes;
            for (DWORD b = 0; b < bytes; ++b) px[b] = static_cast<BYTE>(word >> (8 * b));
        }
    }
    return level->Unlock(nullptr);
}

// The surface of mip level `index` with one reference, or null.
IDirectDrawSurface7* GetLevel(IDirectDrawSurface7* top, DWORD index) {
    IDirectDrawSurface7* cur = top;
    cur->AddRef();
    for (DWORD i = 0; i < index && cur; ++i) {
        DDSCAPS2 caps;
        ZeroMemory(&caps, sizeof(caps));
        caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
        IDirectDrawSurface7* next = nullptr;
        if (FAILED(cur->GetAttachedSurface(&caps, &next))) next = nullptr;
        cur->Release();
        cur = next;
    }
    return cur;
}

}  // namespace

HRESULT D3DXInitialize() {
    InterlockedIncrement(&gInitCount);
    return S_OK;
}

HRESULT D3DXUninitialize() {
    if (InterlockedDecrement(&gInitCount) < 0) {
        InterlockedIncrement(&gInitCount);
        return D3DXERR_NOTINITIALIZED;
    }
    return S_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                          D3DX_SURFACEFORMAT* format, LPPALETTEENTRY palette,
                          IDirectDrawSurface7** texture, DWORD* numMipMaps) {
    if (!device || !width || !height || !format || !texture) return E_INVALIDARG;
    if (palette) return E_INVALIDARG;
    *texture = nullptr;

    D3DDEVICEDESC7 caps;
    ZeroMemory(&caps, sizeof(caps));
    HRESULT hr = device->GetCaps(&caps);
    if (FAILED(hr)) return hr;

    // Format: exactly the wanted one when the device lists it.
    std::vector<DDPIXELFORMAT> listed;
    hr = device->EnumTextureFormats(CollectFormat, &listed);
    if (FAILED(hr)) return hr;
    DDPIXELFORMAT want;
    if (!D3DXFormatToPixelFormat(*format, &want)) D3DXFormatToPixelFormat(D3DX_SF_A8R8G8B8, &want);
    const DDPIXELFORMAT* best = nullptr;
    int bestScore = 0;
    for (const DDPIXELFORMAT& pf : listed) {
        if (!IsPlainRgb(pf)) continue;
        const int score = FormatDistance(want, pf);
        if (!best || score < bestScore) {
            best = &pf;
            bestScore = score;
        }
    }
    if (!best) return D3DXERR_NOMATCHINGFORMAT;
    const DDPIXELFORMAT chosen = *best;

    // Size as the caps demand; the result always fits them.
    DWORD w = (*width == 0 || *width == D3DX_DEFAULT) ? 256 : *width;
    DWORD h = (*height == 0 || *height == D3DX_DEFAULT) ? 256 : *height;
    FitTextureSize(caps, &w, &h);

    // Levels.
    DWORD levels = 1;
    const DWORD mipFilters = D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    const bool noMip = flags && (*flags & D3DX_TEXTURE_NOMIPMAP);
    if (!noMip && (caps.dpcTriCaps.dwTextureFilterCaps & mipFilters)) {
        DWORD full = 1;
        for (DWORD side = (w > h ? w : h); side > 1; side >>= 1) ++full;
        levels = full;
        if (numMipMaps && *numMipMaps != 0 && *numMipMaps != D3DX_DEFAULT && *numMipMaps < full)
            levels = *numMipMaps;
    }

    // The DirectDraw object behind the device's render target.
    IDirectDrawSurface7* target = nullptr;
    hr = device->GetRenderTarget(&target);
    if (FAILED(hr) || !target) return FAILED(hr) ? hr : E_FAIL;
    IUnknown* ddUnknown = nullptr;
    hr = target->GetDDInterface(reinterpret_cast<void**>(&ddUnknown));
    target->Release();
    if (FAILED(hr) || !ddUnknown) return FAILED(hr) ? hr : E_FAIL;
    IDirectDraw7* dd = nullptr;
    hr = ddUnknown->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd));
    ddUnknown->Release();
    if (FAILED(hr) || !dd) return FAILED(hr) ? hr : E_FAIL;

    DDSURFACEDESC2 sd;
    ZeroMemory(&sd, sizeof(sd));
    sd.dwSize = sizeof(sd);
    sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    sd.dwWidth = w;
    sd.dwHeight = h;
    sd.ddpfPixelFormat = chosen;
    sd.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    if (levels > 1) {
        sd.dwFlags |= DDSD_MIPMAPCOUNT;
        sd.dwMipMapCount = levels;
        sd.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    }
    // Hardware devices get textures the runtime manages (they survive a lost
    // device); software devices read them from system memory.
    const bool hardware = (caps.dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if (hardware)
        sd.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    else
        sd.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;

    IDirectDrawSurface7* surface = nullptr;
    hr = dd->CreateSurface(&sd, &surface, nullptr);
    if (FAILED(hr) && hardware && hr != DDERR_OUTOFVIDEOMEMORY) {
        sd.ddsCaps.dwCaps2 = 0;
        hr = dd->CreateSurface(&sd, &surface, nullptr);
    }
    dd->Release();
    if (FAILED(hr)) return hr;

    *texture = surface;
    *width = w;
    *height = h;
    const D3DX_SURFACEFORMAT made = D3DXPixelFormatToFormat(chosen);
    *format = made;
    if (numMipMaps) *numMipMaps = levels;
    return S_OK;
}

HRESULT D3DXLoadTextureFromMemory(IDirect3DDevice7* device, IDirectDrawSurface7* texture,
                                  DWORD mipLevel, const void* srcMemory, LPPALETTEENTRY srcPalette,
                                  D3DX_SURFACEFORMAT srcFormat, DWORD srcPitch,
                                  const RECT* destRect, D3DX_FILTERTYPE filter) {
    (void)device;
    (void)srcPalette;
    if (!texture || !srcMemory) return E_INVALIDARG;
    if (srcFormat != D3DX_SF_A8R8G8B8 && srcFormat != D3DX_SF_X8R8G8B8) return D3DXERR_BADFORMAT;

    const DWORD firstLevel = mipLevel == D3DX_DEFAULT ? 0 : mipLevel;
    IDirectDrawSurface7* level = GetLevel(texture, firstLevel);
    if (!level) return E_INVALIDARG;

    DDSURFACEDESC2 sd;
    ZeroMemory(&sd, sizeof(sd));
    sd.dwSize = sizeof(sd);
    HRESULT hr = level->GetSurfaceDesc(&sd);
    if (FAILED(hr)) {
        level->Release();
        return hr;
    }
    RECT r = {0, 0, static_cast<LONG>(sd.dwWidth), static_cast<LONG>(sd.dwHeight)};
    if (destRect) r = *destRect;
    if (r.right <= r.left || r.bottom <= r.top) {
        level->Release();
        return E_INVALIDARG;
    }
    // The source has the rectangle's size; only the part of the rectangle
    // that lies on the level is read and written (sizes in 64 bits, so no
    // rectangle overflows them).
    const int64_t fullWidth = static_cast<int64_t>(r.right) - r.left;
    const int64_t pitch = srcPitch == D3DX_DEFAULT ? fullWidth * 4 : srcPitch;
    const int64_t left = r.left > 0 ? r.left : 0;
    const int64_t top = r.top > 0 ? r.top : 0;
    const int64_t right = r.right < static_cast<LONG>(sd.dwWidth) ? r.right : sd.dwWidth;
    const int64_t bottom = r.bottom < static_cast<LONG>(sd.dwHeight) ? r.bottom : sd.dwHeight;
    if (right <= left || bottom <= top) {
        level->Release();
        return S_OK;
    }
    const int64_t skipX = left - r.left, skipY = top - r.top;
    r = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
             static_cast<LONG>(bottom)};

    Image img;
    img.width = static_cast<DWORD>(right - left);
    img.height = static_cast<DWORD>(bottom - top);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    const BYTE* src = static_cast<const BYTE*>(srcMemory);
    for (DWORD y = 0; y < img.height; ++y) {
        const DWORD* row = reinterpret_cast<const DWORD*>(
            src + static_cast<size_t>((skipY + y) * pitch + skipX * 4));
        for (DWORD x = 0; x < img.width; ++x) {
            DWORD px = row[x];
            if (srcFormat == D3DX_SF_X8R8G8B8) px |= 0xFF000000u;
            img.pixels[y * img.width + x] = px;
        }
    }

    hr = WriteLevel(level, img, r.left, r.top);
    level->Release();
    if (FAILED(hr) || mipLevel != D3DX_DEFAULT) return hr;

    // Every lower level from the one above it.
    for (DWORD index = 1;; ++index) {
        IDirectDrawSurface7* next = GetLevel(texture, index);
        if (!next) break;
        img = HalveImage(img, filter);
        r.left /= 2;
        r.top /= 2;
        hr = WriteLevel(next, img, r.left, r.top);
        next->Release();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
