// TPlatform: frames, sections, viewport and clipping, projections, device
// states, vertex drawing and rectangle fills.
#include <windows.h>

#include "framework/core/TMatrix3.h"
#include "framework/core/TPackedColor.h"
#include "framework/graphics/BuildQuad.h"
#include "framework/graphics/DeviceStateTables.h"
#include "framework/graphics/FillWord.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/TVertexList.h"
#include "framework/graphics/ViewportMath.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "platform/d3dx/d3dx.h"

namespace {

const HRESULT kSceneEndFailed = static_cast<HRESULT>(0x887602FB);
const int kAlphaToColourMode = 4;

void Report(TPlatformData* d, HRESULT result) {
    if (result == DDERR_OUTOFVIDEOMEMORY) d->mHost->ReportOutOfVideoMemory();
}

// Device state goes through the state cache: a value the device already
// holds is not sent again.
void SetState(TPlatformData* d, D3DRENDERSTATETYPE state, DWORD value) {
    if (d->mDevice) Report(d, d->mStateCache.SetRenderState(d->mDevice, state, value));
}

void SetStage(TPlatformData* d, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    if (d->mDevice) Report(d, d->mStateCache.SetTextureStageState(d->mDevice, 0, state, value));
}

// A draw into a texture that records alpha in the colour channels is open.
bool AlphaToColour(const TPlatformData* d) {
    return d->mTextureTarget && d->mTextureDrawMode == kAlphaToColourMode;
}

}  // namespace

HRESULT SetDeviceViewport(TPlatformData* d, const TRect& rect) {
    if (!d->mDevice) return E_POINTER;
    TDisplayHost* host = d->mHost;
    const TDeviceViewport vp = ComputeDeviceViewport(
        rect, d->mDisplayRect.right - d->mDisplayRect.left,
        d->mDisplayRect.bottom - d->mDisplayRect.top, host->IsEmbedded(), host->GetWindowScale());
    D3DVIEWPORT7 viewport;
    viewport.dwX = vp.x;
    viewport.dwY = vp.y;
    viewport.dwWidth = vp.width;
    viewport.dwHeight = vp.height;
    viewport.dvMinZ = vp.minZ;
    viewport.dvMaxZ = vp.maxZ;
    const HRESULT hr = d->mDevice->SetViewport(&viewport);
    Report(d, hr);
    return hr;
}

namespace {

bool ApplyViewport(TPlatformData* d) {
    return SUCCEEDED(SetDeviceViewport(d, TRect::Intersect(d->mViewport, d->mClipRect)));
}

void SetMatrix(TPlatformData* d, D3DTRANSFORMSTATETYPE which, const TMatrix4* matrix) {
    if (!d->mDevice || !matrix) return;
    D3DMATRIX m;
    static_assert(sizeof(m) == sizeof(matrix->m), "matrix layout");
    CopyMemory(&m, matrix->m, sizeof(m));
    Report(d, d->mStateCache.SetTransform(d->mDevice, which, m));
}

bool RendererIn2d() {
    TRenderer* renderer = TRenderer::Existing();
    return renderer && renderer->IsIn2d();
}

}  // namespace

// --- setters ---------------------------------------------------------------

void TPlatform::SetTransform(const TMatrix4* matrix) {
    SetMatrix(mData, D3DTRANSFORMSTATE_WORLD, matrix);
}

void TPlatform::SetViewTransform(const TMatrix4* matrix) {
    SetMatrix(mData, D3DTRANSFORMSTATE_VIEW, matrix);
}

void TPlatform::SetProjection(const TMatrix4* matrix) {
    if (!mData->mDevice || !matrix) return;
    mData->mProjection = *matrix;
    SetMatrix(mData, D3DTRANSFORMSTATE_PROJECTION, matrix);
}

void TPlatform::SetMaterial(const _D3DMATERIAL7* material) {
    if (!mData->mDevice || !material) return;
    D3DMATERIAL7 copy = *material;
    Report(mData, mData->mDevice->SetMaterial(&copy));
}

void TPlatform::SetAmbient(const TVec4& colour) {
    SetState(mData, D3DRENDERSTATE_AMBIENT, TPackedColor(colour).argb);
}

void TPlatform::SetShadeMode(int mode) {
    SetState(mData, D3DRENDERSTATE_SHADEMODE, MapShadeMode(mode));
}

void TPlatform::SetCullMode(int mode) {
    SetState(mData, D3DRENDERSTATE_CULLMODE, MapCullMode(mode));
}

