// Test doubles of DirectDraw 7 and Direct3D 7 for the branches a virtual X
// display cannot produce (full screen, other depths, lost surfaces, out of
// video memory, refused devices). One FakeDx "world" holds the configuration,
// the results to inject, the journal of calls and the device state; the
// doubles are made through TestDisplayHost::CreateDirectDraw.
#ifndef VELM_TESTS_GRAPHICS_WIN32_FAKEDX_H
#define VELM_TESTS_GRAPHICS_WIN32_FAKEDX_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/framework/graphics/win32/FakeDxBase.h"

class FakeDirectDraw;
class FakeSurface;
class FakeDevice;

struct FakeMode {
    DWORD width, height, bits;
};

struct FakeDeviceEntry {
    std::string name;
    D3DDEVICEDESC7 desc;
};

struct FakeDraw {
    DWORD primitive;
    DWORD fvf;
    DWORD count;
    std::vector<BYTE> bytes;  // count x 32 bytes
    std::vector<WORD> indices;
    // The device state the draw was made with.
    std::map<DWORD, DWORD> renderStates;
    std::map<DWORD, DWORD> stageStates;
    IDirectDrawSurface7* texture = nullptr;
    std::map<int, D3DMATRIX> transforms;
};

struct FakeFill {
    std::string target;  // role of the surface
    RECT rect;
    DWORD colour;
};

// The GUIDs the doubles give their devices.
extern const GUID kFakeHalGuid;
extern const GUID kFakeTnlGuid;
extern const GUID kFakeRgbGuid;
extern const GUID kFakeMonitorGuid;

class FakeDx {
public:
    FakeDx();
    ~FakeDx();
    static FakeDx* Current();

    // --- configuration ------------------------------------------------------
    DWORD desktopWidth = 1024, desktopHeight = 768;
    DWORD screenBits = 32;  // the display mode's depth
    DWORD vidMemFree = 64u << 20;
    // Surfaces made from now on keep pixels (a GDI DIB section each): Lock,
    // GetDC, colour fills and blits (stretched, converted between formats,
    // source colour key) then act on them as DirectDraw does. Off, a surface
    // has no memory and refuses Lock and GetDC.
    bool keepPixels = false;
    // Called by IDirectDraw7::CreateSurface before it makes a surface (a
    // caller entered again from inside DirectDraw).
    std::function<void()> onCreateSurface;
    std::vector<FakeMode> modes;           // EnumDisplayModes
    std::vector<FakeDeviceEntry> devices;  // EnumDevices
    std::vector<DDPIXELFORMAT> zFormats;
    std::vector<DDPIXELFORMAT> textureFormats;
    D3DDEVICEDESC7 deviceCaps;  // IDirect3DDevice7::GetCaps
    DDDEVICEIDENTIFIER2 identifier;
    // DirectDrawEnumerateEx entries in order; null = the default device.
    std::vector<const GUID*> displayDevices;

    // A device description: hardware (with or without T&L) or software.
    static D3DDEVICEDESC7 MakeDevice(const GUID& guid, bool hardware, bool tnl,
                                     DWORD maxTexture = 2048);
    static DDPIXELFORMAT MakeRgbFormat(DWORD bits);

    // --- results ------------------------------------------------------------
    // The next calls of `call` answer these results in order (the normal
    // answer afterwards). Call names: "DirectDrawCreateEx",
    // "dd.<Method>", "<role>.<Method>" for surfaces (roles "front", "back",
    // "offscreen", "zbuffer", "texture"), "clipper.SetHWnd",
    // "d3d.<Method>", "device.<Method>" ("<role>.Lock" and "<role>.GetDC"
    // refuse a surface that keeps pixels).
    void Inject(const std::string& call, HRESULT result, int times = 1);
    HRESULT Take(const std::string& call, HRESULT normal = DD_OK);

    // --- journal ------------------------------------------------------------
    std::vector<std::string> calls;
    void Log(const char* format, ...);
    int Count(const std::string& prefix) const;
    bool Has(const std::string& prefix) const { return Count(prefix) > 0; }
    // Index of the first entry that begins with prefix at or after from, or -1.
    int Find(const std::string& prefix, int from = 0) const;

