/*
 * Builds and tears down the DirectDraw objects of the screen and shows finished frames. Both
 * set-ups start with Release, create the DirectDraw object and then the buffers, and set
 * mCreatedOnce only on complete success. A full-screen failure passes through RetryFullScreen,
 * which calls CreateFullScreen again with the next attempt number; PickDevice turns that number
 * into a display device, and a search that takes none ends the chain. Present relies on mWindowed
 * and mScreenRect, so UpdateScreenRect must run again after the window moves or changes size.
 */
#include "framework/graphics/win32/CDisplay.h"

#include "framework/graphics/win32/TDisplayHost.h"

namespace {

// The chosen display device: one process-wide slot and a pointer that is
// null while no device is taken.
GUID gChosenDeviceSlot;
const GUID* gChosenDevice = nullptr;

// Window style bits CreateWindowed clears (pop-up, caption, sizing frame,
// minimise box) and sets (caption, sizing frame, minimise box).
const LONG kWindowedStyleKeep = 0x7F39FFFF;
const LONG kWindowedStyleSet = 0x00C60000;

// The counter starts at the attempt number and falls by one per enumerated entry. Attempt 2 passes
// over the first entry and decides at the second; a list shorter than the attempt never reaches 0
// and leaves gChosenDevice null.
struct DeviceSearch {
    int counter;
};

BOOL WINAPI PickDevice(GUID* guid, LPSTR, LPSTR, LPVOID context, HMONITOR) {
    DeviceSearch* search = static_cast<DeviceSearch*>(context);
    --search->counter;
    if (search->counter != 0) return TRUE;
    // The entry at the attempt's position decides; the default device (no
    // GUID) ends the search empty.
    if (guid) {
        // Copied into the slot, so the choice does not depend on the enumerator's pointer after
        // the callback returns.
        gChosenDeviceSlot = *guid;
        gChosenDevice = &gChosenDeviceSlot;
    }
    return FALSE;
}

struct DepthSearch {
    DWORD wanted;
    DWORD width;
    DWORD height;
    DWORD chosen;
    bool found;
};

// Chooses a colour depth among the modes of exactly the wanted size, ignoring those under 15 bits.
// The first match is provisional, a 16-bit mode replaces it, and the wanted depth wins and stops
// the enumeration. With 32 wanted, modes of 24, 16 and 32 bits choose 24, then 16, then 32;
// without the last one the result is 16.
HRESULT WINAPI PickDepth(LPDDSURFACEDESC2 desc, LPVOID context) {
    DepthSearch* search = static_cast<DepthSearch*>(context);
    const DWORD bits = desc->ddpfPixelFormat.dwRGBBitCount;
    if (bits < 15 || desc->dwWidth != search->width || desc->dwHeight != search->height)
        return DDENUMRET_OK;
    if (!search->found) {
        search->chosen = bits;
        search->found = true;
        return bits == search->wanted ? DDENUMRET_CANCEL : DDENUMRET_OK;
    }
    if (bits == search->wanted) {
        search->chosen = bits;
        return DDENUMRET_CANCEL;
    }
    if (bits == 16) search->chosen = 16;
    return DDENUMRET_OK;
}

// Clears the whole surface to 0. The result of the blit is dropped, so a failed clear does not
// fail the set-up that asked for it.
void ColourFill(IDirectDrawSurface7* surface, DWORD flags) {
    DDBLTFX fx;
    ZeroMemory(&fx, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0;
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | flags, &fx);
}

}  // namespace

// --- CDisplaySurface -------------------------------------------------------

CDisplaySurface::CDisplaySurface() : mSurface(nullptr) {
    ZeroMemory(&mDesc, sizeof(mDesc));
    // DirectDraw checks dwSize to tell which structure it was given, so it is set again after
    // every clearing of the description.
    mDesc.dwSize = sizeof(mDesc);
}

CDisplaySurface::~CDisplaySurface() { Release(); }

// Gives up the surface held before, so one object can be reused. If only reading the description
// fails, that error is returned while the new surface stays held until Release.
HRESULT CDisplaySurface::Create(IDirectDraw7* directDraw, DDSURFACEDESC2* desc) {
    Release();
    HRESULT hr = directDraw->CreateSurface(desc, &mSurface, nullptr);
    if (FAILED(hr)) {
        mSurface = nullptr;
        return hr;
    }
    ZeroMemory(&mDesc, sizeof(mDesc));
    mDesc.dwSize = sizeof(mDesc);
    return mSurface->GetSurfaceDesc(&mDesc);
}

HRESULT CDisplaySurface::Attach(IDirectDrawSurface7* surface) {
    // Comes before the null test, so attaching null empties the object and returns E_POINTER.
    Release();
    if (!surface) return E_POINTER;
    mSurface = surface;
    mSurface->AddRef();
    ZeroMemory(&mDesc, sizeof(mDesc));
    mDesc.dwSize = sizeof(mDesc);
    return mSurface->GetSurfaceDesc(&mDesc);
}

