#include "tests/framework/graphics/win32/FakeDx.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const GUID kFakeHalGuid = {0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}};
const GUID kFakeTnlGuid = {0x22222222, 0x2222, 0x2222, {2, 2, 2, 2, 2, 2, 2, 2}};
const GUID kFakeRgbGuid = {0x33333333, 0x3333, 0x3333, {3, 3, 3, 3, 3, 3, 3, 3}};
const GUID kFakeMonitorGuid = {0x44444444, 0x4444, 0x4444, {4, 4, 4, 4, 4, 4, 4, 4}};

namespace {

FakeDx* gCurrent = nullptr;

void ZeroDesc(DDSURFACEDESC2* desc) {
    ZeroMemory(desc, sizeof(*desc));
    desc->dwSize = sizeof(*desc);
}

}  // namespace

// --- world -----------------------------------------------------------------

FakeDx::FakeDx() {
    gCurrent = this;
    ZeroMemory(&viewport, sizeof(viewport));
    ZeroMemory(&material, sizeof(material));
    ZeroMemory(&identifier, sizeof(identifier));
    strcpy(identifier.szDriver, "fake.drv");
    strcpy(identifier.szDescription, "Fake Adapter");
    identifier.liDriverVersion.HighPart = 0x00060014;
    identifier.liDriverVersion.LowPart = 0x000A0BCD;
    identifier.dwVendorId = 0x10DE;
    identifier.dwDeviceId = 0x0110;
    identifier.dwSubSysId = 0x1234;
    identifier.dwRevision = 0xA1;
    identifier.guidDeviceIdentifier = kFakeMonitorGuid;
    modes = {{640, 480, 16},  {640, 480, 32}, {800, 600, 16}, {800, 600, 32},
             {1024, 768, 32}, {480, 360, 32}, {480, 360, 16}};
    devices = {{"RGB", MakeDevice(kFakeRgbGuid, false, false)},
               {"HAL", MakeDevice(kFakeHalGuid, true, false)},
               {"T&L HAL", MakeDevice(kFakeTnlGuid, true, true)}};
    deviceCaps = devices[2].desc;
    DDPIXELFORMAT z16;
    ZeroMemory(&z16, sizeof(z16));
    z16.dwSize = sizeof(z16);
    z16.dwFlags = DDPF_ZBUFFER;
    z16.dwZBufferBitDepth = 16;
    z16.dwZBitMask = 0xFFFF;
    DDPIXELFORMAT z24 = z16;
    z24.dwFlags = DDPF_ZBUFFER | DDPF_STENCILBUFFER;
    z24.dwZBufferBitDepth = 32;
    zFormats = {z24, z16};
    displayDevices = {nullptr, &kFakeMonitorGuid};
}

FakeDx::~FakeDx() {
    if (gCurrent == this) gCurrent = nullptr;
}

FakeDx* FakeDx::Current() { return gCurrent; }

D3DDEVICEDESC7 FakeDx::MakeDevice(const GUID& guid, bool hardware, bool tnl, DWORD maxTexture) {
    D3DDEVICEDESC7 d;
    ZeroMemory(&d, sizeof(d));
    d.dwDevCaps =
        (hardware ? D3DDEVCAPS_HWRASTERIZATION : 0) | (tnl ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0);
    d.dpcTriCaps.dwShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB;
    d.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    d.dwMaxTextureWidth = maxTexture;
    d.dwMaxTextureHeight = maxTexture;
    d.dwMaxTextureAspectRatio = 2048;
    d.deviceGUID = guid;
    return d;
}

DDPIXELFORMAT FakeDx::MakeRgbFormat(DWORD bits) {
    DDPIXELFORMAT pf;
    ZeroMemory(&pf, sizeof(pf));
    pf.dwSize = sizeof(pf);
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = bits;
    if (bits == 16) {
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
    } else {
        pf.dwRBitMask = 0xFF0000;
        pf.dwGBitMask = 0xFF00;
        pf.dwBBitMask = 0xFF;
    }
    return pf;
}

void FakeDx::Inject(const std::string& call, HRESULT result, int times) {
    for (int i = 0; i < times; ++i) mResults[call].push_back(result);
}

