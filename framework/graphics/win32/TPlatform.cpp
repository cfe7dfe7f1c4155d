// TPlatform: construction, the display set-up and its fallbacks, the switch
// between window and full screen, and the operations passed to the device
// context. Frame drawing is in TPlatformDraw.cpp, recovery in
// TPlatformRestore.cpp.
#include "framework/graphics/TPlatform.h"

#include "framework/graphics/TTextureLink.h"
#include "framework/graphics/win32/TDxTextureData.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "platform/d3dx/d3dx.h"

namespace {

TPlatform* gPlatform = nullptr;

// Window styles of the set-up.
const LONG kStylePopup = static_cast<LONG>(0x80000000);
const LONG kStyleChildVisible = 0x50000000;
const LONG kStyleWindowedFrame = 0x00CE0000;
const LONG kExStyleTopmost = 0x8;
const LONG kExStyleAppWindow = 0x40000;

// Field of view of the set-up's perspective (pi / 4).
const float kDefaultFieldOfView = 0.785398f;
const float kDefaultZNear = 0.1f;
const float kDefaultZFar = 1000.0f;
// The set-up waits this long after a full-screen failure once full screen
// has worked (the user is switching away).
const uint32_t kFullscreenRetrySleep = 150;
const uint32_t kReentrySleep = 50;
const uint32_t kMinimisedSleep = 100;

const char kCaption[] = "Error";
const char kMsgOutOfMemory[] =
    "You cannot run this application at your current screen resolution or bit depth (out of "
    "memory). Change your display settings and run again. Closing other applications might "
    "also help.";
const char kMsgPalette8Bits[] =
    "You cannot run this application when your video mode is 8 bits or less. Change your "
    "display settings and run again.";
const char kMsgResolution[] =
    "You cannot run this application at your current screen resolution. Change your display "
    "settings and run again.";
const char kMsgReconfiguring[] =
    "Your video card doesn't have enough memory in the current mode. Changing to another "
    "mode. This setting will be saved so you won't see this box again. This will take less "
    "than a minute. Press OK to continue.";
const char kMsg256Colours[] =
    "DirectX requires that you have your screen set to 256 color mode or higher for any "
    "DirectX application to run. Please go to your control panel and select 256 color mode "
    "or install new video drivers to run this game. Exiting.";
const char kMsgWindowPalette[] =
    "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
const char kMsgWindowSmall[] =
    "Cannot run in a window when your desktop is set to 800x600 or lower resolution. "
    "Switching to full screen.";
const char kMsgWindowMemory[] =
    "Cannot run in a window: Insufficient video memory. Switching to full screen.";
const char kMsgFallbackFailed[] =
    "Failed to initialize window. Please try running the game again. If that doesn't help, "
    "try changing the screen resolution and color depth. If that fails, then your video card "
    "does not support this game.";
const char kMsgFullscreenFailed[] =
    "Failed to initialize full screen mode. Your video card is not supported. Trying to run "
    "in a window.";
const char kMsgWindowedFailed[] = "Failed to initialize windowed mode. Trying full screen.";

int Width(const TRect& r) { return r.right - r.left; }
int Height(const TRect& r) { return r.bottom - r.top; }

// Centres the window on the monitor nearest to it (the whole monitor, not
// its work area).
void CentreOnMonitor(HWND window) {
    RECT wr;
    if (!GetWindowRect(window, &wr)) return;
    RECT monitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HMONITOR handle = MonitorFromRect(&wr, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    if (handle && GetMonitorInfoA(handle, &info)) monitor = info.rcMonitor;
    const int left = monitor.left + ((monitor.right - monitor.left) - (wr.right - wr.left)) / 2;
    const int top = monitor.top + ((monitor.bottom - monitor.top) - (wr.bottom - wr.top)) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Clears the re-entry guard of SetDisplay on every return.
struct TSetDisplayGuard {
    TPlatformData* data;
    ~TSetDisplayGuard() { data->mInSetDisplay = false; }
};

}  // namespace

TPlatform* TPlatform::Create() {
    // The texture layer's link, unless a test installed its own.
    TDxTextureData::InstallTextureLink();
    return new TPlatform();
}

TPlatform::TPlatform() : mData(nullptr) {
    D3DXInitialize();
    mData = new TPlatformData();
    mData->mOwner = this;
    gPlatform = this;
}

TPlatform::~TPlatform() {
    // Textures that outlive the back-end (cursor images held by the
    // application) give up their surfaces now, while DirectDraw still
    // exists, and never touch it afterwards.
    if (mData->mHost) mData->mHost->ReleaseAllAssets();
    delete mData;
    mData = nullptr;
    if (gPlatform == this) gPlatform = nullptr;
    D3DXUninitialize();
}

TPlatform* TPlatform::Instance() { return gPlatform; }

void TPlatform::SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet,
                           bool keepPlacement) {
    TPlatformData* d = mData;
    TDisplayHost* host = d->mHost;
    if (d->mInSetDisplay) {
        host->Sleep(kReentrySleep);
        return;
    }
    d->mInSetDisplay = true;
    TSetDisplayGuard guard = {d};
    TDXContext* context = d->mContext;

    if (host->IsVantroMode()) {
        fullscreen = false;
        quiet = true;
    }
    if (!host->HasApplication()) return;
    if (host->IsMinimised()) {
        host->Sleep(kMinimisedSleep);
        return;
    }
    if (d->mLowMemoryVideo) {
        if (host->IsParentHostMode()) {
            host->ShowMessageBox(nullptr, kMsgOutOfMemory, kCaption, MB_ICONEXCLAMATION);
            host->EndProcess(-1);
            return;
        }
        host->Trace("SetDisplay Forcing Fullscreen (MEMORY)");
        fullscreen = true;
    }
    const bool usable = host->IsVisible() && (!host->IsActivationChanged() || host->IsActive());
    if (!usable && !force) return;

    HWND own = host->GetOwnWindow();
    HWND hostWindow = host->GetHostWindow();
    if (host->IsEmbedded() && !host->IsTestMode()) {
        if (!hostWindow) {
            context->SetClipWindow(nullptr);
        } else {
            if (!IsWindow(hostWindow)) {
                host->Trace("Error: mExternalWindowParent is lost, exiting!");
                host->EndProcess(-1);
                return;
            }
            if (fullscreen) {
                SetParent(own, nullptr);
            } else {
                SetParent(own, hostWindow);
                keepPlacement = true;
                SetWindowLongA(own, GWL_EXSTYLE, 0);
                SetWindowLongA(own, GWL_STYLE, kStyleChildVisible);
                RECT client = {0, 0, 0, 0};
                GetClientRect(hostWindow, &client);
                MoveWindow(own, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
            }
            context->SetClipWindow(own);
            SetWindowLongA(own, GWL_EXSTYLE, fullscreen ? kExStyleTopmost : 0);
            SetWindowLongA(own, GWL_STYLE, fullscreen ? kStylePopup : kStyleChildVisible);
        }
    }
    if (d->mBroken) {
        host->EndProcess(-1);
        return;
    }
    // A failed set-up inside a host window marks the display for restore;
    // the event pump then retries at most once a second.
    if (hostWindow && d->mNeedsRestore &&
        host->GetTime() - d->mRestoreMarkTime < kHostRetryInterval)
        return;
    d->mWorkingCount = 0;

    if (!fullscreen && context->GetDesktopColours() != TDXContext::kTrueColourDesktop) {
        if (hostWindow) {
            host->ShowMessageBox(nullptr, kMsgPalette8Bits, kCaption, MB_ICONEXCLAMATION);
            host->EndProcess(-1);
            return;
        }
        host->Trace("SetDisplay Forcing Fullscreen (PALLETTED)");
        fullscreen = true;
    }
    if (fullscreen == d->mFullscreen && width == Width(d->mDisplayRect) &&
        height == Height(d->mDisplayRect) && !force)
        return;

    if (!fullscreen) {
        bool tooSmall = false;
        if (!host->IsParentHostMode()) {
            const float scale = host->GetWindowScale();
            const int scaledWidth = static_cast<int>(width * scale);
            const int scaledHeight = static_cast<int>(height * scale);
            if (context->IsDesktopTooSmall(scaledWidth, scaledHeight)) {
                tooSmall = true;
                if (hostWindow) {
                    host->ShowMessageBox(nullptr, kMsgResolution, kCaption, MB_ICONEXCLAMATION);
                    host->EndProcess(-1);
                    return;
                }
                host->Trace("SetDisplay Forcing Fullscreen (SMALL)");
                fullscreen = true;
            }
        }
        if (!tooSmall && context->IsOutOfVideoMemory()) {
            if (hostWindow) {
                host->ShowMessageBox(nullptr, kMsgOutOfMemory, kCaption, MB_ICONEXCLAMATION);
                host->EndProcess(-1);
                return;
            }
            host->Trace("SetDisplay Forcing Fullscreen (MEMORY)");
            fullscreen = true;
        }
    }

    host->ReleaseAllAssets();
    host->SetDisplayChanged();
    if (!hostWindow) {
        SetWindowLongA(own, GWL_EXSTYLE, kExStyleAppWindow | (fullscreen ? kExStyleTopmost : 0));
        SetWindowLongA(own, GWL_STYLE, fullscreen ? kStylePopup : kStyleWindowedFrame);
    }

    d->mFullscreen = fullscreen;
    d->mViewport = d->mDisplayRect = d->mTargetRect = d->mClipRect = TRect(0, 0, width, height);
    d->mDirectDraw = nullptr;
    d->mDirect3D = nullptr;
    d->mDevice = nullptr;
    d->mRenderTarget = nullptr;
    d->mScreenTarget = nullptr;
    d->mInScene = false;
    d->mNeedsRestore = false;
    context->Release();

    if (d->mReconfigure) {
        host->ShowMessageBox(own, kMsgReconfiguring, "Reconfiguring", MB_ICONEXCLAMATION);
        d->mReconfigure = false;
    }

    const int bits = d->mLowMemoryVideo ? kLowMemoryBitsPerPixel : kNormalBitsPerPixel;
    const uint32_t flags =
        TDXContext::kCreateAlways | (keepPlacement ? TDXContext::kKeepWindowPlacement : 0);
    if (!context->Create(own, fullscreen, width, height, bits, flags)) {
        if (context->IsPaletteDesktop()) {
            if (!quiet) host->ShowMessageBox(nullptr, kMsg256Colours, kCaption, MB_OK);
            d->mBroken = true;
            host->EndProcess(-1);
            return;
        }
        if (hostWindow) {
            MarkNeedsRestore();
            return;
        }
        if (d->mFullscreenWorked && fullscreen) {
            MarkNeedsRestore();
            host->Sleep(kFullscreenRetrySleep);
            return;
        }
        const bool foreground = own && host->GetForegroundWindow() == own;
        if (!d->mInFallback && !(usable && foreground)) {
            DisplayTrace(host, "SetDisplay marking DirectX Broken: %s, %s",
                         usable ? "ACTIVE" : "INACTIVE", foreground ? "FOREGROUND" : "BACKGROUND");
            MarkNeedsRestore();
            return;
        }
        if (!fullscreen) {
            const char* reason = nullptr;
            if (context->GetDesktopColours() != TDXContext::kTrueColourDesktop)
                reason = kMsgWindowPalette;
            else if (context->IsDesktopTooSmall(width, height))
                reason = kMsgWindowSmall;
            else if (context->IsOutOfVideoMemory())
                reason = kMsgWindowMemory;
            if (reason) {
                if (!quiet) host->ShowMessageBox(nullptr, reason, kCaption, MB_OK);
                d->mInFallback = true;
                d->mInSetDisplay = false;
                SetDisplay(width, height, true, true, false, false);
                return;
            }
        }
        if (d->mInFallback) {
            host->Trace("ERROR FALLBACK FAILED");
            host->ShowMessageBox(own, kMsgFallbackFailed, kCaption, MB_ICONHAND);
            host->PostQuit(0);
            d->mBroken = true;
            return;
        }
        d->mInFallback = true;
        if (fullscreen) {
            d->mInSetDisplay = false;
            SetDisplay(width, height, false, true, false, false);
            if (!quiet) host->ShowMessageBox(nullptr, kMsgFullscreenFailed, kCaption, MB_OK);
        } else {
            if (!quiet) host->ShowMessageBox(nullptr, kMsgWindowedFailed, kCaption, MB_OK);
            d->mInSetDisplay = false;
            SetDisplay(width, height, true, true, false, false);
        }
        return;
    }

    d->mInFallback = false;
    if (!keepPlacement) {
        RECT wr;
        if (!fullscreen && GetWindowRect(own, &wr) && wr.left == 0 && wr.top == 0)
            CentreOnMonitor(own);
        ShowWindow(own, SW_SHOW);
        if (fullscreen) SetActiveWindow(own);
    }

    d->mDirectDraw = context->GetDirectDraw();
    d->mDirect3D = context->GetDirect3D();
    d->mDevice = context->GetDevice();
    IDirect3DDevice7* device = d->mDevice;
    // A new device: the initial states below are all sent.
    d->mStateCache.Invalidate();

    D3DDEVICEDESC7 caps;
    ZeroMemory(&caps, sizeof(caps));
    device->GetCaps(&caps);
    d->mSeparateTextureMemories = (caps.dwDevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES) != 0;
    d->mSquareTexturesOnly = (caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 ||
                             caps.dwMaxTextureAspectRatio < 64;

    IDirectDrawSurface7* target = nullptr;
    if (SUCCEEDED(device->GetRenderTarget(&target)) && target) {
        // Borrowed: the device context keeps the back buffer alive.
        target->Release();
    } else {
        target = nullptr;
    }
    d->mRenderTarget = target;
    d->mScreenTarget = target;

    struct StateValue {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const StateValue renderStates[] = {
        {D3DRENDERSTATE_AMBIENT, 0xFFFFFFFF},
        {D3DRENDERSTATE_ZENABLE, 1},
        {D3DRENDERSTATE_ZWRITEENABLE, 1},
        {D3DRENDERSTATE_COLORVERTEX, 1},
        {D3DRENDERSTATE_LIGHTING, 1},
        {D3DRENDERSTATE_NORMALIZENORMALS, 1},
        {D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
        {D3DRENDERSTATE_WRAP0, 0},
    };
    for (const StateValue& s : renderStates)
        if (d->mStateCache.SetRenderState(device, s.state, s.value) == DDERR_OUTOFVIDEOMEMORY)
            host->ReportOutOfVideoMemory();
    struct StageValue {
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    };
    const StageValue stageStates[] = {
        {D3DTSS_MAGFILTER, D3DTFG_LINEAR}, {D3DTSS_MINFILTER, D3DTFN_LINEAR},
        {D3DTSS_MIPFILTER, D3DTFP_LINEAR}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_CURRENT}, {D3DTSS_COLOROP, D3DTOP_MODULATE},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    };
    for (const StageValue& s : stageStates)
        if (d->mStateCache.SetTextureStageState(device, 0, s.state, s.value) ==
            DDERR_OUTOFVIDEOMEMORY)
            host->ReportOutOfVideoMemory();
    const StateValue alphaTest[] = {
        {D3DRENDERSTATE_ALPHATESTENABLE, 1},
        {D3DRENDERSTATE_ALPHAREF, 1},
        {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    };
    for (const StateValue& s : alphaTest)
        if (d->mStateCache.SetRenderState(device, s.state, s.value) == DDERR_OUTOFVIDEOMEMORY)
            host->ReportOutOfVideoMemory();
    SetShadeMode(2);

    const TTextureLink* link = GetTextureLink();
    if (link && link->resetFormatCache) link->resetFormatCache();

    if (host->HasAssets() && host->HasWindowManager() && !host->IsDrawingSuspended())
        context->UpdateFrame();

    if (!IsDeviceReady()) return;
    TMatrix4 identity;
    SetTransform(&identity);
    SetViewTransform(&identity);
    SetPerspective(kDefaultZNear, kDefaultZFar, kDefaultFieldOfView, 0.0f);
    SetAmbient(TVec4(1, 1, 1, 1));
    D3DMATERIAL7 material;
    ZeroMemory(&material, sizeof(material));
    material.diffuse.r = material.diffuse.g = material.diffuse.b = material.diffuse.a = 1.0f;
    material.ambient.r = material.ambient.g = material.ambient.b = 0.5f;
    material.ambient.a = 1.0f;
    material.specular.r = material.specular.g = material.specular.b = 1.0f;
    material.specular.a = 1.0f;
    material.emissive.a = 1.0f;
    material.power = 1.0f;
    SetMaterial(&material);
    if (!d->mDefaultCursorOffered && !context->GetMouseImage()) {
        d->mDefaultCursorOffered = true;
        host->InstallDefaultCursor();
    }
    RestoreAssets();
    host->SetDirty();
    if (fullscreen) d->mFullscreenWorked = true;
}

bool TPlatform::SetFullscreen(bool on) {
    TPlatformData* d = mData;
    TDXContext* context = d->mContext;
    if (!on && (context->GetDesktopColours() != TDXContext::kTrueColourDesktop ||
                context->GetDesktopWidth() <= Width(d->mDisplayRect) ||
                context->GetDesktopHeight() <= Height(d->mDisplayRect) ||
                context->IsOutOfVideoMemory() || d->mLowMemoryVideo))
        return false;
    SetDisplay(Width(d->mDisplayRect), Height(d->mDisplayRect), on, false, false, false);
    return true;
}

bool TPlatform::IsFullscreen() { return mData->mFullscreen; }

void TPlatform::GetDisplaySize(int* width, int* height, bool* fullscreen) {
    if (width) *width = Width(mData->mDisplayRect);
    if (height) *height = Height(mData->mDisplayRect);
    if (fullscreen) *fullscreen = mData->mFullscreen;
}

void TPlatform::UpdateDesktopMode() {
    int colours, width, height;
    mData->mHost->ReadDesktopMode(&colours, &width, &height);
    mData->mContext->SetDesktopMode(colours, width, height);
}

bool TPlatform::RequiresSquareTextures() { return mData->mSquareTexturesOnly; }

TTextureData* TPlatform::CreateTextureData() {
    const TTextureLink* link = GetTextureLink();
    return link && link->createTextureData ? link->createTextureData() : nullptr;
}

void TPlatform::SetVSync(bool on) { mData->mContext->SetVSync(on); }

void TPlatform::FlipToGDISurface() {
    if (mData->mDirectDraw) mData->mDirectDraw->FlipToGDISurface();
}

bool TPlatform::IsFlipDone() {
    IDirectDrawSurface7* back = mData->mContext->GetBackBuffer();
    return back && back->GetFlipStatus(DDGFS_ISFLIPDONE) != DDERR_WASSTILLDRAWING;
}

TPoint TPlatform::UpdateMouse(int x, int y) { return mData->mContext->UpdateMouse(x, y, false); }

TPoint TPlatform::GetMousePosition() { return mData->mContext->GetMousePosition(); }

void TPlatform::HideMouse() { mData->mContext->HideMouse(); }

void TPlatform::InvalidateMouseImage() { mData->mContext->InvalidateMouseImage(); }

void TPlatform::UpdateScreenRect() { mData->mContext->UpdateScreenRect(); }

bool TPlatform::ApplyCursor() {
    return mData->mContext->ApplyCursor(mData->mHost->UseHardwareCursor());
}

void TPlatform::ShowHardwareCursor(bool show) { mData->mContext->ShowHardwareCursor(show); }

void TPlatform::SetMouseImage(std::shared_ptr<TTexture> image, int hotX, int hotY, bool hardware) {
    mData->mContext->SetMouseImage(image, hotX, hotY, hardware);
}

TPoint TPlatform::GetScreenOrigin() { return mData->mContext->GetScreenOrigin(); }