void CDisplaySurface::Release() {
    if (mSurface) {
        mSurface->Release();
        mSurface = nullptr;
    }
}

// --- CDisplay --------------------------------------------------------------

CDisplay::CDisplay()
    : mDirectDraw(nullptr),
      mFrontBuffer(nullptr),
      mBackBuffer(nullptr),
      mWindow(nullptr),
      mWindowed(false),
      mCreatedOnce(false) {
    SetRectEmpty(&mScreenRect);
}

// Named with its class because virtual dispatch no longer reaches a derived Release here; a
// derived class has to free its own objects in its own destructor.
CDisplay::~CDisplay() { CDisplay::Release(); }

const GUID* CDisplay::GetChosenDevice() { return gChosenDevice; }

// Returns the result unchanged, so it can wrap a call in place.
HRESULT CDisplay::ReportMemory(HRESULT result) {
    if (result == DDERR_OUTOFVIDEOMEMORY) GetDisplayHost()->ReportOutOfVideoMemory();
    return result;
}

// Works on a half-built display too, since each pointer is tested and then cleared; a second call
// does nothing. The cooperative level has to be reset while the DirectDraw object still exists.
HRESULT CDisplay::Release() {
    if (mBackBuffer) {
        mBackBuffer->Release();
        mBackBuffer = nullptr;
    }
    if (mFrontBuffer) {
        mFrontBuffer->Release();
        mFrontBuffer = nullptr;
    }
    if (mDirectDraw) {
        mDirectDraw->SetCooperativeLevel(mWindow, DDSCL_NORMAL);
        mDirectDraw->Release();
        mDirectDraw = nullptr;
    }
    return 0;
}

// Raises the attempt in the high 16 bits and keeps the flags: 0x00010002 (attempt 1, flags 2)
// becomes 0x00020002. Objects left by the failed attempt are freed by the Release at the start of
// CreateFullScreen. A depth already lowered to 16 is passed on and stays lowered.
HRESULT CDisplay::RetryFullScreen(HWND window, int width, int height, int bitsPerPixel,
                                  uint32_t flagsAndAttempt) {
    const uint32_t attempt = flagsAndAttempt >> kAttemptShift;
    const uint32_t flags = flagsAndAttempt & 0xFFFFu;
    return CreateFullScreen(window, width, height, bitsPerPixel,
                            flags | ((attempt + 1) << kAttemptShift));
}