void TPlatform::SetZEnable(bool on) { SetState(mData, D3DRENDERSTATE_ZENABLE, on ? 1 : 0); }

void TPlatform::SetZWriteEnable(bool on) {
    SetState(mData, D3DRENDERSTATE_ZWRITEENABLE, on ? 1 : 0);
}

void TPlatform::SetTextureAddress(int u, int v) {
    SetStage(mData, D3DTSS_ADDRESSU, MapTextureAddress(u));
    SetStage(mData, D3DTSS_ADDRESSV, MapTextureAddress(v));
}

void TPlatform::SetFilterMode(int mode) {
    if (mode == 0) {
        SetStage(mData, D3DTSS_MINFILTER, D3DTFN_POINT);
        SetStage(mData, D3DTSS_MAGFILTER, D3DTFG_POINT);
        SetStage(mData, D3DTSS_MIPFILTER, D3DTFP_POINT);
    } else if (mode == 1) {
        SetStage(mData, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        SetStage(mData, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        SetStage(mData, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    }
}

void TPlatform::SetBlendMode(int mode) {
    mData->mBlendMode = mode;
    const TBlendStates s = GetBlendStates(mode, AlphaToColour(mData));
    if (s.setFactors) {
        SetState(mData, D3DRENDERSTATE_SRCBLEND, s.srcBlend);
        SetState(mData, D3DRENDERSTATE_DESTBLEND, s.destBlend);
    }
    if (s.setEnable) SetState(mData, D3DRENDERSTATE_ALPHABLENDENABLE, s.enable);
    ApplyTextureStages(mode);
}

void TPlatform::ApplyTextureStages(int mode) {
    SetState(mData, D3DRENDERSTATE_TEXTUREFACTOR, kTextureFactorWhite);
    TRenderer* renderer = TRenderer::Existing();
    const bool hasTexture = renderer && renderer->GetCurrentTexture();
    const TTextureStageStates s = GetTextureStageStates(mode, AlphaToColour(mData), hasTexture);
    SetStage(mData, D3DTSS_COLORARG1, s.colorArg1);
    SetStage(mData, D3DTSS_COLOROP, s.colorOp);
    SetStage(mData, D3DTSS_ALPHAARG1, s.alphaArg1);
    SetStage(mData, D3DTSS_ALPHAOP, s.alphaOp);
}

void TPlatform::SetTexture(std::shared_ptr<TTexture> texture) {
    if (!IsDeviceReady()) return;
    IDirectDrawSurface7* surface = static_cast<IDirectDrawSurface7*>(TextureSurface(texture));
    Report(mData, mData->mStateCache.SetTexture(mData->mDevice, 0, surface));
    ApplyTextureStages(mData->mBlendMode);
}

// --- viewport and clipping -------------------------------------------------

void TPlatform::SetViewport(int left, int top, int right, int bottom) {
    if (!mData->mDevice) return;
    const TRect old = mData->mViewport;
    mData->mViewport = TRect(left, top, right, bottom);
    if (!ApplyViewport(mData)) {
        DisplayTrace(mData->mHost, "Bad viewport: %d, %d, %d, %d", left, top, right, bottom);
        mData->mViewport = old;
    }
}

void TPlatform::GetViewport(int* left, int* top, int* right, int* bottom) {
    const TRect& v = mData->mViewport;
    if (left) *left = v.left;
    if (top) *top = v.top;
    if (right) *right = v.right;
    if (bottom) *bottom = v.bottom;
}

void TPlatform::PushViewport(int left, int top, int right, int bottom) {
    mData->mSavedViewports->push_front(mData->mViewport);
    SetViewport(left, top, right, bottom);
}

int32_t TPlatform::PopViewport() {
    if (mData->mSavedViewports->empty()) {
        mData->mHost->Trace("PopViewport called with no saved viewport");
        return 0;
    }
    mData->mViewport = mData->mSavedViewports->front();
    mData->mSavedViewports->pop_front();
    return SetDeviceViewport(mData, mData->mViewport);
}

void TPlatform::SetClipRect(const TRect& rect) {
    mData->mClipRect = rect;
    ApplyViewport(mData);
}

// --- projections -----------------------------------------------------------

void TPlatform::SetPerspective(float zNear, float zFar, float fieldOfView, float aspect) {
    mData->mZNear = zNear;
    mData->mZFar = zFar;
    if (!mData->mDevice) return;
    const TPerspectiveTerms t = ComputePerspective(mData->mViewport, mData->mDisplayRect,
                                                   mData->mClipRect, fieldOfView, aspect);
    TMatrix4 m;
    m.SetPerspective(zNear, zFar, t.fov, t.aspect, t.offset);
    SetProjection(&m);
}

namespace {

// The orthographic projection of the visible part of the viewport, for 2D
// draws: play-area pixels relative to the viewport's corner, y down, z
// unchanged.
void Apply2dProjection(TPlatform* platform, TPlatformData* d) {
    const TOrthoBounds b =
        Compute2dOrtho(d->mViewport, d->mDisplayRect, d->mClipRect, d->mPixelOffset);
    if (!b.visible) return;
    D3DXMATRIX ortho;
    D3DXMatrixOrthoOffCenterLH(&ortho, b.left, b.right, b.bottom, b.top, d->mZNear, d->mZFar);
    TMatrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = ortho(r, c);
    PatchZPassThrough(m);
    platform->SetProjection(&m);
}

}  // namespace

// --- sections --------------------------------------------------------------

bool TPlatform::Begin2d() {
    SetState(mData, D3DRENDERSTATE_SPECULARENABLE, 0);
    SetState(mData, D3DRENDERSTATE_CLIPPING, 0);
    SetTextureAddress(0, 0);
    SetBlendMode(kBlendNormal);
    SetFilterMode(1);
    SetZEnable(false);
    SetZWriteEnable(false);
    SetCullMode(1);
    TMatrix4 identity;
    SetTransform(&identity);
    SetViewTransform(&identity);
    return true;
}

bool TPlatform::Begin3d() {
    SetState(mData, D3DRENDERSTATE_SPECULARENABLE, 1);
    SetState(mData, D3DRENDERSTATE_CLIPPING, 1);
    SetZEnable(true);
    SetZWriteEnable(true);
    SetBlendMode(kBlendNormal);
    SetFilterMode(1);
    SetTextureAddress(1, 1);
    SetCullMode(3);
    return true;
}

void TPlatform::End2d() {
    TRenderer* renderer = TRenderer::Existing();
    if (renderer) renderer->SetTexture(std::shared_ptr<TTexture>());
    TMatrix4 identity;
    SetTransform(&identity);
    SetViewTransform(&identity);
}

void TPlatform::End3d() {}

// --- draws -----------------------------------------------------------------

void TPlatform::DrawVertices(int primitive, const TVertexList& list) {
    IDirect3DDevice7* device = mData->mDevice;
    if (!device) return;
    const TVertexFormatInfo info = GetVertexFormatInfo(list.GetFormat());
    SetState(mData, D3DRENDERSTATE_LIGHTING, info.lighting ? 1 : 0);
    if (list.GetFormat() != kVertexTransformed && RendererIn2d()) Apply2dProjection(this, mData);
    mData->mStateCache.CountDraw();
    const HRESULT hr = device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitive), info.fvf,
                                             list.GetVertices(), list.GetCount(), 0);
    if (hr == DDERR_OUTOFVIDEOMEMORY) {
        mData->mHost->Trace("DrawVertices out of video memory");
        OutOfVideoMemory();
    } else if (FAILED(hr)) {
        MarkNeedsRestore();
    }
}

void TPlatform::DrawIndexedVertices(int primitive, const TVertexList& list, const uint16_t* indices,
                                    uint32_t indexCount) {
    IDirect3DDevice7* device = mData->mDevice;
    if (!device) return;
    const TVertexFormatInfo info = GetVertexFormatInfo(list.GetFormat());
    SetState(mData, D3DRENDERSTATE_LIGHTING, info.lighting ? 1 : 0);
    if (list.GetFormat() != kVertexTransformed && RendererIn2d()) Apply2dProjection(this, mData);
    mData->mStateCache.CountDraw();
    Report(mData, device->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(primitive), info.fvf,
                                               list.GetVertices(), list.GetCount(),
                                               const_cast<WORD*>(indices), indexCount, 0));
}