    // --- state --------------------------------------------------------------
    std::map<DWORD, DWORD> renderStates;
    std::map<DWORD, DWORD> stageStates;
    D3DVIEWPORT7 viewport;
    std::map<int, D3DMATRIX> transforms;
    D3DMATERIAL7 material;
    IDirectDrawSurface7* boundTexture = nullptr;
    std::vector<FakeDraw> draws;
    std::vector<FakeFill> fills;
    DWORD cooperativeFlags = 0;
    DWORD modeWidth = 0, modeHeight = 0, modeBits = 0;
    int directDrawCreated = 0;
    int alive = 0;  // doubles not yet deleted
    FakeDirectDraw* directDraw = nullptr;
    FakeSurface* front = nullptr;
    FakeSurface* back = nullptr;
    FakeDevice* device = nullptr;

    HRESULT CreateDirectDraw(GUID* guid, IDirectDraw7** out);
    HRESULT EnumerateDisplayDevices(LPDDENUMCALLBACKEXA callback, void* context);

private:
    std::map<std::string, std::deque<HRESULT>> mResults;
};

class FakeDirectDraw : public FakeDirectDraw7Base {
public:
    explicit FakeDirectDraw(FakeDx* world);
    ~FakeDirectDraw() override;
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override;
    STDMETHOD(CreateClipper)(DWORD flags, LPDIRECTDRAWCLIPPER* out, IUnknown*) override;
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* out, IUnknown*) override;
    STDMETHOD(EnumDisplayModes)
    (DWORD, LPDDSURFACEDESC2, LPVOID context, LPDDENUMMODESCALLBACK2 callback) override;
    STDMETHOD(FlipToGDISurface)() override;
    STDMETHOD(GetCaps)(LPDDCAPS driver, LPDDCAPS hel) override;
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2 desc) override;
    STDMETHOD(RestoreDisplayMode)() override;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override;
    STDMETHOD(SetDisplayMode)(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) override;
    STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE) override;
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2, LPDWORD total, LPDWORD free) override;
    STDMETHOD(RestoreAllSurfaces)() override;
    STDMETHOD(TestCooperativeLevel)() override;
    STDMETHOD(GetDeviceIdentifier)(LPDDDEVICEIDENTIFIER2 id, DWORD) override;

    FakeDx* world;
    HWND window = nullptr;
};

class FakeSurface : public FakeDirectDrawSurface7Base {
public:
    FakeSurface(FakeDx* world, FakeDirectDraw* owner, const std::string& role,
                const DDSURFACEDESC2& desc);
    ~FakeSurface() override;
    STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE7 surface) override;
    STDMETHOD(Blt)
    (LPRECT dest, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
     LPDDBLTFX fx) override;
    STDMETHOD(BltFast)
    (DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags) override;
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE7, DWORD flags) override;
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) override;
    STDMETHOD(GetFlipStatus)(DWORD flags) override;
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT format) override;
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 desc) override;
    STDMETHOD(IsLost)() override;
    STDMETHOD(Restore)() override;
    STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER clipper) override;
    STDMETHOD(GetDDInterface)(LPVOID* out) override;
    STDMETHOD(Lock)(LPRECT, LPDDSURFACEDESC2 out, DWORD flags, HANDLE) override;
    STDMETHOD(Unlock)(LPRECT) override;
    STDMETHOD(GetDC)(HDC* out) override;
    STDMETHOD(ReleaseDC)(HDC dc) override;
    STDMETHOD(SetColorKey)(DWORD flags, LPDDCOLORKEY key) override;
    STDMETHOD(GetColorKey)(DWORD flags, LPDDCOLORKEY key) override;

    // Pixels (surfaces that keep them): the raw value at (x, y), and the
    // colour as 0xRRGGBB with each channel's bits at the top of its byte.
    bool HasPixels() const { return mBits != nullptr; }
    DWORD Raw(int x, int y) const;
    void SetRaw(int x, int y, DWORD value);
    DWORD Rgb(int x, int y) const { return ToRgb(Raw(x, y)); }
    DWORD ToRgb(DWORD raw) const;
    // colour (0xAARRGGBB) in this surface's format, and back: what the
    // surface can hold of it.
    DWORD FromArgb(DWORD argb) const;
    DWORD Quantised(DWORD rgb) const { return ToRgb(FromArgb(0xFF000000u | rgb)); }
    // Fills rect (whole surface: null) with a raw value.
    void FillRaw(const RECT* rect, DWORD value);
    FakeDx* world;
    FakeDirectDraw* owner;
    std::string role;
    DDSURFACEDESC2 desc;
    FakeSurface* attached = nullptr;  // the flip chain's back buffer
    IDirectDrawSurface7* zBuffer = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    // The source colour key (DDCKEY_SRCBLT), when set.
    bool hasSourceKey = false;
    DDCOLORKEY sourceKey = {0, 0};
    int locks = 0;

