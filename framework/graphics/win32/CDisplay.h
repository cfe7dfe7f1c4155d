// CDisplay: the DirectDraw 7 objects of the screen (DirectDraw object, front
// buffer, back buffer, clipper) in one of two set-ups: exclusive full screen
// with a flip chain on a chosen display device, or a normal windowed display
// whose back buffer is an off-screen surface blitted into the window's client
// area. It presents finished frames, keeps the screen rectangle of the
// drawing area and makes plain off-screen surfaces. The device context
// (TDXContext) embeds one and is its only user.
#ifndef VELM_FRAMEWORK_GRAPHICS_WIN32_CDISPLAY_H
#define VELM_FRAMEWORK_GRAPHICS_WIN32_CDISPLAY_H

#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "framework/core/TRect.h"

class TDisplayHost;

// A surface with its description; owns one reference to the surface.
class CDisplaySurface {
public:
    CDisplaySurface();
    ~CDisplaySurface();

    // IDirectDraw7::CreateSurface from desc, then the description read back.
    HRESULT Create(IDirectDraw7* directDraw, DDSURFACEDESC2* desc);
    // Takes a reference to an existing surface and reads its description.
    HRESULT Attach(IDirectDrawSurface7* surface);
    void Release();

    IDirectDrawSurface7* GetSurface() const { return mSurface; }
    const DDSURFACEDESC2& GetDesc() const { return mDesc; }

private:
    CDisplaySurface(const CDisplaySurface&) = delete;
    CDisplaySurface& operator=(const CDisplaySurface&) = delete;

    IDirectDrawSurface7* mSurface;
    DDSURFACEDESC2 mDesc;
};

class CDisplay {
public:
    // The flags argument of CreateFullScreen: the low 16 bits are the caller's
    // flags, the high 16 bits the device attempt (0 first).
    static const uint32_t kAttemptShift = 16;
    // Flag of both set-ups: keep the window's style and size.
    static const uint32_t kKeepWindowPlacement = 2;
    // Free video memory below which a full-screen display drops to 16 bits.
    static const DWORD kLowVideoMemory = 0x1000000;
    // A blit or flip that keeps reporting "still drawing" is given up, and
    // the frame dropped, after kPresentWaitLimit ms of real time, or
    // after kPresentRetryLimit tries should the clock stand still (one 1 ms
    // sleep between tries; a sleep often lasts a whole timer tick).
    static const int kPresentRetryLimit = 3000;
    static const uint32_t kPresentWaitLimit = 3000;

    CDisplay();
    virtual ~CDisplay();

    // Releases the back buffer, the front buffer and the DirectDraw object,
    // setting the display window's cooperative level back to normal first.
    virtual HRESULT Release();

    // Exclusive full screen with one back buffer. Any failure of device,
    // cooperative level, mode or buffers retries on the next enumerated
    // display device; E_FAIL when none is left.
    HRESULT CreateFullScreen(HWND window, int width, int height, int bitsPerPixel,
                             uint32_t flagsAndAttempt);
    // A normal windowed display: primary surface with a clipper on clipWindow
    // (or window), off-screen 3D back buffer of width x height. Never retries.
    HRESULT CreateWindowed(HWND window, HWND clipWindow, int width, int height,
                           bool backBufferInVideoMemory, uint32_t flags);
    // A plain surface: off-screen unless caps are given; the format when one
    // is given. On failure *out is left null.
    HRESULT CreateSurface(CDisplaySurface** out, int width, int height, DDPIXELFORMAT* pixelFormat,
                          DDSCAPS2* caps);
    // Blit (windowed) or flip (full screen). A lost surface restores both
    // buffers and returns DDERR_SURFACELOST. A surface that stays busy for
    // kPresentWaitLimit ms (or kPresentRetryLimit tries) drops the frame
    // (S_FALSE).
    HRESULT Present();
    HRESULT UpdateScreenRect();
    // The screen rectangle's top-left corner, refreshed first.
    TPoint GetScreenOrigin();
    void RestoreDisplayMode();

    IDirectDraw7* GetDirectDraw() const { return mDirectDraw; }
    IDirectDrawSurface7* GetFrontBuffer() const { return mFrontBuffer; }
    IDirectDrawSurface7* GetBackBuffer() const { return mBackBuffer; }
    HWND GetWindow() const { return mWindow; }
    const RECT& GetScreenRect() const { return mScreenRect; }
    bool IsWindowed() const { return mWindowed; }
    bool WasCreatedOnce() const { return mCreatedOnce; }

    // The process-wide chosen display device: null when no device was taken
    // by the last enumeration.
    static const GUID* GetChosenDevice();

private:
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    HRESULT RetryFullScreen(HWND window, int width, int height, int bitsPerPixel,
                            uint32_t flagsAndAttempt);
    HRESULT ReportMemory(HRESULT result);

    IDirectDraw7* mDirectDraw;
    IDirectDrawSurface7* mFrontBuffer;
    IDirectDrawSurface7* mBackBuffer;
    HWND mWindow;
    RECT mScreenRect;
    bool mWindowed;
    bool mCreatedOnce;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_WIN32_CDISPLAY_H