// --- frames ----------------------------------------------------------------

bool TPlatform::BeginDraw(bool prepareScreen) {
    TPlatformData* d = mData;
    if (!d->mDevice || d->mNeedsRestore) return false;
    IDirectDrawSurface7* front = d->mContext->GetPrimary();
    if (front) {
        const HRESULT flip = front->GetFlipStatus(DDGFS_ISFLIPDONE);
        if (flip == DDERR_WASSTILLDRAWING) return false;
        Report(d, flip);
    }
    if (prepareScreen && !d->mContext->PrepareBackBuffer()) {
        MarkNeedsRestore();
        return false;
    }
    HRESULT hr = d->mDevice->BeginScene();
    Report(d, hr);
    if (hr == DDERR_SURFACELOST) {
        d->mHost->Trace("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
        if (d->mInRestore) {
            MarkNeedsRestore();
            return false;
        }
        d->Restore();
        if (d->mNeedsRestore || !d->mDevice) {
            d->mInScene = false;
            return false;
        }
        hr = d->mDevice->BeginScene();
        Report(d, hr);
        if (hr != 0) {
            MarkNeedsRestore();
            d->mInScene = false;
            return false;
        }
    } else if (hr != 0) {
        d->mInScene = false;
        return false;
    }
    ++d->mWorkingCount;
    SetDeviceViewport(d, d->mDisplayRect);
    d->mContext->Clear(D3DCLEAR_ZBUFFER);
    SetDeviceViewport(d, d->mViewport);
    d->mInScene = true;
    return true;
}

void TPlatform::EndDraw(bool present) {
    TPlatformData* d = mData;
    if (!d->mDevice || !d->mInScene) return;
    d->mInScene = false;
    HRESULT result = d->mDevice->EndScene();
    Report(d, result);
    if (result == kSceneEndFailed) {
        MarkNeedsRestore();
        return;
    }
    if (present && !d->mHost->IsDrawingSuspended() && SUCCEEDED(result)) {
        result = d->mContext->UpdateFrame();
        Report(d, result);
        if (SUCCEEDED(result)) d->mStateCache.CountFrame();
    }
    if (result == DDERR_SURFACELOST) {
        d->Restore();
    } else if (FAILED(result)) {
        d->mHost->Trace(
            "TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
        d->Restore();
    }
}

// --- fills -----------------------------------------------------------------

void TPlatform::FillRect(TRect rect, const TVec4* colour, std::shared_ptr<TTexture> texture) {
    TPlatformData* d = mData;
    TRenderer* renderer = TRenderer::Existing();
    const TVec4 c = colour ? *colour : TVec4(0, 0, 0, 0);
    if (!texture && renderer && renderer->IsDrawing()) {
        if (!d->mDevice) return;
        bool ended3d = false;
        bool began2d = false;
        if (renderer->IsIn3d()) {
            renderer->End3d();
            ended3d = true;
        }
        if (!renderer->IsIn2d()) began2d = renderer->Begin2d();
        const float left = static_cast<float>(rect.left - d->mViewport.left);
        const float top = static_cast<float>(rect.top - d->mViewport.top);
        const float right = static_cast<float>(rect.right - d->mViewport.left);
        const float bottom = static_cast<float>(rect.bottom - d->mViewport.top);
        TVec2 corners[4] = {TVec2(left, top), TVec2(right, top), TVec2(right, bottom),
                            TVec2(left, bottom)};
        const TVec2 uv[2] = {TVec2(0, 0), TVec2(0, 0)};
        TLitVertex vertices[4];
        BuildQuad(TVec2(0, 0), vertices, corners, uv, TMatrix3(), AlphaToColour(d) ? c.w : 1.0f, c);
        std::shared_ptr<TTexture> saved = renderer->GetCurrentTexture();
        renderer->SetTexture(std::shared_ptr<TTexture>());
        renderer->SetBlendMode(kBlendNormal);
        DrawVertices(D3DPT_TRIANGLEFAN, TVertexList::MakeLit(vertices, 4));
        renderer->SetTexture(saved);
        if (began2d) renderer->End2d();
        if (ended3d) renderer->Begin3d();
        return;
    }

    IDirectDrawSurface7* target;
    TRect bounds;
    if (texture) {
        target = static_cast<IDirectDrawSurface7*>(TextureSurface(texture));
        bounds = TRect(0, 0, TextureWidth(texture), TextureHeight(texture));
    } else {
        target = d->mContext->GetBackBuffer();
        bounds = TRect::Intersect(d->mDisplayRect, d->mClipRect);
    }
    if (!target) return;
    rect = TRect::Intersect(rect, bounds);
    if (rect.IsEmpty()) return;
    if (!texture && d->mHost->IsEmbedded()) rect = ScaleFillRect(rect, d->mHost->GetWindowScale());
    DDPIXELFORMAT pf;
    ZeroMemory(&pf, sizeof(pf));
    pf.dwSize = sizeof(pf);
    Report(d, target->GetPixelFormat(&pf));
    DDBLTFX fx;
    ZeroMemory(&fx, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor =
        ComputeFillWord(c, pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, pf.dwRGBAlphaBitMask);
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    Report(d, target->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx));
}