HRESULT CDisplay::CreateFullScreen(HWND window, int width, int height, int bitsPerPixel,
                                   uint32_t flagsAndAttempt) {
    TDisplayHost* host = GetDisplayHost();
    const uint32_t attempt = flagsAndAttempt >> kAttemptShift;
    // A virtual call, so an override in a derived class runs at the start of each attempt as well.
    Release();

    HRESULT hr;
    // The first attempt passes no GUID, which asks DirectDraw for the active display driver; later
    // ones look up a device by position.
    if (attempt == 0) {
        hr = host->CreateDirectDraw(nullptr, &mDirectDraw);
    } else {
        // Cleared first, so that null after the enumeration means this search took nothing and not
        // that an older choice is still there.
        gChosenDevice = nullptr;
        DeviceSearch search = {static_cast<int>(attempt)};
        host->EnumerateDisplayDevices(PickDevice, &search, DDENUM_ATTACHEDSECONDARYDEVICES);
        if (!gChosenDevice) {
            host->Trace("Failed to create a DirectDraw device after trying all GUIDs");
            // The user sees the message only if no display was ever completed; later failures are
            // just traced and returned.
            if (!mCreatedOnce)
                host->ShowMessageBox(nullptr,
                                     "Sorry, but this product isn't compatible with your "
                                     "display. Try using a different display, if you have "
                                     "the option.",
                                     "Error", MB_ICONERROR);
            return E_FAIL;
        }
        GUID device = *gChosenDevice;
        hr = host->CreateDirectDraw(&device, &mDirectDraw);
    }
    if (FAILED(hr) || !mDirectDraw) {
        mDirectDraw = nullptr;
        ReportMemory(hr);
        return RetryFullScreen(window, width, height, bitsPerPixel, flagsAndAttempt);
    }
    // Stored before the cooperative level is set, because Release uses mWindow to set it back,
    // even when a later step fails.
    mWindow = window;

    // Multithreaded: the cursor thread blits while the main thread renders.
    hr = mDirectDraw->SetCooperativeLevel(window,
                                          DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_MULTITHREADED);
    if (hr != 0) {
        ReportMemory(hr);
        return RetryFullScreen(window, width, height, bitsPerPixel, flagsAndAttempt);
    }

    DDCAPS caps;
    ZeroMemory(&caps, sizeof(caps));
    caps.dwSize = sizeof(caps);
    // Has to come before the mode search, which takes the lowered depth as the wanted one. With 12
    // MB free, a request for 32 bits becomes 16; if the capabilities cannot be read, the request
    // stands.
    if (SUCCEEDED(mDirectDraw->GetCaps(&caps, nullptr)) && caps.dwVidMemFree < kLowVideoMemory &&
        bitsPerPixel > 16)
        bitsPerPixel = 16;

    DepthSearch depth = {static_cast<DWORD>(bitsPerPixel), static_cast<DWORD>(width),
                         static_cast<DWORD>(height), 0, false};
    mDirectDraw->EnumDisplayModes(0, nullptr, &depth, PickDepth);
    // When no listed mode fits, the requested depth is tried anyway and SetDisplayMode decides.
    const DWORD modeDepth = depth.found ? depth.chosen : static_cast<DWORD>(bitsPerPixel);

    hr = mDirectDraw->SetDisplayMode(width, height, modeDepth, 0, 0);
    if (FAILED(hr)) {
        ReportMemory(hr);
        DisplayTrace(host, "Failed to create screen at %d bpp.", bitsPerPixel);
        return RetryFullScreen(window, width, height, bitsPerPixel, flagsAndAttempt);
    }
    DisplayTrace(host, "Created screen at %d bpp.", bitsPerPixel);

    DDSURFACEDESC2 desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    // No size or pixel format is given: the primary surface takes them from the display mode, so
    // the mode must already be set.
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    desc.dwBackBufferCount = 1;
    hr = ReportMemory(mDirectDraw->CreateSurface(&desc, &mFrontBuffer, nullptr));
    if (FAILED(hr)) {
        mFrontBuffer = nullptr;
        host->Trace("FAILED to create front buffer with DDSCAPS2_ENABLEALPHACHANNEL");
        hr = ReportMemory(mDirectDraw->CreateSurface(&desc, &mFrontBuffer, nullptr));
        if (FAILED(hr)) {
            mFrontBuffer = nullptr;
            return RetryFullScreen(window, width, height, bitsPerPixel, flagsAndAttempt);
        }
    }

    DDSCAPS2 backCaps;
    ZeroMemory(&backCaps, sizeof(backCaps));
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    // The reference GetAttachedSurface hands out is the one Release gives
    // back.
    hr = ReportMemory(mFrontBuffer->GetAttachedSurface(&backCaps, &mBackBuffer));
    if (FAILED(hr)) {
        mBackBuffer = nullptr;
        return RetryFullScreen(window, width, height, bitsPerPixel, flagsAndAttempt);
    }

    // Set before UpdateScreenRect, which branches on it. The mode has changed by now, so the
    // system metrics it reads are those of the new screen.
    mWindowed = false;
    UpdateScreenRect();
    ColourFill(mBackBuffer, 0);
    ColourFill(mFrontBuffer, 0);
    mCreatedOnce = true;
    return 0;
}