HRESULT FakeDx::Take(const std::string& call, HRESULT normal) {
    auto it = mResults.find(call);
    if (it == mResults.end() || it->second.empty()) return normal;
    const HRESULT r = it->second.front();
    it->second.pop_front();
    return r;
}

void FakeDx::Log(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    text[sizeof(text) - 1] = '\0';
    calls.push_back(text);
}

int FakeDx::Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

int FakeDx::Find(const std::string& prefix, int from) const {
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

HRESULT FakeDx::CreateDirectDraw(GUID* guid, IDirectDraw7** out) {
    Log("DirectDrawCreateEx %s", guid ? "device" : "default");
    *out = nullptr;
    const HRESULT r = Take("DirectDrawCreateEx");
    if (FAILED(r)) return r;
    ++directDrawCreated;
    directDraw = new FakeDirectDraw(this);
    *out = directDraw;
    return r;
}

HRESULT FakeDx::EnumerateDisplayDevices(LPDDENUMCALLBACKEXA callback, void* context) {
    Log("DirectDrawEnumerateEx");
    char description[] = "Fake display";
    char name[] = "display";
    for (const GUID* g : displayDevices) {
        GUID copy;
        if (g) copy = *g;
        if (!callback(g ? &copy : nullptr, description, name, context, nullptr)) break;
    }
    return DD_OK;
}

// --- DirectDraw ------------------------------------------------------------

FakeDirectDraw::FakeDirectDraw(FakeDx* w) : world(w) { ++world->alive; }

FakeDirectDraw::~FakeDirectDraw() {
    --world->alive;
    if (world->directDraw == this) world->directDraw = nullptr;
}

HRESULT FakeDirectDraw::QueryInterface(REFIID riid, void** out) {
    *out = nullptr;
    if (IsEqualGUID(riid, IID_IDirectDraw7)) {
        AddRef();
        *out = static_cast<IDirectDraw7*>(this);
        return DD_OK;
    }
    if (!IsEqualGUID(riid, IID_IDirect3D7)) return E_NOINTERFACE;
    const HRESULT r = world->Take("dd.QueryInterface");
    if (FAILED(r)) return r;
    *out = static_cast<IDirect3D7*>(new FakeDirect3D(world));
    return r;
}

HRESULT FakeDirectDraw::CreateClipper(DWORD, LPDIRECTDRAWCLIPPER* out, IUnknown*) {
    world->Log("dd.CreateClipper");
    const HRESULT r = world->Take("dd.CreateClipper");
    *out = SUCCEEDED(r) ? new FakeClipper(world) : nullptr;
    return r;
}

HRESULT FakeDirectDraw::CreateSurface(LPDDSURFACEDESC2 in, LPDIRECTDRAWSURFACE7* out, IUnknown*) {
    *out = nullptr;
    DDSURFACEDESC2 desc = *in;
    const DWORD caps = desc.ddsCaps.dwCaps;
    std::string role = "offscreen";
    if (caps & DDSCAPS_PRIMARYSURFACE)
        role = "front";
    else if (caps & DDSCAPS_ZBUFFER)
        role = "zbuffer";
    else if (caps & DDSCAPS_TEXTURE)
        role = "texture";  // render-target textures too
    else if (caps & DDSCAPS_3DDEVICE)
        role = "back";
    world->Log("dd.CreateSurface %s caps=%lx flags=%lx %lux%lu", role.c_str(), caps, desc.dwFlags,
               desc.dwWidth, desc.dwHeight);
    if (world->onCreateSurface) world->onCreateSurface();
    const HRESULT r = world->Take("dd.CreateSurface");
    if (FAILED(r)) return r;
    if (role == "front") {
        desc.dwWidth = world->modeWidth ? world->modeWidth : world->desktopWidth;
        desc.dwHeight = world->modeHeight ? world->modeHeight : world->desktopHeight;
    }
    if (!(desc.dwFlags & DDSD_PIXELFORMAT))
        desc.ddpfPixelFormat =
            FakeDx::MakeRgbFormat(world->modeBits ? world->modeBits : world->screenBits);
    desc.dwFlags |= DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
    FakeSurface* surface = new FakeSurface(world, this, role, desc);
    if (role == "front") {
        world->front = surface;
        if ((caps & DDSCAPS_FLIP) && desc.dwBackBufferCount > 0) {
            DDSURFACEDESC2 backDesc = desc;
            backDesc.ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_FLIP;
            surface->attached = new FakeSurface(world, this, "back", backDesc);
            world->back = surface->attached;
        }
    } else if (role == "back") {
        world->back = surface;
    }
    *out = surface;
    return r;
}

HRESULT FakeDirectDraw::EnumDisplayModes(DWORD, LPDDSURFACEDESC2, LPVOID context,
                                         LPDDENUMMODESCALLBACK2 callback) {
    world->Log("dd.EnumDisplayModes");
    for (const FakeMode& m : world->modes) {
        DDSURFACEDESC2 desc;
        ZeroDesc(&desc);
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = m.width;
        desc.dwHeight = m.height;
        desc.ddpfPixelFormat = FakeDx::MakeRgbFormat(m.bits);
        if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

HRESULT FakeDirectDraw::FlipToGDISurface() {
    world->Log("dd.FlipToGDISurface");
    return DD_OK;
}

HRESULT FakeDirectDraw::GetCaps(LPDDCAPS driver, LPDDCAPS) {
    if (driver) driver->dwVidMemFree = world->vidMemFree;
    return world->Take("dd.GetCaps");
}

HRESULT FakeDirectDraw::GetDisplayMode(LPDDSURFACEDESC2 desc) {
    ZeroDesc(desc);
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc->dwWidth = world->modeWidth ? world->modeWidth : world->desktopWidth;
    desc->dwHeight = world->modeHeight ? world->modeHeight : world->desktopHeight;
    desc->ddpfPixelFormat =
        FakeDx::MakeRgbFormat(world->modeBits ? world->modeBits : world->screenBits);
    return world->Take("dd.GetDisplayMode");
}

HRESULT FakeDirectDraw::RestoreDisplayMode() {
    world->Log("dd.RestoreDisplayMode");
    return DD_OK;
}

HRESULT FakeDirectDraw::SetCooperativeLevel(HWND w, DWORD flags) {
    world->Log("dd.SetCooperativeLevel %lx", flags);
    const HRESULT r = world->Take("dd.SetCooperativeLevel");
    if (SUCCEEDED(r)) {
        window = w;
        world->cooperativeFlags = flags;
    }
    return r;
}

HRESULT FakeDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) {
    world->Log("dd.SetDisplayMode %lux%lux%lu", width, height, bits);
    const HRESULT r = world->Take("dd.SetDisplayMode");
    if (SUCCEEDED(r)) {
        world->modeWidth = width;
        world->modeHeight = height;
        world->modeBits = bits;
    }
    return r;
}

HRESULT FakeDirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE) {
    world->Log("dd.WaitForVerticalBlank %lx", flags);
    return DD_OK;
}

HRESULT FakeDirectDraw::GetAvailableVidMem(LPDDSCAPS2, LPDWORD total, LPDWORD free) {
    if (total) *total = world->vidMemFree * 2;
    if (free) *free = world->vidMemFree;
    return DD_OK;
}

HRESULT FakeDirectDraw::RestoreAllSurfaces() {
    world->Log("dd.RestoreAllSurfaces");
    return world->Take("dd.RestoreAllSurfaces");
}

HRESULT FakeDirectDraw::TestCooperativeLevel() {
    world->Log("dd.TestCooperativeLevel");
    return world->Take("dd.TestCooperativeLevel");
}

HRESULT FakeDirectDraw::GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 id, DWORD) {
    *id = world->identifier;
    return world->Take("dd.GetDeviceIdentifier");
}