private:
    // Copies source's rect from into rect to of this surface (both clipped
    // to their surfaces), stretching by nearest pixel and honouring the
    // source key when keyed.
    void CopyFrom(FakeSurface* source, RECT to, RECT from, bool keyed);
    int BytesPerPixel() const;
    // Raw without flushing GDI first.
    DWORD Peek(int x, int y) const;

    HBITMAP mDib = nullptr;
    std::vector<BYTE> mMemory;  // when no DIB section takes the format
    BYTE* mBits = nullptr;
    LONG mPitch = 0;
    HDC mDc = nullptr;
    HGDIOBJ mOldBitmap = nullptr;
};

class FakeClipper : public FakeDirectDrawClipperBase {
public:
    explicit FakeClipper(FakeDx* world);
    ~FakeClipper() override;
    STDMETHOD(SetHWnd)(DWORD flags, HWND window) override;

    FakeDx* world;
    HWND window = nullptr;
};

class FakeDirect3D : public FakeDirect3D7Base {
public:
    explicit FakeDirect3D(FakeDx* world);
    ~FakeDirect3D() override;
    STDMETHOD(EnumDevices)(LPD3DENUMDEVICESCALLBACK7 callback, void* context) override;
    STDMETHOD(CreateDevice)
    (REFCLSID guid, IDirectDrawSurface7* surface, IDirect3DDevice7** out) override;
    STDMETHOD(EnumZBufferFormats)
    (REFCLSID guid, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;

    FakeDx* world;
};

class FakeDevice : public FakeDirect3DDevice7Base {
public:
    FakeDevice(FakeDx* world, IDirectDrawSurface7* target);
    ~FakeDevice() override;
    STDMETHOD(GetCaps)(D3DDEVICEDESC7* desc) override;
    STDMETHOD(EnumTextureFormats)(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    STDMETHOD(BeginScene)() override;
    STDMETHOD(EndScene)() override;
    STDMETHOD(SetRenderTarget)(IDirectDrawSurface7* surface, DWORD) override;
    STDMETHOD(GetRenderTarget)(IDirectDrawSurface7** surface) override;
    STDMETHOD(Clear)
    (DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD stencil) override;
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    STDMETHOD(SetViewport)(D3DVIEWPORT7* data) override;
    STDMETHOD(GetViewport)(D3DVIEWPORT7* data) override;
    STDMETHOD(SetMaterial)(D3DMATERIAL7* data) override;
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE state, DWORD value) override;
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE state, LPDWORD value) override;
    STDMETHOD(DrawPrimitive)
    (D3DPRIMITIVETYPE primitive, DWORD fvf, void* vertices, DWORD count, DWORD flags) override;
    STDMETHOD(DrawIndexedPrimitive)
    (D3DPRIMITIVETYPE primitive, DWORD fvf, void* vertices, DWORD count, WORD* indices,
     DWORD indexCount, DWORD flags) override;
    STDMETHOD(SetTexture)(DWORD stage, IDirectDrawSurface7* surface) override;
    STDMETHOD(GetTextureStageState)
    (DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override;
    STDMETHOD(SetTextureStageState)
    (DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;

    FakeDx* world;
    IDirectDrawSurface7* target;
};

#endif  // VELM_TESTS_GRAPHICS_WIN32_FAKEDX_H