// Objects made before a failure stay held until the next Release, set-up or destruction. A null
// DirectDraw object counts as failure even when the result code reports success.
HRESULT CDisplay::CreateWindowed(HWND window, HWND clipWindow, int width, int height,
                                 bool backBufferInVideoMemory, uint32_t flags) {
    TDisplayHost* host = GetDisplayHost();
    Release();

    HRESULT hr = host->CreateDirectDraw(nullptr, &mDirectDraw);
    if (FAILED(hr) || !mDirectDraw) {
        mDirectDraw = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    mWindow = window;
    if (FAILED(mDirectDraw->SetCooperativeLevel(window, DDSCL_NORMAL | DDSCL_MULTITHREADED)))
        return E_FAIL;

    if (!(flags & kKeepWindowPlacement)) {
        LONG style = GetWindowLongA(window, GWL_STYLE);
        style = (style & kWindowedStyleKeep) | kWindowedStyleSet;
        SetWindowLongA(window, GWL_STYLE, style);
        RECT outer = {0, 0, width, height};
        // Grows the wanted client size by the frame, caption and menu of the new style, so that
        // the client area, not the whole window, measures width x height.
        AdjustWindowRectEx(&outer, static_cast<DWORD>(style), GetMenu(window) != nullptr,
                           static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Only takes the window out of the topmost group; position and size stay.
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        RECT work;
        RECT placed;
        // Pulls the window in when its top-left corner lies outside the work area: with a work
        // area starting at y 40, a window at y 0 moves to 40 and keeps its x. The right and bottom
        // edges are not tested.
        if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && GetWindowRect(window, &placed) &&
            (placed.left < work.left || placed.top < work.top)) {
            SetWindowPos(window, nullptr, placed.left < work.left ? work.left : placed.left,
                         placed.top < work.top ? work.top : placed.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    DDSURFACEDESC2 desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    // In a window the primary surface is the whole desktop, so the clipper attached below is what
    // confines the blits to the window.
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = ReportMemory(mDirectDraw->CreateSurface(&desc, &mFrontBuffer, nullptr));
    if (FAILED(hr)) {
        mFrontBuffer = nullptr;
        return hr;
    }

    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    if (backBufferInVideoMemory) desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
    hr = ReportMemory(mDirectDraw->CreateSurface(&desc, &mBackBuffer, nullptr));
    if (FAILED(hr)) {
        mBackBuffer = nullptr;
        return hr;
    }

    IDirectDrawClipper* clipper = nullptr;
    hr = ReportMemory(mDirectDraw->CreateClipper(0, &clipper, nullptr));
    if (FAILED(hr)) return hr;
    hr = ReportMemory(clipper->SetHWnd(0, clipWindow ? clipWindow : window));
    if (SUCCEEDED(hr)) hr = ReportMemory(mFrontBuffer->SetClipper(clipper));
    // The front buffer keeps its own reference to the clipper.
    clipper->Release();
    if (FAILED(hr)) return hr;

    mWindowed = true;
    UpdateScreenRect();
    // Just the back buffer is cleared here, since the front buffer also shows other windows.
    ColourFill(mBackBuffer, 0);
    mCreatedOnce = true;
    return 0;
}

// The caller owns the returned object and must delete it. Given caps replace the off-screen
// default completely, so they have to name every capability needed.
HRESULT CDisplay::CreateSurface(CDisplaySurface** out, int width, int height,
                                DDPIXELFORMAT* pixelFormat, DDSCAPS2* caps) {
    if (!mDirectDraw) return E_POINTER;
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    DDSURFACEDESC2 desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    if (pixelFormat) {
        desc.dwFlags |= DDSD_PIXELFORMAT;
        desc.ddpfPixelFormat = *pixelFormat;
    }
    if (caps)
        desc.ddsCaps = *caps;
    else
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = width;
    desc.dwHeight = height;
    CDisplaySurface* surface = new CDisplaySurface();
    HRESULT hr = surface->Create(mDirectDraw, &desc);
    if (FAILED(hr)) {
        delete surface;
        return hr;
    }
    *out = surface;
    return 0;
}

HRESULT CDisplay::Present() {
    if (!mFrontBuffer || !mBackBuffer) return E_POINTER;
    TDisplayHost* host = GetDisplayHost();
    // Real time: a host that pauses the game stops the application clock,
    // and a surface stuck then must still be given up.
    const uint32_t start = host->GetRealTime();
    // Goes round again only while the surface reports that it is still drawing; success and other
    // errors return at once. Because tries starts at 0, the count limit allows 3001 calls with
    // 3000 sleeps between them.
    for (int tries = 0;; ++tries) {
        HRESULT hr;
        if (mWindowed) {
            DDBLTFX fx;
            ZeroMemory(&fx, sizeof(fx));
            fx.dwSize = sizeof(fx);
            fx.dwDDFX = DDBLTFX_NOTEARING;
            // Copies the whole back buffer into the stored screen rectangle, stretching it when
            // the sizes differ.
            hr =
                mFrontBuffer->Blt(&mScreenRect, mBackBuffer, nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx);
        } else {
            hr = mFrontBuffer->Flip(nullptr, 0);
        }
        if (hr == DDERR_SURFACELOST) {
            // Restore brings back the memory but not the picture, so the caller has to draw the
            // frame again.
            mFrontBuffer->Restore();
            mBackBuffer->Restore();
            return hr;
        }
        if (hr != DDERR_WASSTILLDRAWING) return hr;
        // A surface that never finishes must not hang the program: after a
        // few seconds this frame is dropped.
        if (tries >= kPresentRetryLimit || host->GetRealTime() - start >= kPresentWaitLimit)
            return S_FALSE;
        host->Sleep(1);
    }
}

// Returns 0 in every case; if the client area cannot be read, the former rectangle stays. A 640 x
// 480 client area whose corner is at (100, 130) on the screen gives 100, 130, 740, 610.
HRESULT CDisplay::UpdateScreenRect() {
    if (!mWindowed) {
        SetRect(&mScreenRect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return 0;
    }
    RECT client;
    if (!GetClientRect(mWindow, &client)) return 0;
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(mWindow, &topLeft);
    ClientToScreen(mWindow, &bottomRight);
    SetRect(&mScreenRect, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    return 0;
}

TPoint CDisplay::GetScreenOrigin() {
    UpdateScreenRect();
    return TPoint(mScreenRect.left, mScreenRect.top);
}

// Changes only the mode; the buffers and the DirectDraw object stay held until Release.
void CDisplay::RestoreDisplayMode() {
    if (mDirectDraw) mDirectDraw->RestoreDisplayMode();
}
