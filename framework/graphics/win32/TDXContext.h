// TDXContext: the DirectDraw 7 and Direct3D 7 context that the display
// back-end owns one of. It chooses and creates the display (through its
// CDisplay), the Direct3D object, the hardware device and the z-buffer,
// records the desktop's colour depth and size for the back-end's choice
// between window and full screen, and runs the present step of each frame.
//
// It also owns the mouse cursor and the named mutex that serialises cursor
// work (the application's cursor thread) with the present step (the main
// thread): a software cursor drawn straight onto the front buffer between
// frames (saving and restoring the background through two save surfaces)
// and into the back buffer during the present step, or a hardware cursor
// built from the same image.
#ifndef VELM_FRAMEWORK_GRAPHICS_WIN32_TDXCONTEXT_H
#define VELM_FRAMEWORK_GRAPHICS_WIN32_TDXCONTEXT_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/core/TTask.h"
#include "framework/graphics/MouseRects.h"
#include "framework/graphics/win32/CDisplay.h"

class TDisplayHost;
class TDXContext;
class TTexture;

// Re-installs the cursor image after each device restore; one per context,
// owned by the framework's restore listeners (or by the context when there is
// no framework).
class MouseTextureListener : public TTask {
public:
    explicit MouseTextureListener(TDXContext* owner) : mOwner(owner) {}
    // Clears the owner's reference to it.
    ~MouseTextureListener() override;
    // With an owner: RestoreMouseImage, and stay in the list.
    bool Run() override;
    void Detach() { mOwner = nullptr; }

private:
    TDXContext* mOwner;
};

class TDXContext {
public:
    // Flags of Create: the caller always adds kCreateAlways (no effect here);
    // kKeepWindowPlacement keeps the window's style and size in a window.
    static const uint32_t kCreateAlways = 1;
    static const uint32_t kKeepWindowPlacement = CDisplay::kKeepWindowPlacement;
    // desktopColours value of a desktop above 8 bits per pixel.
    static const int kTrueColourDesktop = -1;
    // Smallest texture side the device must take.
    static const DWORD kRequiredTextureSize = 1024;
    // Periodic cursor updates at most this often (ms).
    static const uint32_t kCursorPeriod = 16;
    // How long the cursor thread waits for the mouse mutex (ms).
    static const DWORD kCursorThreadWait = 5;
    // Side of a hardware cursor image.
    static const int kHardwareCursorSide = 32;

    TDXContext();
    virtual ~TDXContext();

    // Creates display, Direct3D object, device and z-buffer; false on any
    // failure (the flags below then tell the back-end why).
    bool Create(HWND window, bool fullScreen, int width, int height, int bitsPerPixel,
                uint32_t flags);
    // Releases device, Direct3D object and display.
    void Release();
    void SetDesktopMode(int colours, int width, int height);
    // True when the desktop is not larger than width x height.
    bool IsDesktopTooSmall(int width, int height) const;

    IDirectDraw7* GetDirectDraw() const { return mDisplay.GetDirectDraw(); }
    IDirectDrawSurface7* GetPrimary() const { return mDisplay.GetFrontBuffer(); }
    IDirectDrawSurface7* GetBackBuffer() const { return mDisplay.GetBackBuffer(); }
    IDirect3D7* GetDirect3D() const { return mDirect3D; }
    IDirect3DDevice7* GetDevice() const { return mDevice; }
    DDSURFACEDESC2* GetDisplayModeDesc() { return &mDisplayModeDesc; }
    const D3DDEVICEDESC7& GetDeviceDesc() const { return mDeviceDesc; }
    CDisplay& GetDisplay() { return mDisplay; }
    TPoint GetScreenOrigin();

    // IDirect3DDevice7::Clear of the whole target; z to 1.0.
    void Clear(uint32_t flags);
    bool IsFlipDone();
    // Start of a frame: in full screen the back buffer gets the picture on
    // screen. false when that copy fails.
    bool PrepareBackBuffer();
    // The present step: cursor into the frame, optional vertical-blank wait
    // in a window, flip or blit, cursor out of the back buffer again.
    HRESULT UpdateFrame();