// --- surfaces --------------------------------------------------------------

namespace {

int LowBit(DWORD mask) {
    int n = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

int Bits(DWORD mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// The channel of pixel under mask as 8 bits, its bits at the top of the byte.
DWORD Unpack(DWORD pixel, DWORD mask) {
    if (!mask) return 0;
    const int n = Bits(mask);
    const DWORD v = (pixel & mask) >> LowBit(mask);
    return (n >= 8 ? v >> (n - 8) : v << (8 - n)) & 0xFF;
}

DWORD Pack(DWORD byte, DWORD mask) {
    if (!mask) return 0;
    const int n = Bits(mask);
    const DWORD v = n >= 8 ? byte << (n - 8) : byte >> (8 - n);
    return (v << LowBit(mask)) & mask;
}

bool ClipRect(RECT* r, LONG width, LONG height) {
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    if (r->right > width) r->right = width;
    if (r->bottom > height) r->bottom = height;
    return r->left < r->right && r->top < r->bottom;
}

}  // namespace

FakeSurface::FakeSurface(FakeDx* w, FakeDirectDraw* o, const std::string& r,
                         const DDSURFACEDESC2& d)
    : world(w), owner(o), role(r), desc(d) {
    ++world->alive;
    const int bytes = BytesPerPixel();
    if (!world->keepPixels || role == "zbuffer" || bytes == 0 || desc.dwWidth == 0 ||
        desc.dwHeight == 0)
        return;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info;
    ZeroMemory(&info, sizeof(info));
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = static_cast<LONG>(desc.dwWidth);
    info.header.biHeight = -static_cast<LONG>(desc.dwHeight);  // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bytes * 8);
    info.header.biCompression = bytes == 3 ? BI_RGB : BI_BITFIELDS;
    info.masks[0] = pf.dwRBitMask;
    info.masks[1] = pf.dwGBitMask;
    info.masks[2] = pf.dwBBitMask;
    void* bits = nullptr;
    mDib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                            nullptr, 0);
    mPitch = (static_cast<LONG>(desc.dwWidth) * bytes + 3) & ~3;
    if (mDib && bits) {
        mBits = static_cast<BYTE*>(bits);
    } else {
        if (mDib) DeleteObject(mDib);
        mDib = nullptr;
        mMemory.assign(static_cast<size_t>(mPitch) * desc.dwHeight, 0);
        mBits = mMemory.data();
    }
    ZeroMemory(mBits, static_cast<size_t>(mPitch) * desc.dwHeight);
}

FakeSurface::~FakeSurface() {
    if (mDc) {
        SelectObject(mDc, mOldBitmap);
        DeleteDC(mDc);
    }
    if (mDib) DeleteObject(mDib);
    if (attached) attached->Release();
    if (zBuffer) zBuffer->Release();
    if (clipper) clipper->Release();
    if (world->front == this) world->front = nullptr;
    if (world->back == this) world->back = nullptr;
    --world->alive;
}

HRESULT FakeSurface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) {
    world->Log("%s.AddAttachedSurface", role.c_str());
    const HRESULT r = world->Take(role + ".AddAttachedSurface");
    if (FAILED(r)) return r;
    surface->AddRef();
    if (zBuffer) zBuffer->Release();
    zBuffer = surface;
    return r;
}

