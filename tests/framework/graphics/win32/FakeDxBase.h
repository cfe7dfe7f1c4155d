// Base classes of the test doubles for the DirectDraw 7 and Direct3D 7
// interfaces: one override per interface method, each answering E_NOTIMPL
// until a double overrides it; the reference count deletes the object when
// it reaches 0.
#ifndef VELM_TESTS_GRAPHICS_WIN32_FAKEDXBASE_H
#define VELM_TESTS_GRAPHICS_WIN32_FAKEDXBASE_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

class FakeDirectDraw7Base : public IDirectDraw7 {
public:
    virtual ~FakeDirectDraw7Base() {}
    STDMETHOD(QueryInterface)(REFIID, void **out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(Compact)() override { return E_NOTIMPL; }
    STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER *, IUnknown *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(CreatePalette)(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE *, IUnknown *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(CreateSurface)(LPDDSURFACEDESC2, LPDIRECTDRAWSURFACE7 *, IUnknown *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7 *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override {
        return E_NOTIMPL;
    }
    STDMETHOD(FlipToGDISurface)() override { return E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDDCAPS, LPDDCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE7 *) override { return E_NOTIMPL; }
    STDMETHOD(GetMonitorFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetScanLine)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVerticalBlankStatus)(WINBOOL *) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(GUID *) override { return E_NOTIMPL; }
    STDMETHOD(RestoreDisplayMode)() override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetDisplayMode)(DWORD, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WaitForVerticalBlank)(DWORD, HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2, LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetSurfaceFromDC)(HDC, LPDIRECTDRAWSURFACE7 *) override { return E_NOTIMPL; }
    STDMETHOD(RestoreAllSurfaces)() override { return E_NOTIMPL; }
    STDMETHOD(TestCooperativeLevel)() override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceIdentifier)(LPDDDEVICEIDENTIFIER2, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(StartModeTest)(LPSIZE, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EvaluateMode)(DWORD, DWORD *) override { return E_NOTIMPL; }
    ULONG RefCount() const { return mRefs; }

protected:
    ULONG mRefs = 1;
};

class FakeDirectDrawSurface7Base : public IDirectDrawSurface7 {
public:
    virtual ~FakeDirectDrawSurface7Base() {}
    STDMETHOD(QueryInterface)(REFIID, void **out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    STDMETHOD(AddOverlayDirtyRect)(LPRECT) override { return E_NOTIMPL; }
    STDMETHOD(Blt)(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override {
        return E_NOTIMPL;
    }
    STDMETHOD(BltBatch)(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BltFast)(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DeleteAttachedSurface)(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    STDMETHOD(EnumAttachedSurfaces)(LPVOID, LPDDENUMSURFACESCALLBACK7) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumOverlayZOrders)(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE7, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS2, LPDIRECTDRAWSURFACE7 *) override { return E_NOTIMPL; }
    STDMETHOD(GetBltStatus)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDDSCAPS2) override { return E_NOTIMPL; }
    STDMETHOD(GetClipper)(LPDIRECTDRAWCLIPPER *) override { return E_NOTIMPL; }
    STDMETHOD(GetColorKey)(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    STDMETHOD(GetDC)(HDC *) override { return E_NOTIMPL; }
    STDMETHOD(GetFlipStatus)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetOverlayPosition)(LPLONG, LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetPalette)(LPDIRECTDRAWPALETTE *) override { return E_NOTIMPL; }
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTDRAW, LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    STDMETHOD(IsLost)() override { return E_NOTIMPL; }
    STDMETHOD(Lock)(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(ReleaseDC)(HDC) override { return E_NOTIMPL; }
    STDMETHOD(Restore)() override { return E_NOTIMPL; }
    STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
    STDMETHOD(SetColorKey)(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    STDMETHOD(SetOverlayPosition)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
    STDMETHOD(Unlock)(LPRECT) override { return E_NOTIMPL; }
    STDMETHOD(UpdateOverlay)(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) override {
        return E_NOTIMPL;
    }
    STDMETHOD(UpdateOverlayDisplay)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(UpdateOverlayZOrder)(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    STDMETHOD(GetDDInterface)(LPVOID *) override { return E_NOTIMPL; }
    STDMETHOD(PageLock)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(PageUnlock)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetSurfaceDesc)(LPDDSURFACEDESC2, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetPrivateData)(REFGUID, LPVOID, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetPrivateData)(REFGUID, LPVOID, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetUniquenessValue)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(ChangeUniquenessValue)() override { return E_NOTIMPL; }
    STDMETHOD(SetPriority)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetPriority)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetLOD)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetLOD)(LPDWORD) override { return E_NOTIMPL; }
    ULONG RefCount() const { return mRefs; }

protected:
    ULONG mRefs = 1;
};

class FakeDirectDrawClipperBase : public IDirectDrawClipper {
public:
    virtual ~FakeDirectDrawClipperBase() {}
    STDMETHOD(QueryInterface)(REFIID, void **out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(GetClipList)(LPRECT, LPRGNDATA, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetHWnd)(HWND *) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPDIRECTDRAW, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(IsClipListChanged)(WINBOOL *) override { return E_NOTIMPL; }
    STDMETHOD(SetClipList)(LPRGNDATA, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetHWnd)(DWORD, HWND) override { return E_NOTIMPL; }
    ULONG RefCount() const { return mRefs; }

protected:
    ULONG mRefs = 1;
};

class FakeDirect3D7Base : public IDirect3D7 {
public:
    virtual ~FakeDirect3D7Base() {}
    STDMETHOD(QueryInterface)(REFIID, void **out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(EnumDevices)(LPD3DENUMDEVICESCALLBACK7, void *) override { return E_NOTIMPL; }
    STDMETHOD(CreateDevice)(REFCLSID, IDirectDrawSurface7 *, struct IDirect3DDevice7 **) override {
        return E_NOTIMPL;
    }
    STDMETHOD(CreateVertexBuffer)
    (D3DVERTEXBUFFERDESC *, struct IDirect3DVertexBuffer7 **, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumZBufferFormats)(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK, void *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EvictManagedTextures)() override { return E_NOTIMPL; }
    ULONG RefCount() const { return mRefs; }

protected:
    ULONG mRefs = 1;
};

class FakeDirect3DDevice7Base : public IDirect3DDevice7 {
public:
    virtual ~FakeDirect3DDevice7Base() {}
    STDMETHOD(QueryInterface)(REFIID, void **out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++mRefs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(GetCaps)(D3DDEVICEDESC7 *) override { return E_NOTIMPL; }
    STDMETHOD(EnumTextureFormats)(LPD3DENUMPIXELFORMATSCALLBACK, void *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(BeginScene)() override { return E_NOTIMPL; }
    STDMETHOD(EndScene)() override { return E_NOTIMPL; }
    STDMETHOD(GetDirect3D)(IDirect3D7 **) override { return E_NOTIMPL; }
    STDMETHOD(SetRenderTarget)(IDirectDrawSurface7 *, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetRenderTarget)(IDirectDrawSurface7 **) override { return E_NOTIMPL; }
    STDMETHOD(Clear)(DWORD, D3DRECT *, DWORD, D3DCOLOR, D3DVALUE, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE, D3DMATRIX *) override { return E_NOTIMPL; }
    STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE, D3DMATRIX *) override { return E_NOTIMPL; }
    STDMETHOD(SetViewport)(D3DVIEWPORT7 *) override { return E_NOTIMPL; }
    STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE, D3DMATRIX *) override { return E_NOTIMPL; }
    STDMETHOD(GetViewport)(D3DVIEWPORT7 *) override { return E_NOTIMPL; }
    STDMETHOD(SetMaterial)(D3DMATERIAL7 *) override { return E_NOTIMPL; }
    STDMETHOD(GetMaterial)(D3DMATERIAL7 *) override { return E_NOTIMPL; }
    STDMETHOD(SetLight)(DWORD, D3DLIGHT7 *) override { return E_NOTIMPL; }
    STDMETHOD(GetLight)(DWORD, D3DLIGHT7 *) override { return E_NOTIMPL; }
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(BeginStateBlock)() override { return E_NOTIMPL; }
    STDMETHOD(EndStateBlock)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(PreLoad)(IDirectDrawSurface7 *) override { return E_NOTIMPL; }
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE, DWORD, void *, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DrawIndexedPrimitive)
    (D3DPRIMITIVETYPE, DWORD, void *, DWORD, WORD *, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(SetClipStatus)(D3DCLIPSTATUS *) override { return E_NOTIMPL; }
    STDMETHOD(GetClipStatus)(D3DCLIPSTATUS *) override { return E_NOTIMPL; }
    STDMETHOD(DrawPrimitiveStrided)
    (D3DPRIMITIVETYPE, DWORD, D3DDRAWPRIMITIVESTRIDEDDATA *, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DrawIndexedPrimitiveStrided)
    (D3DPRIMITIVETYPE, DWORD, D3DDRAWPRIMITIVESTRIDEDDATA *, DWORD, WORD *, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DrawPrimitiveVB)
    (D3DPRIMITIVETYPE, struct IDirect3DVertexBuffer7 *, DWORD, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(DrawIndexedPrimitiveVB)
    (D3DPRIMITIVETYPE, struct IDirect3DVertexBuffer7 *, DWORD, DWORD, WORD *, DWORD,
     DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(ComputeSphereVisibility)(D3DVECTOR *, D3DVALUE *, DWORD, DWORD, DWORD *) override {
        return E_NOTIMPL;
    }
    STDMETHOD(GetTexture)(DWORD, IDirectDrawSurface7 **) override { return E_NOTIMPL; }
    STDMETHOD(SetTexture)(DWORD, IDirectDrawSurface7 *) override { return E_NOTIMPL; }
    STDMETHOD(GetTextureStageState)(DWORD, D3DTEXTURESTAGESTATETYPE, LPDWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(SetTextureStageState)(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(ValidateDevice)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(ApplyStateBlock)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(CaptureStateBlock)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(DeleteStateBlock)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(Load)(IDirectDrawSurface7 *, POINT *, IDirectDrawSurface7 *, RECT *, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(LightEnable)(DWORD, WINBOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetLightEnable)(DWORD, WINBOOL *) override { return E_NOTIMPL; }
    STDMETHOD(SetClipPlane)(DWORD, D3DVALUE *) override { return E_NOTIMPL; }
    STDMETHOD(GetClipPlane)(DWORD, D3DVALUE *) override { return E_NOTIMPL; }
    STDMETHOD(GetInfo)(DWORD, void *, DWORD) override { return E_NOTIMPL; }
    ULONG RefCount() const { return mRefs; }

protected:
    ULONG mRefs = 1;
};

#endif  // VELM_TESTS_GRAPHICS_WIN32_FAKEDXBASE_H