    // --- cursor -------------------------------------------------------------
    TPoint UpdateMouse(int x, int y, bool force);
    TPoint GetMousePosition();
    void HideMouse();
    void InvalidateMouseImage();
    void UpdateScreenRect();
    bool SetMouseImage(std::shared_ptr<TTexture> image, int hotX, int hotY, bool hardware);
    std::shared_ptr<TTexture> GetMouseImage() const;
    void RestoreMouseImage();
    void ShowHardwareCursor(bool show);
    bool ApplyCursor(bool wantHardware);
    // A 32 x 32 system cursor from the image's pixels (its top-left 32 x 32
    // when larger); false before Windows XP.
    bool BuildHardwareCursor(std::shared_ptr<TTexture> image, int hotX, int hotY);
    // The source and destination of the cursor at position within bounds.
    bool ComputeMouseRects(TPoint position, const RECT& bounds, bool srcScaled, bool posScaled,
                           RECT* source, RECT* destination) const;
    // Cursor state for tests and the back-end.
    bool IsMouseDrawn() const { return mMouseDrawn; }
    bool IsSurfaceLost() const { return mSurfaceLost; }
    bool HasNoSaveSurfaces() const { return mNoSaveSurfaces; }
    TPoint GetSavedPosition() const { return mSavedPos; }
    int GetSaveIndex() const { return mSaveIndex; }
    IDirectDrawSurface7* GetSaveSurface(int index) const { return mSave[index].GetSurface(); }
    IDirectDrawSurface7* GetCursorSurface() const { return mCursorSurface.GetSurface(); }
    HCURSOR GetHardwareCursor() const { return mHardwareCursor; }
    HANDLE GetMouseMutex() const { return mMouseMutex; }
    void ForgetRestoreListener() { mRestoreListener = nullptr; }

    // --- flags read and written by the back-end ----------------------------
    HWND GetClipWindow() const { return mClipWindow; }
    void SetClipWindow(HWND window) { mClipWindow = window; }
    bool IsHardwareDevice() const { return mHardwareDevice; }
    bool IsPaletteDesktop() const { return mPaletteDesktop; }
    bool IsOutOfVideoMemory() const { return mOutOfVideoMemory; }
    bool IsBackBufferInVideoMemory() const { return mBackBufferInVideoMemory; }
    bool IsRenderTargets32() const { return mRenderTargets32; }
    void SetRenderTargets32(bool on) { mRenderTargets32 = on; }
    int GetDesktopColours() const { return mDesktopColours; }
    int GetDesktopWidth() const { return mDesktopWidth; }
    int GetDesktopHeight() const { return mDesktopHeight; }
    bool GetVSync() const { return mVSync; }
    void SetVSync(bool on) { mVSync = on; }
    uint32_t GetColourKey() const { return mColourKey; }
    const char* GetMutexName() const { return mMutexName; }

private:
    TDXContext(const TDXContext&) = delete;
    TDXContext& operator=(const TDXContext&) = delete;

    // The mouse mutex: true when the wait returned WAIT_OBJECT_0; only then
    // is it released again.
    bool LockMouse(DWORD timeout);
    void UnlockMouse(bool locked);
    void ReadMousePosition();
    void EraseMouse();
    // Takes the drawn cursor out of the back buffer (the front buffer still
    // shows it, so it counts as drawn).
    void EraseMouseFromBackBuffer();
    bool RestoreMouseBackground(const RECT& bounds);
    // (0, 0, scaled(R), scaled(B)) of the screen window's edges.
    RECT BackBufferBounds() const;
    void ReportMemory(HRESULT result);
    int Scaled(int v) const;
    int Unscaled(int v) const;

    HWND mClipWindow;
    CDisplay mDisplay;
    IDirect3D7* mDirect3D;
    IDirect3DDevice7* mDevice;
    D3DDEVICEDESC7 mDeviceDesc;
    DDSURFACEDESC2 mDisplayModeDesc;
    DDPIXELFORMAT mZBufferFormat;
    bool mHardwareDevice;
    bool mPaletteDesktop;
    bool mOutOfVideoMemory;
    bool mBackBufferInVideoMemory;
    bool mRenderTargets32;
    int mDesktopColours;
    int mDesktopWidth;
    int mDesktopHeight;

    // Cursor state.
    int mSaveIndex;
    uint32_t mLastDrawTime;
    bool mDrawToBackBuffer;
    CDisplaySurface mSave[2];
    CDisplaySurface mCursorSurface;
    bool mMouseDrawn;
    bool mNoSaveSurfaces;
    bool mSurfaceLost;
    bool mVSync;
    TPoint mMousePos;
    TPoint mSavedPos;
    TPoint mHotOffset;
    int mCursorWidth;
    int mCursorHeight;
    bool mMouseTracked;
    uint32_t mColourKey;
    std::shared_ptr<TTexture> mCursorImage;
    std::shared_ptr<TTexture> mStashedImage;
    std::shared_ptr<TTexture> mHardwareImage;
    int mHardwareHotX;
    int mHardwareHotY;
    MouseTextureListener* mRestoreListener;
    // The listener is the framework's (false: this context deletes it).
    bool mListenerHandedOver;
    HCURSOR mHardwareCursor;
    HANDLE mMouseMutex;
    char mMutexName[64];
};

// GetVersion's major number is 6 or more; computed once.
bool IsWindowsVistaOrLater();
// Major 5 with minor 1 or more, or major 6 or more; computed once.
bool IsWindowsXPOrLater();

#endif  // VELM_FRAMEWORK_GRAPHICS_WIN32_TDXCONTEXT_H