HRESULT FakeSurface::Blt(LPRECT dest, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                         LPDDBLTFX fx) {
    RECT r = {0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
    if (dest) r = *dest;
    world->Log("%s.Blt %ld,%ld,%ld,%ld flags=%lx%s", role.c_str(), r.left, r.top, r.right, r.bottom,
               flags, source ? " from surface" : "");
    const HRESULT result = world->Take(role + ".Blt");
    if (SUCCEEDED(result) && (flags & DDBLT_COLORFILL) && fx) {
        world->fills.push_back({role, r, fx->dwFillColor});
        FillRaw(&r, fx->dwFillColor);
    }
    FakeSurface* from = dynamic_cast<FakeSurface*>(source);
    if (SUCCEEDED(result) && mBits && from && from->mBits) {
        RECT s = {0, 0, static_cast<LONG>(from->desc.dwWidth),
                  static_cast<LONG>(from->desc.dwHeight)};
        if (sourceRect) s = *sourceRect;
        CopyFrom(from, r, s, (flags & DDBLT_KEYSRC) != 0);
    }
    return result;
}

HRESULT FakeSurface::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                             DWORD flags) {
    world->Log("%s.BltFast %lu,%lu flags=%lx", role.c_str(), x, y, flags);
    const HRESULT result = world->Take(role + ".BltFast");
    FakeSurface* from = dynamic_cast<FakeSurface*>(source);
    if (SUCCEEDED(result) && mBits && from && from->mBits) {
        RECT s = {0, 0, static_cast<LONG>(from->desc.dwWidth),
                  static_cast<LONG>(from->desc.dwHeight)};
        if (sourceRect) s = *sourceRect;
        const RECT d = {static_cast<LONG>(x), static_cast<LONG>(y),
                        static_cast<LONG>(x) + s.right - s.left,
                        static_cast<LONG>(y) + s.bottom - s.top};
        CopyFrom(from, d, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
    }
    return result;
}

int FakeSurface::BytesPerPixel() const {
    if (!(desc.ddpfPixelFormat.dwFlags & DDPF_RGB)) return 0;
    switch (desc.ddpfPixelFormat.dwRGBBitCount) {
        case 15:
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

DWORD FakeSurface::Raw(int x, int y) const {
    GdiFlush();
    return Peek(x, y);
}

DWORD FakeSurface::Peek(int x, int y) const {
    if (!mBits || x < 0 || y < 0 || x >= static_cast<int>(desc.dwWidth) ||
        y >= static_cast<int>(desc.dwHeight))
        return 0;
    const int bytes = BytesPerPixel();
    const BYTE* p = mBits + static_cast<size_t>(y) * mPitch + static_cast<size_t>(x) * bytes;
    DWORD v = 0;
    for (int k = 0; k < bytes; ++k) v |= static_cast<DWORD>(p[k]) << (8 * k);
    return v;
}

void FakeSurface::SetRaw(int x, int y, DWORD value) {
    if (!mBits || x < 0 || y < 0 || x >= static_cast<int>(desc.dwWidth) ||
        y >= static_cast<int>(desc.dwHeight))
        return;
    const int bytes = BytesPerPixel();
    BYTE* p = mBits + static_cast<size_t>(y) * mPitch + static_cast<size_t>(x) * bytes;
    for (int k = 0; k < bytes; ++k) p[k] = static_cast<BYTE>(value >> (8 * k));
}

DWORD FakeSurface::ToRgb(DWORD raw) const {
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    return Unpack(raw, pf.dwRBitMask) << 16 | Unpack(raw, pf.dwGBitMask) << 8 |
           Unpack(raw, pf.dwBBitMask);
}

DWORD FakeSurface::FromArgb(DWORD argb) const {
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const DWORD alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? Pack(argb >> 24, pf.dwRGBAlphaBitMask) : 0;
    return Pack((argb >> 16) & 0xFF, pf.dwRBitMask) | Pack((argb >> 8) & 0xFF, pf.dwGBitMask) |
           Pack(argb & 0xFF, pf.dwBBitMask) | alpha;
}

void FakeSurface::FillRaw(const RECT* rect, DWORD value) {
    RECT r = {0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
    if (rect) r = *rect;
    if (!mBits || !ClipRect(&r, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)))
        return;
    GdiFlush();
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) SetRaw(x, y, value);
}

void FakeSurface::CopyFrom(FakeSurface* source, RECT to, RECT from, bool keyed) {
    const LONG toW = to.right - to.left, toH = to.bottom - to.top;
    const LONG fromW = from.right - from.left, fromH = from.bottom - from.top;
    if (toW <= 0 || toH <= 0 || fromW <= 0 || fromH <= 0) return;
    GdiFlush();
    const DDPIXELFORMAT& in = source->desc.ddpfPixelFormat;
    const DDPIXELFORMAT& out = desc.ddpfPixelFormat;
    const bool same = in.dwRGBBitCount == out.dwRGBBitCount && in.dwRBitMask == out.dwRBitMask &&
                      in.dwGBitMask == out.dwGBitMask && in.dwBBitMask == out.dwBBitMask &&
                      in.dwRGBAlphaBitMask == out.dwRGBAlphaBitMask;
    const bool useKey = keyed && source->hasSourceKey;
    const LONG width = static_cast<LONG>(desc.dwWidth), height = static_cast<LONG>(desc.dwHeight);
    for (LONG y = to.top; y < to.bottom; ++y) {
        if (y < 0 || y >= height) continue;
        const LONG sy = from.top + (y - to.top) * fromH / toH;
        for (LONG x = to.left; x < to.right; ++x) {
            if (x < 0 || x >= width) continue;
            const LONG sx = from.left + (x - to.left) * fromW / toW;
            if (sx < 0 || sy < 0 || sx >= static_cast<LONG>(source->desc.dwWidth) ||
                sy >= static_cast<LONG>(source->desc.dwHeight))
                continue;
            const DWORD v = source->Peek(sx, sy);
            if (useKey && v >= source->sourceKey.dwColorSpaceLowValue &&
                v <= source->sourceKey.dwColorSpaceHighValue)
                continue;
            if (same) {
                SetRaw(x, y, v);
                continue;
            }
            const DWORD alpha = (in.dwFlags & DDPF_ALPHAPIXELS) ? Unpack(v, in.dwRGBAlphaBitMask)
                                                                 : 0xFF;
            SetRaw(x, y, FromArgb(alpha << 24 | source->ToRgb(v)));
        }
    }
}

HRESULT FakeSurface::Lock(LPRECT, LPDDSURFACEDESC2 out, DWORD flags, HANDLE) {
    if (!mBits) return E_NOTIMPL;
    world->Log("%s.Lock %lx", role.c_str(), flags);
    const HRESULT r = world->Take(role + ".Lock");
    if (FAILED(r)) return r;
    GdiFlush();
    ++locks;
    *out = desc;
    out->dwFlags |= DDSD_PITCH | DDSD_LPSURFACE;
    out->lPitch = mPitch;
    out->lpSurface = mBits;
    return r;
}

HRESULT FakeSurface::Unlock(LPRECT) {
    if (!mBits) return E_NOTIMPL;
    if (locks > 0) --locks;
    return DD_OK;
}

HRESULT FakeSurface::GetDC(HDC* out) {
    *out = nullptr;
    if (!mDib || mDc) return mDc ? DDERR_DCALREADYCREATED : E_NOTIMPL;
    world->Log("%s.GetDC", role.c_str());
    const HRESULT r = world->Take(role + ".GetDC");
    if (FAILED(r)) return r;
    mDc = CreateCompatibleDC(nullptr);
    mOldBitmap = SelectObject(mDc, mDib);
    *out = mDc;
    return r;
}

HRESULT FakeSurface::ReleaseDC(HDC dc) {
    if (!mDc || dc != mDc) return DDERR_INVALIDPARAMS;
    GdiFlush();
    SelectObject(mDc, mOldBitmap);
    DeleteDC(mDc);
    mDc = nullptr;
    return DD_OK;
}

HRESULT FakeSurface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
    world->Log("%s.SetColorKey %lx %lx", role.c_str(), flags, key ? key->dwColorSpaceLowValue : 0);
    const HRESULT r = world->Take(role + ".SetColorKey");
    if (FAILED(r)) return r;
    if (flags & DDCKEY_SRCBLT) {
        hasSourceKey = key != nullptr;
        if (key) sourceKey = *key;
    }
    return r;
}

HRESULT FakeSurface::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
    if (!(flags & DDCKEY_SRCBLT) || !hasSourceKey) return DDERR_NOCOLORKEY;
    *key = sourceKey;
    return DD_OK;
}

