/*
 * Builds and tears down a DirectDraw 7 display with its Direct3D 7 device, presents frames, and
 * keeps a mouse cursor on screen meanwhile. Create drops the previous display first, then makes
 * the display, Direct3D object, z-buffer and device in that order. Between frames UpdateMouse
 * draws the software cursor on the front buffer; UpdateFrame has it draw into the back buffer just
 * before presenting. Two save surfaces hold the background, while mSaveIndex, mSavedPos and
 * mMouseDrawn tell which one is current, where it belongs and whether it applies. Cursor work
 * takes the mouse mutex, and nested calls take it again.
 */
#include "framework/graphics/win32/TDXContext.h"

#include <cstdio>

#include "framework/core/Guid.h"
#include "framework/graphics/TTexture.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TDxTextureData.h"

namespace {

// Create compares CreateDevice's result with these two codes to decide which flag it leaves behind
// for the next attempt.
const HRESULT kErrBackBufferNotInVideoMemory = static_cast<HRESULT>(0x887602EB);
const HRESULT kErrPaletteDisplay = static_cast<HRESULT>(0x8876023C);
// desktopColours after a device refused the desktop's format: the back-end
// then treats the desktop as a palette display.
const int kRefusedDesktopColours = 32;
// Desktops of this many colours or fewer cannot run in either mode.
const int kPaletteColourLimit = 16;

// Passed through EnumDevices: depthFlag and allowSoftware are the caller's conditions, the other
// fields are the answer. Create zeroes it first, so found stays false when no device matches.
struct DeviceChoice {
    DWORD depthFlag;
    bool allowSoftware;
    bool found;
    bool hardware;
    D3DDEVICEDESC7 desc;
};

// Takes devices that render at the wanted depth and can do Gouraud shading in RGB. A later match
// overwrites an earlier one, so the last match wins, except that a hardware device with transform
// and lighting ends the enumeration at once.
HRESULT CALLBACK ChooseDevice(LPSTR, LPSTR, LPD3DDEVICEDESC7 desc, LPVOID context) {
    DeviceChoice* choice = static_cast<DeviceChoice*>(context);
    if (!(desc->dwDeviceRenderBitDepth & choice->depthFlag)) return D3DENUMRET_OK;
    if (!(desc->dpcTriCaps.dwShadeCaps & D3DPSHADECAPS_COLORGOURAUDRGB)) return D3DENUMRET_OK;
    const bool hardware = (desc->dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if (!hardware && !choice->allowSoftware) return D3DENUMRET_OK;
    choice->desc = *desc;
    choice->hardware = hardware;
    choice->found = true;
    if (hardware && (desc->dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) return D3DENUMRET_CANCEL;
    return D3DENUMRET_OK;
}

struct ZBufferChoice {
    bool found;
    DDPIXELFORMAT format;
};

HRESULT CALLBACK ChooseZBuffer(LPDDPIXELFORMAT format, LPVOID context) {
    ZBufferChoice* choice = static_cast<ZBufferChoice*>(context);
    // The flags are compared for equality, so a format that carries a stencil part as well is
    // passed over. The first plain z format of 16 bits or more ends the search.
    if (format->dwFlags == DDPF_ZBUFFER && format->dwZBufferBitDepth >= 16) {
        choice->format = *format;
        choice->found = true;
        return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
}

// Turns the display mode's bit count into the DDBD flag that ChooseDevice tests. Counts without a
// case of their own, 32 among them, give DDBD_32.
DWORD RenderDepthFlag(DWORD bits) {
    switch (bits) {
        case 8:
            return DDBD_8;
        case 16:
            return DDBD_16;
        case 24:
            return DDBD_24;
        default:
            return DDBD_32;
    }
}

}  // namespace

TDXContext::TDXContext()
    : mClipWindow(nullptr),
      mDirect3D(nullptr),
      mDevice(nullptr),
      mHardwareDevice(false),
      mPaletteDesktop(false),
      mOutOfVideoMemory(false),
      mBackBufferInVideoMemory(false),
      mRenderTargets32(false),
      mDesktopColours(kTrueColourDesktop),
      mDesktopWidth(0),
      mDesktopHeight(0),
      mSaveIndex(0),
      mLastDrawTime(0),
      mDrawToBackBuffer(false),
      mMouseDrawn(false),
      mNoSaveSurfaces(false),
      mSurfaceLost(false),
      mVSync(false),
      mMousePos(-1, -1),
      mSavedPos(-1, -1),
      mHotOffset(0, 0),
      mCursorWidth(0),
      mCursorHeight(0),
      mMouseTracked(false),
      mColourKey(0),
      mHardwareHotX(0),
      mHardwareHotY(0),
      mRestoreListener(nullptr),
      mListenerHandedOver(false),
      mHardwareCursor(nullptr),
      mMouseMutex(nullptr) {
    ZeroMemory(&mDeviceDesc, sizeof(mDeviceDesc));
    ZeroMemory(&mDisplayModeDesc, sizeof(mDisplayModeDesc));
    mDisplayModeDesc.dwSize = sizeof(mDisplayModeDesc);
    ZeroMemory(&mZBufferFormat, sizeof(mZBufferFormat));
    uint32_t words[4];
    NewGuidWords(words);
    // The GUID words give each context a mutex name of its own. The longest result is 21
    // characters of prefix, four words of 8 hex digits and 3 colons, 56 in all, which fits the 64
    // bytes with its terminator.
    snprintf(mMutexName, sizeof(mMutexName), "TDXContextMouseMutex:%x:%x:%x:%x", words[0], words[1],
             words[2], words[3]);
    mMouseMutex = CreateMutexA(nullptr, FALSE, mMutexName);
    int colours, width, height;
    GetDisplayHost()->ReadDesktopMode(&colours, &width, &height);
    SetDesktopMode(colours, width, height);
}

TDXContext::~TDXContext() {
    if (mHardwareCursor) DestroyIcon(mHardwareCursor);
    if (mRestoreListener) {
        // The framework's list drops it at its next run.
        mRestoreListener->Detach();
        if (!mListenerHandedOver) delete mRestoreListener;
        mRestoreListener = nullptr;
    }
    // Release still waits on the mouse mutex, so the handle can be closed only after it.
    Release();
    if (mMouseMutex) CloseHandle(mMouseMutex);
    mCursorImage.reset();
    mStashedImage.reset();
    mHardwareImage.reset();
    mCursorSurface.Release();
    mSave[0].Release();
    mSave[1].Release();
}

MouseTextureListener::~MouseTextureListener() {
    // Keeps the context from using a listener that the framework deleted first. After Detach there
    // is no owner left to tell.
    if (mOwner) mOwner->ForgetRestoreListener();
}

bool MouseTextureListener::Run() {
    if (!mOwner) return false;
    mOwner->RestoreMouseImage();
    return true;
}

// Passes on just the out-of-video-memory result; callers still have to test the HRESULT for other
// failures themselves.
void TDXContext::ReportMemory(HRESULT result) {
    if (result == DDERR_OUTOFVIDEOMEMORY) GetDisplayHost()->ReportOutOfVideoMemory();
}

// Game units to window pixels, rounded by adding a half before the cast: at scale 1.25, 5 becomes
// 6.25, then 6.75, then 6.
int TDXContext::Scaled(int v) const {
    const float s = GetDisplayHost()->GetWindowScale();
    return static_cast<int>(v * s + 0.5f);
}

// Window pixels back to game units, cut off rather than rounded, so a round trip can lose a pixel:
// at scale 1.5, 10 gives 6, and Scaled(6) is 9. A scale of zero returns the value unchanged
// instead of dividing by it.
int TDXContext::Unscaled(int v) const {
    const float s = GetDisplayHost()->GetWindowScale();
    return s != 0.0f ? static_cast<int>(v / s) : v;
}

void TDXContext::SetDesktopMode(int colours, int width, int height) {
    mDesktopColours = colours;
    mDesktopWidth = width;
    mDesktopHeight = height;
    // Judged again by the next Create.
    mPaletteDesktop = false;
}

bool TDXContext::IsDesktopTooSmall(int width, int height) const {
    // One side that merely equals the desktop's is enough: 800 x 600 on a 1024 x 600 desktop
    // counts as too small.
    return mDesktopWidth <= width || mDesktopHeight <= height;
}

namespace {

// Holds the mouse mutex for a scope (the cursor thread reads the display's
// surfaces and screen rectangle under it).
class TMouseLock {
public:
    // The destructor releases the mutex only if this wait succeeded, so a null handle or a failed
    // wait leaves nothing to undo.
    explicit TMouseLock(HANDLE mutex)
        : mMutex(mutex), mLocked(mutex && WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0) {}
    ~TMouseLock() {
        if (mLocked) ReleaseMutex(mMutex);
    }

private:
    HANDLE mMutex;
    bool mLocked;
};

}  // namespace

// Holds the mouse mutex to the end; a Win32 mutex can be taken again by its owner, so Release and
// InvalidateMouseImage may lock it inside. Most failures return with the objects made so far still
// in place, and the next Create or the destructor releases them.
bool TDXContext::Create(HWND window, bool fullScreen, int width, int height, int bitsPerPixel,
                        uint32_t flags) {
    // The display is rebuilt while the cursor thread waits.
    TMouseLock lock(mMouseMutex);
    TDisplayHost* host = GetDisplayHost();
    if (host->GetHostWindow()) {
        // A host window rules out full screen. Forgetting an earlier memory shortage matters here,
        // because the check further down would otherwise refuse the window without trying.
        fullScreen = false;
        mOutOfVideoMemory = false;
    }
    Release();
    int colours, desktopWidth, desktopHeight;
    // Read after Release, which has had the display restore its mode, so that the checks below
    // judge the desktop and not a previous full-screen mode.
    host->ReadDesktopMode(&colours, &desktopWidth, &desktopHeight);
    SetDesktopMode(colours, desktopWidth, desktopHeight);

    const bool embedded = host->IsEmbedded();
    if (!embedded && !fullScreen && IsDesktopTooSmall(width, height)) return false;
    // Palette desktops: 16 colours or fewer fail in either mode and set mPaletteDesktop, while 256
    // colours fail for a window but go on in full screen.
    if (mDesktopColours != kTrueColourDesktop) {
        if (mDesktopColours <= kPaletteColourLimit) {
            mPaletteDesktop = true;
            return false;
        }
        if (!fullScreen) return false;
    }
    // Once a window has run out of video memory, further window attempts stop here until a host
    // window clears the flag.
    if (!fullScreen && mOutOfVideoMemory) return false;

    // An embedded display is made in window pixels: a width of 800 at scale 1.25 asks for surfaces
    // 1000 wide.
    const int surfaceWidth = embedded ? Scaled(width) : width;
    const int surfaceHeight = embedded ? Scaled(height) : height;
    HRESULT hr;
    if (fullScreen) {
        hr = mDisplay.CreateFullScreen(window, width, height, bitsPerPixel, flags);
    } else {
        hr = mDisplay.CreateWindowed(window, mClipWindow, surfaceWidth, surfaceHeight,
                                     mBackBufferInVideoMemory, flags);
        if (hr == DDERR_OUTOFVIDEOMEMORY) mOutOfVideoMemory = true;
    }
    ReportMemory(hr);
    if (FAILED(hr)) return false;

    IDirectDraw7* directDraw = mDisplay.GetDirectDraw();
    ZeroMemory(&mDisplayModeDesc, sizeof(mDisplayModeDesc));
    mDisplayModeDesc.dwSize = sizeof(mDisplayModeDesc);
    hr = directDraw->GetDisplayMode(&mDisplayModeDesc);
    ReportMemory(hr);
    if (FAILED(hr)) return false;

    hr = directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&mDirect3D));
    if (FAILED(hr) || !mDirect3D) {
        mDirect3D = nullptr;
        return false;
    }

    mHardwareDevice = false;
    DeviceChoice choice;
    ZeroMemory(&choice, sizeof(choice));
    // The device must be able to render at the depth of the mode now in force, so the mode is read
    // before the enumeration.
    choice.depthFlag = RenderDepthFlag(mDisplayModeDesc.ddpfPixelFormat.dwRGBBitCount);
    choice.allowSoftware = embedded;
    mDirect3D->EnumDevices(ChooseDevice, &choice);
    if (choice.found) {
        mDeviceDesc = choice.desc;
        mHardwareDevice = choice.hardware;
    }
    // Software rendering is accepted only when embedded. Past this check, an embedded display can
    // still have no device at all, which the next test catches.
    if (!mHardwareDevice && !embedded) {
        host->Trace("TDXContext::Create failed! Could not find a hardware renderer.");
        return false;
    }
    if (!choice.found) return false;

    ZBufferChoice zChoice;
    ZeroMemory(&zChoice, sizeof(zChoice));
    mDirect3D->EnumZBufferFormats(mDeviceDesc.deviceGUID, ChooseZBuffer, &zChoice);
    mZBufferFormat = zChoice.format;

    DDSCAPS2 zCaps;
    ZeroMemory(&zCaps, sizeof(zCaps));
    // The z-buffer has to live where the device can reach it: video memory for hardware, system
    // memory for software rendering.
    zCaps.dwCaps = DDSCAPS_ZBUFFER | (mHardwareDevice ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    CDisplaySurface* zBuffer = nullptr;
    hr = mDisplay.CreateSurface(&zBuffer, surfaceWidth, surfaceHeight, &mZBufferFormat, &zCaps);
    if (hr == DDERR_OUTOFVIDEOMEMORY && !fullScreen) mOutOfVideoMemory = true;
    ReportMemory(hr);
    if (FAILED(hr) || !zBuffer) return false;

    IDirectDrawSurface7* back = mDisplay.GetBackBuffer();
    DDSURFACEDESC2 backDesc;
    ZeroMemory(&backDesc, sizeof(backDesc));
    backDesc.dwSize = sizeof(backDesc);
    back->GetSurfaceDesc(&backDesc);
    // Full red, full blue and any alpha bits, with no green, make magenta in whatever format the
    // back buffer has: masks 0xF800 and 0x001F give 0xF81F. SetMouseImage uses this value as the
    // cursor's transparent colour.
    mColourKey = backDesc.ddpfPixelFormat.dwRBitMask | backDesc.ddpfPixelFormat.dwBBitMask |
                 backDesc.ddpfPixelFormat.dwRGBAlphaBitMask;
    ReportMemory(back->AddAttachedSurface(zBuffer->GetSurface()));
    // The back buffer holds the z-buffer from here on.
    delete zBuffer;

    // The z-buffer must already be attached to the back buffer at this point, because the device
    // picks up its depth surface when it is created.
    hr = mDirect3D->CreateDevice(mDeviceDesc.deviceGUID, back, &mDevice);
    if (FAILED(hr) || !mDevice) {
        mDevice = nullptr;
        ReportMemory(hr);
        // Changes nothing in this attempt; the next windowed Create hands the flag to
        // CreateWindowed.
        if (hr == kErrBackBufferNotInVideoMemory) mBackBufferInVideoMemory = true;
        // Lasts until the next SetDesktopMode, which Create itself calls, so a caller has to read
        // it before trying again.
        if (hr == kErrPaletteDisplay) mDesktopColours = kRefusedDesktopColours;
        return false;
    }

    // Positions and drawn state belong to the previous display's surfaces and must not be used to
    // restore a background on the new ones.
    InvalidateMouseImage();
    D3DDEVICEDESC7 caps;
    ZeroMemory(&caps, sizeof(caps));
    // If the live device won't report its capabilities, the description found during enumeration
    // stands in for them.
    if (FAILED(mDevice->GetCaps(&caps))) caps = mDeviceDesc;
    if (caps.dwMaxTextureWidth < kRequiredTextureSize ||
        caps.dwMaxTextureHeight < kRequiredTextureSize) {
        host->Trace("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
        Release();
        return false;
    }

    DDDEVICEIDENTIFIER2 id;
    ZeroMemory(&id, sizeof(id));
    // Needed only for the log, so a failure here does not fail Create. The last byte of each
    // string is forced to zero because both are printed with %s.
    if (SUCCEEDED(directDraw->GetDeviceIdentifier(&id, 0))) {
        id.szDriver[sizeof(id.szDriver) - 1] = '\0';
        id.szDescription[sizeof(id.szDescription) - 1] = '\0';
        const uint32_t* guid = reinterpret_cast<const uint32_t*>(&id.guidDeviceIdentifier);
        DisplayTrace(
            host,
            "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: "
            "%x:%x\n  Vendor ID: %x (%d)\n  Device ID: %x (%d)\n  SubSys:  : %x (%d)\n"
            "  Revision:  %x (%d)\n  GUID:      %x:%x:%x:%x\n",
            id.szDriver, id.szDescription, static_cast<unsigned>(id.liDriverVersion.HighPart),
            static_cast<unsigned>(id.liDriverVersion.LowPart), static_cast<unsigned>(id.dwVendorId),
            static_cast<int>(id.dwVendorId), static_cast<unsigned>(id.dwDeviceId),
            static_cast<int>(id.dwDeviceId), static_cast<unsigned>(id.dwSubSysId),
            static_cast<int>(id.dwSubSysId), static_cast<unsigned>(id.dwRevision),
            static_cast<int>(id.dwRevision), guid[0], guid[1], guid[2], guid[3]);
    }
    return true;
}

void TDXContext::Release() {
    TMouseLock lock(mMouseMutex);
    // Clearing this makes periodic UpdateMouse calls return early, until a call with a real x
    // starts tracking again.
    mMouseTracked = false;
    mMouseDrawn = false;
    // Taken down in the reverse of the order of creation: device, Direct3D object, then the
    // display they were built on.
    if (mDevice) {
        mDevice->Release();
        mDevice = nullptr;
    }
    if (mDirect3D) {
        mDirect3D->Release();
        mDirect3D = nullptr;
    }
    mDisplay.RestoreDisplayMode();
    mDisplay.Release();
    // With a null window handle, Windows invalidates and redraws all windows, which repaints what
    // the display had covered.
    InvalidateRect(nullptr, nullptr, TRUE);
    mMouseTracked = false;
}

TPoint TDXContext::GetScreenOrigin() {
    TMouseLock lock(mMouseMutex);
    return mDisplay.GetScreenOrigin();
}

void TDXContext::Clear(uint32_t flags) {
    if (!mDevice) return;
    ReportMemory(mDevice->Clear(0, nullptr, flags, 0, 1.0f, 0));
}

// A window is blitted, not flipped, so it has nothing to wait for. In full screen only DD_OK
// counts as done; a pending flip and an error both give false.
bool TDXContext::IsFlipDone() {
    IDirectDrawSurface7* back = mDisplay.GetBackBuffer();
    if (!back) return false;
    if (mDisplay.IsWindowed()) return true;
    return back->GetFlipStatus(DDGFS_ISFLIPDONE) == DD_OK;
}

bool TDXContext::LockMouse(DWORD timeout) {
    return mMouseMutex && WaitForSingleObject(mMouseMutex, timeout) == WAIT_OBJECT_0;
}

void TDXContext::UnlockMouse(bool locked) {
    if (locked) ReleaseMutex(mMouseMutex);
}

// After a flip the back buffer holds an older frame, so full screen copies the visible picture
// into it first. A window needs no copy, since blitting leaves its back buffer intact.
bool TDXContext::PrepareBackBuffer() {
    if (mDisplay.IsWindowed()) return true;
    IDirectDrawSurface7* back = mDisplay.GetBackBuffer();
    IDirectDrawSurface7* front = mDisplay.GetFrontBuffer();
    if (!back || !front) return false;
    const bool locked = LockMouse(INFINITE);
    const HRESULT hr = back->BltFast(0, 0, front, nullptr, DDBLTFAST_WAIT);
    ReportMemory(hr);
    if (FAILED(hr)) {
        UnlockMouse(locked);
        return false;
    }
    // The cursor came along with the picture.
    if (mMouseDrawn) EraseMouseFromBackBuffer();
    UnlockMouse(locked);
    return true;
}

// The order matters: lost surfaces are rebuilt before the cursor is drawn, and the cursor is drawn
// before presenting. One lock covers it all, so the cursor thread can't touch the front buffer or
// the save surfaces in between.
HRESULT TDXContext::UpdateFrame() {
    const bool locked = LockMouse(INFINITE);
    mDisplay.UpdateScreenRect();
    if (mSurfaceLost) {
        RestoreMouseImage();
        mSurfaceLost = false;
    }
    mMouseDrawn = false;
    UpdateMouse(-1, -1, true);
    // Just for windows, where presenting is a blit; waiting for the blank to begin keeps that blit
    // from tearing.
    if (mDisplay.IsWindowed() && mVSync && mDisplay.GetDirectDraw())
        mDisplay.GetDirectDraw()->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    const HRESULT result = mDisplay.Present();
    // A window's back buffer is kept for the next frame, so the cursor must come out now. In full
    // screen PrepareBackBuffer does this after its copy.
    if (mDisplay.IsWindowed() && mMouseDrawn) EraseMouseFromBackBuffer();
    // UpdateMouse drew into the back buffer.
    mDrawToBackBuffer = false;
    UnlockMouse(locked);
    return result;
}

// --- cursor ----------------------------------------------------------------

void TDXContext::ReadMousePosition() {
    // Turns the desktop cursor position into game units relative to the screen rectangle: x 460
    // with the rectangle's left at 100 and scale 1.5 gives 240.
    POINT cursor = {0, 0};
    GetDisplayHost()->GetCursorPos(&cursor);
    const RECT& screen = mDisplay.GetScreenRect();
    mMousePos = TPoint(Unscaled(cursor.x - screen.left), Unscaled(cursor.y - screen.top));
}

// Adapts the free function of the same name to RECT and this cursor's size and hot spot. On false,
// source and destination are left unwritten, so callers must not read them.
bool TDXContext::ComputeMouseRects(TPoint position, const RECT& bounds, bool srcScaled,
                                   bool posScaled, RECT* source, RECT* destination) const {
    TMouseRectInput in = {mHotOffset, mCursorWidth, mCursorHeight,
                          GetDisplayHost()->GetWindowScale()};
    TRect src, dst;
    if (!::ComputeMouseRects(in, position, TRect(bounds.left, bounds.top, bounds.right, bounds.bottom),
                             srcScaled, posScaled, &src, &dst))
        return false;
    *source = RECT{src.left, src.top, src.right, src.bottom};
    *destination = RECT{dst.left, dst.top, dst.right, dst.bottom};
    return true;
}

RECT TDXContext::BackBufferBounds() const {
    int right = 0, bottom = 0;
    GetDisplayHost()->GetScreenWindowEdges(&right, &bottom);
    return RECT{0, 0, Scaled(right), Scaled(bottom)};
}

// An x of -1 marks a periodic call, and force marks the present step, which draws into the back
// buffer. The arguments are not used as the drawing position: that is mMousePos, reread from the
// system when x is -1 or when tracking starts. Early returns give the last known position unless
// noted otherwise.
TPoint TDXContext::UpdateMouse(int x, int y, bool force) {
    TDisplayHost* host = GetDisplayHost();
    // Drawing stays off after a lost surface until UpdateFrame has rebuilt the cursor.
    if (mSurfaceLost) return mMousePos;
    // Windows draws a hardware cursor itself, so only the position is kept up to date.
    if (mHardwareCursor && mDisplay.IsWindowed()) {
        ReadMousePosition();
        return mMousePos;
    }
    if (host->IsMinimised()) return mMousePos;

    bool locked;
    if (!force) {
        if (!mMouseTracked) {
            // Periodic calls can't start tracking by themselves; that takes a call with a real x,
            // so after InvalidateMouseImage they do nothing until then.
            if (x == -1) return TPoint(-1, -1);
            ReadMousePosition();
            mMouseTracked = true;
        }
        // With the last draw at 1000, a periodic call at 1010 is dropped and one at 1016 goes on.
        if (x == -1 && host->GetTime() - mLastDrawTime < kCursorPeriod) return mMousePos;
        // The screen rectangle as last refreshed: this runs on the cursor
        // thread too, which must not rewrite it outside the mouse mutex.
        const RECT& screen = mDisplay.GetScreenRect();
        const int left = mMousePos.x + screen.left;
        const int top = mMousePos.y + screen.top;
        const bool onDesktop = left >= 0 && left + mCursorWidth <= mDesktopWidth && top >= 0 &&
                               top + mCursorHeight <= mDesktopHeight;
        // Cases left to the present step: a cursor that reaches past the desktop's edge, no save
        // surfaces to put the background back from, and direct calls on Vista or later in a window
        // or under a parent host.
        if (!onDesktop || mNoSaveSurfaces ||
            (host->IsVistaOrLater() && x != -1 &&
             (mDisplay.IsWindowed() || host->IsParentHostMode()))) {
            // The next frame draws the cursor in its present step.
            host->SetDirty();
            return mMousePos;
        }
        // The periodic caller gives up after a few milliseconds and tries again next time, so a
        // long present step doesn't hold it; a direct call waits as long as it takes.
        locked = LockMouse(x == -1 ? kCursorThreadWait : INFINITE);
        if (!locked) return mMousePos;
    } else {
        locked = LockMouse(INFINITE);
        if (!locked) return mMousePos;
    }

    if (x == -1) ReadMousePosition();
    IDirectDrawSurface7* cursor = mCursorSurface.GetSurface();
    if (!cursor || mCursorWidth == 0 || mCursorHeight == 0) {
        UnlockMouse(locked);
        return TPoint(x, y);
    }
    IDirectDrawSurface7* target;
    if (force) {
        // The new frame in the back buffer has no cursor in it, so there is no old background to
        // put back.
        mMouseDrawn = false;
        target = mDisplay.GetBackBuffer();
    } else {
        if (!IsFlipDone()) {
            // A page flip is still pending: skip this turn.
            UnlockMouse(locked);
            return mMousePos;
        }
        target = mDisplay.GetFrontBuffer();
    }
    if (!target) {
        UnlockMouse(locked);
        return mMousePos;
    }
    if (!force && mMousePos == mSavedPos && mMouseDrawn) {
        UnlockMouse(locked);
        return mMousePos;
    }
    const RECT& screen = mDisplay.GetScreenRect();
    if (mDisplay.IsWindowed()) {
        const POINT at = {Scaled(mMousePos.x) + screen.left, Scaled(mMousePos.y) + screen.top};
        if (!PtInRect(&screen, at)) {
            // HideMouse may reset mMousePos to (-1, -1), so the position is read again before it
            // is returned.
            HideMouse();
            ReadMousePosition();
            UnlockMouse(locked);
            return mMousePos;
        }
    }
    // The back buffer starts at (0, 0), while the front buffer is addressed in the coordinates of
    // the screen rectangle.
    const RECT bounds = force ? BackBufferBounds() : screen;
    // mSave[mSaveIndex] holds the background under the cursor now on screen and is still needed,
    // so the new background goes into the other surface.
    IDirectDrawSurface7* spare = mSave[1 - mSaveIndex].GetSurface();
    RECT saveSource = {0, 0, 0, 0}, saveDest = {0, 0, 0, 0};
    const bool saveVisible =
        ComputeMouseRects(mMousePos, bounds, true, true, &saveSource, &saveDest);
    if (saveVisible && spare) {
        // The background under the new place, in image coordinates.
        const HRESULT hr = spare->Blt(&saveSource, target, &saveDest, DDBLT_WAIT, nullptr);
        if (hr == DDERR_SURFACELOST) {
            mSurfaceLost = true;
            mMouseDrawn = false;
            UnlockMouse(locked);
            return mMousePos;
        }
        ReportMemory(hr);
    }
    const bool wasDrawn = mMouseDrawn;
    RECT oldSource = {0, 0, 0, 0}, oldDest = {0, 0, 0, 0};
    // Worked out before mSavedPos moves on, because the overlap repair below needs the place the
    // old cursor was drawn at.
    const bool oldVisible =
        wasDrawn && ComputeMouseRects(mSavedPos, bounds, true, true, &oldSource, &oldDest);
    if (!RestoreMouseBackground(bounds)) {
        UnlockMouse(locked);
        return mMousePos;
    }
    // Records which buffer now carries the cursor, so that a later RestoreMouseBackground aims at
    // the same one.
    mDrawToBackBuffer = force;
    RECT drawSource, drawDest;
    if (ComputeMouseRects(mMousePos, bounds, false, true, &drawSource, &drawDest)) {
        const HRESULT hr =
            target->Blt(&drawDest, cursor, &drawSource, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
        if (hr == DDERR_SURFACELOST) {
            mSurfaceLost = true;
            mMouseDrawn = false;
            UnlockMouse(locked);
            return mMousePos;
        }
        ReportMemory(hr);
    }
    RECT overlap;
    IDirectDrawSurface7* current = mSave[mSaveIndex].GetSurface();
    // At scale 1 with whole 32 x 32 images, old at (100, 100) and new at (110, 100): the overlap
    // runs from (110, 100) to (132, 132), so columns 10 to 32 of the old save are copied over
    // columns 0 to 22 of the new one.
    if (oldVisible && saveVisible && spare && current &&
        IntersectRect(&overlap, &saveDest, &oldDest)) {
        // The new background was saved with the old cursor on screen; where
        // the two places overlap the true background is in the old save.
        RECT into = {overlap.left - saveDest.left + saveSource.left,
                     overlap.top - saveDest.top + saveSource.top,
                     overlap.right - saveDest.left + saveSource.left,
                     overlap.bottom - saveDest.top + saveSource.top};
        RECT from = {overlap.left - oldDest.left + oldSource.left,
                     overlap.top - oldDest.top + oldSource.top,
                     overlap.right - oldDest.left + oldSource.left,
                     overlap.bottom - oldDest.top + oldSource.top};
        spare->Blt(&into, current, &from, DDBLT_WAIT, nullptr);
        DDSURFACEDESC2 desc;
        ZeroMemory(&desc, sizeof(desc));
        desc.dwSize = sizeof(desc);
        if (SUCCEEDED(spare->Lock(nullptr, &desc, 0, nullptr))) spare->Unlock(nullptr);
    }
    mSavedPos = mMousePos;
    // The surface just filled becomes the current save, and the former one is the spare for the
    // next move.
    mSaveIndex = 1 - mSaveIndex;
    mMouseDrawn = true;
    mLastDrawTime = host->GetTime();
    UnlockMouse(locked);
    return mMousePos;
}

// Puts the current save back at mSavedPos in the buffer chosen by mDrawToBackBuffer. Having no
// cursor or nothing drawn counts as success; false means no target or a lost surface. On success
// mMouseDrawn is left as it was, so callers clear it where needed.
bool TDXContext::RestoreMouseBackground(const RECT& bounds) {
    if (!mCursorSurface.GetSurface() || mCursorWidth == 0 || mCursorHeight == 0) return true;
    IDirectDrawSurface7* target =
        mDrawToBackBuffer ? mDisplay.GetBackBuffer() : mDisplay.GetFrontBuffer();
    if (!target) return false;
    RECT source, destination;
    IDirectDrawSurface7* saved = mSave[mSaveIndex].GetSurface();
    if (mMouseDrawn && saved &&
        ComputeMouseRects(mSavedPos, bounds, true, true, &source, &destination)) {
        const HRESULT hr = target->Blt(&destination, saved, &source, DDBLT_WAIT, nullptr);
        if (hr == DDERR_SURFACELOST) {
            mSurfaceLost = true;
            mMouseDrawn = false;
            return false;
        }
        ReportMemory(hr);
    }
    return true;
}

void TDXContext::EraseMouseFromBackBuffer() {
    mDrawToBackBuffer = true;
    EraseMouse();
    mDrawToBackBuffer = false;
    // EraseMouse has cleared this, but the picture on screen still has the cursor; without the
    // flag the next move would leave the old image behind.
    mMouseDrawn = true;
}

void TDXContext::EraseMouse() {
    const bool locked = LockMouse(INFINITE);
    if (mCursorWidth != 0 && mCursorHeight != 0 && mCursorSurface.GetSurface()) {
        const RECT bounds = BackBufferBounds();
        RECT source, destination;
        if (ComputeMouseRects(mMousePos, bounds, true, true, &source, &destination)) {
            RestoreMouseBackground(bounds);
            mMouseDrawn = false;
        }
    }
    UnlockMouse(locked);
}

TPoint TDXContext::GetMousePosition() {
    const bool locked = LockMouse(INFINITE);
    ReadMousePosition();
    const TPoint pos = mMousePos;
    UnlockMouse(locked);
    return pos;
}

void TDXContext::HideMouse() {
    const bool locked = LockMouse(INFINITE);
    if (mCursorSurface.GetSurface()) {
        RestoreMouseBackground(mDisplay.GetScreenRect());
        mMouseDrawn = false;
        // Stops periodic drawing as well, so the cursor thread doesn't bring the cursor straight
        // back.
        if (mMouseTracked) InvalidateMouseImage();
    }
    UnlockMouse(locked);
}

void TDXContext::InvalidateMouseImage() {
    const bool locked = LockMouse(INFINITE);
    mMousePos = TPoint(-1, -1);
    mSavedPos = TPoint(-1, -1);
    mMouseTracked = false;
    mMouseDrawn = false;
    mSaveIndex = 0;
    if (mCursorSurface.GetSurface()) mDisplay.UpdateScreenRect();
    UnlockMouse(locked);
}

void TDXContext::UpdateScreenRect() {
    const bool locked = LockMouse(INFINITE);
    const RECT before = mDisplay.GetScreenRect();
    mDisplay.UpdateScreenRect();
    if (!EqualRect(&before, &mDisplay.GetScreenRect())) {
        // The saved background belongs to the old rectangle; blitting it after a move would paint
        // a stale patch, so the cursor is treated as not drawn.
        mMouseDrawn = false;
        ReadMousePosition();
    }
    UnlockMouse(locked);
}

// Hides the old cursor while its save surfaces still exist, then rebuilds surface, saves, colour
// key, hot spot and size in turn. It needs a device, and a null image removes the software cursor
// and succeeds.
bool TDXContext::SetMouseImage(std::shared_ptr<TTexture> image, int hotX, int hotY, bool hardware) {
    if (!mDevice) return false;
    TDisplayHost* host = GetDisplayHost();
    const bool locked = LockMouse(INFINITE);
    HideMouse();
    if (hardware) {
        const bool built = BuildHardwareCursor(image, hotX, hotY);
        UnlockMouse(locked);
        return built;
    }
    const bool hadImage = mCursorImage != nullptr;
    mCursorImage = image;
    if (!PrepareBackBuffer()) {
        UnlockMouse(locked);
        return false;
    }
    // Zero sizes mean "no cursor" to the drawing methods and to GetMouseImage. They are filled in
    // last, so a failure on the way leaves no half-installed cursor to draw.
    mCursorWidth = 0;
    mCursorHeight = 0;
    if (!image) {
        UnlockMouse(locked);
        return true;
    }
    TDxTextureData* data = static_cast<TDxTextureData*>(image->GetData());
    IDirectDrawSurface7* surface = data ? data->GetSurface() : nullptr;
    if (!mRestoreListener) {
        mRestoreListener = new MouseTextureListener(this);
        // The result tells who deletes the listener: the framework if it took it, otherwise this
        // context's destructor.
        mListenerHandedOver = host->AddRestoreListener(mRestoreListener);
    }
    if (!surface) {
        host->Trace("Cursor surface missing!");
        UnlockMouse(locked);
        return false;
    }
    if (surface != mCursorSurface.GetSurface()) {
        mCursorSurface.Release();
        mCursorSurface.Attach(surface);
    }
    mSave[0].Release();
    mSave[1].Release();
    if (!mNoSaveSurfaces) {
        for (int i = 0; i < 2; ++i) {
            // Each save is created from the cursor surface's own description, so it matches the
            // new image in size and format.
            DDSURFACEDESC2 desc = mCursorSurface.GetDesc();
            const HRESULT hr = mSave[i].Create(mDisplay.GetDirectDraw(), &desc);
            // Running out of video memory is not a failure: the cursor is installed without saves,
            // and UpdateMouse then leaves drawing to the present step. Other errors do fail the
            // call.
            if (hr == DDERR_OUTOFVIDEOMEMORY) {
                ReportMemory(hr);
                mNoSaveSurfaces = true;
                mSave[0].Release();
                mSave[1].Release();
                break;
            }
            if (FAILED(hr)) {
                mSave[0].Release();
                mSave[1].Release();
                UnlockMouse(locked);
                return false;
            }
        }
    }
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = mColourKey;
    key.dwColorSpaceHighValue = mColourKey;
    if (FAILED(surface->SetColorKey(DDCKEY_SRCBLT, &key))) {
        UnlockMouse(locked);
        return false;
    }
    // Stored negated, so a hot spot of (4, 2) becomes (-4, -2); RestoreMouseImage and
    // ShowHardwareCursor negate it again before passing it back in.
    mHotOffset = TPoint(-hotX, -hotY);
    const DDSURFACEDESC2& desc = mCursorSurface.GetDesc();
    mCursorWidth = static_cast<int>(desc.dwWidth);
    mCursorHeight = static_cast<int>(desc.dwHeight);
    mDisplay.UpdateScreenRect();
    // A replacement is shown at once rather than at the next frame. The real position passed here
    // also turns tracking back on, which the reset above switched off.
    if (hadImage) {
        InvalidateMouseImage();
        const TPoint at = GetMousePosition();
        UpdateMouse(at.x, at.y, false);
    }
    UnlockMouse(locked);
    return true;
}

bool TDXContext::BuildHardwareCursor(std::shared_ptr<TTexture> image, int hotX, int hotY) {
    if (!GetDisplayHost()->IsXPOrLater()) return false;
    mHardwareImage = image;
    mHardwareHotX = hotX;
    mHardwareHotY = hotY;
    const int side = kHardwareCursorSide;
    BITMAPV5HEADER header;
    ZeroMemory(&header, sizeof(header));
    header.bV5Size = sizeof(header);
    header.bV5Width = side;
    header.bV5Height = -side;  // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour || !bits) {
        if (colour) DeleteObject(colour);
        return false;
    }
    // Clears 32 * 32 * 4 = 4096 bytes, so the area beyond a smaller image has alpha zero and stays
    // transparent.
    ZeroMemory(bits, side * side * 4);
    TDxTextureData* data = image ? static_cast<TDxTextureData*>(image->GetData()) : nullptr;
    // At most 32 x 32 pixels: a bigger image shows its top-left corner.
    if (data) data->ReadPixels(side, side, bits);
    HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
    ICONINFO info;
    ZeroMemory(&info, sizeof(info));
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(hotX);
    info.yHotspot = static_cast<DWORD>(hotY);
    info.hbmMask = mask;
    info.hbmColor = colour;
    if (mHardwareCursor) {
        DestroyIcon(mHardwareCursor);
        mHardwareCursor = nullptr;
    }
    mHardwareCursor = reinterpret_cast<HCURSOR>(CreateIconIndirect(&info));
    // CreateIconIndirect makes its own copies of both bitmaps, so these are deleted here whether
    // or not it succeeded.
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    SetCursor(mHardwareCursor);
    return true;
}

std::shared_ptr<TTexture> TDXContext::GetMouseImage() const {
    if (mCursorImage && mCursorWidth != 0 && mCursorHeight != 0) return mCursorImage;
    return std::shared_ptr<TTexture>();
}

// The static flag refuses a nested call and is shared by all contexts. A hardware cursor in a
// window needs no rebuilding and is skipped.
void TDXContext::RestoreMouseImage() {
    static bool running = false;
    if (running) {
        GetDisplayHost()->Trace("Second concurrent call to RestoreMouseImage");
        return;
    }
    if (!mCursorSurface.GetSurface()) return;
    running = true;
    if (mCursorImage && (!mHardwareCursor || !mDisplay.IsWindowed())) {
        if (SetMouseImage(mCursorImage, -mHotOffset.x, -mHotOffset.y, false)) {
            mSurfaceLost = false;
            // The software cursor is back, so the system's own must be hidden or two would show.
            if (GetMouseImage()) SetCursor(nullptr);
        }
    }
    running = false;
}

// Switches whichever cursor is in use. A hardware cursor in a window goes through the window
// class, so Windows applies it as the mouse moves; otherwise the software image is installed or
// removed.
void TDXContext::ShowHardwareCursor(bool show) {
    ApplyCursor(show);
    if (mHardwareCursor && mDisplay.IsWindowed()) {
        SetClassLongPtrA(mDisplay.GetWindow(), GCLP_HCURSOR,
                         reinterpret_cast<LONG_PTR>(show ? mHardwareCursor : nullptr));
        return;
    }
    if (show) {
        SetMouseImage(mStashedImage, -mHotOffset.x, -mHotOffset.y, false);
    } else {
        // Stashed before SetMouseImage clears it; the test keeps a second hide from replacing the
        // stash with null. The hot spot survives, because SetMouseImage returns on a null image
        // before it stores a new one.
        if (mCursorImage) mStashedImage = mCursorImage;
        SetMouseImage(std::shared_ptr<TTexture>(), 0, 0, false);
    }
    if (mDisplay.GetWindow()) SetClassLongPtrA(mDisplay.GetWindow(), GCLP_HCURSOR, 0);
}

bool TDXContext::ApplyCursor(bool wantHardware) {
    if (wantHardware && mHardwareCursor && mDisplay.IsWindowed())
        SetCursor(mHardwareCursor);
    else
        SetCursor(nullptr);
    return true;
}

// --- system version ----------------------------------------------------------

namespace {

DWORD SystemVersion() {
    static DWORD version = GetVersion();
    return version;
}

}  // namespace

bool IsWindowsVistaOrLater() {
    static const bool answer = LOBYTE(LOWORD(SystemVersion())) >= 6;
    return answer;
}

bool IsWindowsXPOrLater() {
    static const bool answer = [] {
        // The low word holds the major version in its low byte and the minor in its high byte:
        // 0x0105 is 5.1 and passes, 0x0005 is 5.0 and does not.
        const DWORD major = LOBYTE(LOWORD(SystemVersion()));
        const DWORD minor = HIBYTE(LOWORD(SystemVersion()));
        return (major == 5 && minor >= 1) || major >= 6;
    }();
    return answer;
}