HRESULT FakeSurface::Flip(LPDIRECTDRAWSURFACE7, DWORD flags) {
    world->Log("%s.Flip %lx", role.c_str(), flags);
    return world->Take(role + ".Flip");
}

HRESULT FakeSurface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) {
    *out = nullptr;
    const HRESULT r = world->Take(role + ".GetAttachedSurface");
    if (FAILED(r)) return r;
    if ((caps->dwCaps & DDSCAPS_BACKBUFFER) && attached) {
        attached->AddRef();
        *out = attached;
        return r;
    }
    if ((caps->dwCaps & DDSCAPS_ZBUFFER) && zBuffer) {
        zBuffer->AddRef();
        *out = zBuffer;
        return r;
    }
    return DDERR_NOTFOUND;
}

HRESULT FakeSurface::GetFlipStatus(DWORD) { return world->Take(role + ".GetFlipStatus"); }

HRESULT FakeSurface::GetPixelFormat(LPDDPIXELFORMAT format) {
    *format = desc.ddpfPixelFormat;
    return DD_OK;
}

HRESULT FakeSurface::GetSurfaceDesc(LPDDSURFACEDESC2 out) {
    *out = desc;
    return DD_OK;
}

HRESULT FakeSurface::IsLost() { return DD_OK; }

HRESULT FakeSurface::Restore() {
    world->Log("%s.Restore", role.c_str());
    return DD_OK;
}

HRESULT FakeSurface::SetClipper(LPDIRECTDRAWCLIPPER c) {
    world->Log("%s.SetClipper", role.c_str());
    const HRESULT r = world->Take(role + ".SetClipper");
    if (FAILED(r)) return r;
    c->AddRef();
    if (clipper) clipper->Release();
    clipper = c;
    return r;
}

HRESULT FakeSurface::GetDDInterface(LPVOID* out) {
    owner->AddRef();
    *out = static_cast<IDirectDraw7*>(owner);
    return DD_OK;
}

// --- clipper ---------------------------------------------------------------

FakeClipper::FakeClipper(FakeDx* w) : world(w) { ++world->alive; }

FakeClipper::~FakeClipper() { --world->alive; }

HRESULT FakeClipper::SetHWnd(DWORD, HWND w) {
    world->Log("clipper.SetHWnd");
    window = w;
    return world->Take("clipper.SetHWnd");
}

// --- Direct3D --------------------------------------------------------------

FakeDirect3D::FakeDirect3D(FakeDx* w) : world(w) { ++world->alive; }

FakeDirect3D::~FakeDirect3D() { --world->alive; }

HRESULT FakeDirect3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) {
    world->Log("d3d.EnumDevices");
    for (FakeDeviceEntry& e : world->devices) {
        char description[64];
        snprintf(description, sizeof(description), "%s", e.name.c_str());
        if (callback(description, description, &e.desc, context) == D3DENUMRET_CANCEL) break;
    }
    return DD_OK;
}

HRESULT FakeDirect3D::CreateDevice(REFCLSID guid, IDirectDrawSurface7* surface,
                                   IDirect3DDevice7** out) {
    *out = nullptr;
    const char* name = IsEqualGUID(guid, kFakeTnlGuid)   ? "tnl"
                       : IsEqualGUID(guid, kFakeHalGuid) ? "hal"
                       : IsEqualGUID(guid, kFakeRgbGuid) ? "rgb"
                                                         : "other";
    world->Log("d3d.CreateDevice %s", name);
    const HRESULT r = world->Take("d3d.CreateDevice");
    if (FAILED(r)) return r;
    world->device = new FakeDevice(world, surface);
    *out = world->device;
    return r;
}

HRESULT FakeDirect3D::EnumZBufferFormats(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                         void* context) {
    for (DDPIXELFORMAT& f : world->zFormats)
        if (callback(&f, context) == D3DENUMRET_CANCEL) break;
    return DD_OK;
}

// --- device ----------------------------------------------------------------

FakeDevice::FakeDevice(FakeDx* w, IDirectDrawSurface7* t) : world(w), target(t) {
    ++world->alive;
    target->AddRef();
}

FakeDevice::~FakeDevice() {
    target->Release();
    if (world->device == this) world->device = nullptr;
    --world->alive;
}

HRESULT FakeDevice::GetCaps(D3DDEVICEDESC7* desc) {
    *desc = world->deviceCaps;
    return world->Take("device.GetCaps");
}

HRESULT FakeDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
    for (DDPIXELFORMAT& f : world->textureFormats)
        if (callback(&f, context) == D3DENUMRET_CANCEL) break;
    return DD_OK;
}

HRESULT FakeDevice::BeginScene() {
    world->Log("device.BeginScene");
    return world->Take("device.BeginScene");
}

HRESULT FakeDevice::EndScene() {
    world->Log("device.EndScene");
    return world->Take("device.EndScene");
}

HRESULT FakeDevice::SetRenderTarget(IDirectDrawSurface7*, DWORD) {
    world->Log("device.SetRenderTarget");
    return DD_OK;
}

HRESULT FakeDevice::GetRenderTarget(IDirectDrawSurface7** surface) {
    target->AddRef();
    *surface = target;
    return DD_OK;
}

HRESULT FakeDevice::Clear(DWORD count, D3DRECT*, DWORD flags, D3DCOLOR, D3DVALUE z, DWORD) {
    world->Log("device.Clear %lu %lx %g", count, flags, static_cast<double>(z));
    return world->Take("device.Clear");
}

HRESULT FakeDevice::SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    world->Log("device.SetTransform %d", static_cast<int>(state));
    world->transforms[state] = *matrix;
    return world->Take("device.SetTransform");
}

HRESULT FakeDevice::SetViewport(D3DVIEWPORT7* data) {
    world->Log("device.SetViewport %lu,%lu,%lu,%lu", data->dwX, data->dwY, data->dwWidth,
               data->dwHeight);
    const HRESULT r = world->Take("device.SetViewport");
    if (SUCCEEDED(r)) world->viewport = *data;
    return r;
}

HRESULT FakeDevice::GetViewport(D3DVIEWPORT7* data) {
    *data = world->viewport;
    return DD_OK;
}

HRESULT FakeDevice::SetMaterial(D3DMATERIAL7* data) {
    world->Log("device.SetMaterial");
    world->material = *data;
    return world->Take("device.SetMaterial");
}

HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    world->Log("device.RS %d=%lu", static_cast<int>(state), value);
    world->renderStates[state] = value;
    return world->Take("device.SetRenderState");
}

HRESULT FakeDevice::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
    *value = world->renderStates[state];
    return DD_OK;
}

HRESULT FakeDevice::DrawPrimitive(D3DPRIMITIVETYPE primitive, DWORD fvf, void* vertices,
                                  DWORD count, DWORD) {
    world->Log("device.DrawPrimitive %d %lx %lu", static_cast<int>(primitive), fvf, count);
    const HRESULT r = world->Take("device.DrawPrimitive");
    FakeDraw d;
    d.primitive = primitive;
    d.fvf = fvf;
    d.count = count;
    const BYTE* bytes = static_cast<const BYTE*>(vertices);
    d.bytes.assign(bytes, bytes + count * 32);
    d.renderStates = world->renderStates;
    d.stageStates = world->stageStates;
    d.texture = world->boundTexture;
    d.transforms = world->transforms;
    world->draws.push_back(d);
    return r;
}

HRESULT FakeDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitive, DWORD fvf, void* vertices,
                                         DWORD count, WORD* indices, DWORD indexCount, DWORD) {
    world->Log("device.DrawIndexedPrimitive %d %lx %lu %lu", static_cast<int>(primitive), fvf,
               count, indexCount);
    const HRESULT r = world->Take("device.DrawIndexedPrimitive");
    FakeDraw d;
    d.primitive = primitive;
    d.fvf = fvf;
    d.count = count;
    const BYTE* bytes = static_cast<const BYTE*>(vertices);
    d.bytes.assign(bytes, bytes + count * 32);
    d.indices.assign(indices, indices + indexCount);
    d.renderStates = world->renderStates;
    d.stageStates = world->stageStates;
    d.texture = world->boundTexture;
    d.transforms = world->transforms;
    world->draws.push_back(d);
    return r;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirectDrawSurface7* surface) {
    world->Log("device.SetTexture %lu %s", stage, surface ? "surface" : "none");
    world->boundTexture = surface;
    return world->Take("device.SetTexture");
}

HRESULT FakeDevice::GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
    *value = world->stageStates[state];
    return DD_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    world->Log("device.TSS %lu %d=%lu", stage, static_cast<int>(state), value);
    world->stageStates[state] = value;
    return world->Take("device.SetTextureStageState");
}
