// TPlatformData: the state of the display back-end (TPlatform), owned by it.
// It owns the device context; the DirectDraw object, Direct3D object and
// device pointers are borrowed from that context after each set-up.
#ifndef VELM_FRAMEWORK_GRAPHICS_WIN32_TPLATFORMDATA_H
#define VELM_FRAMEWORK_GRAPHICS_WIN32_TPLATFORMDATA_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <cstdint>
#include <list>
#include <memory>

#include "framework/core/TMatrix4.h"
#include "framework/core/TRect.h"
#include "framework/graphics/win32/TDeviceStateCache.h"

class TDisplayHost;
class TDXContext;
class TPlatform;
class TTexture;

class TPlatformData {
public:
    // Reads "common:display.xml" (outside the "-pq=" host mode) for the
    // low-memory video mode.
    TPlatformData();
    ~TPlatformData();

    // The lost-device recovery: restores the surfaces, or sets the display
    // up again, in at most five rounds of waiting for the cooperative level.
    void Restore();
    // Makes to the device's render target and fits the display rectangle and
    // viewport to it (nothing when from equals to). A 16-bit target the
    // device refuses sets the context's renderTargets32 and marks the display
    // for restore. Always true.
    bool SwitchRenderTarget(IDirectDrawSurface7* from, IDirectDrawSurface7* to);

    // The back-end that owns this record, and the host it answers to (taken
    // when the record is made).
    TPlatform* mOwner;
    TDisplayHost* mHost;

    IDirectDraw7* mDirectDraw;
    IDirect3D7* mDirect3D;
    IDirect3DDevice7* mDevice;
    TDXContext* mContext;
    IDirectDrawSurface7* mRenderTarget;
    // The viewport stack; front = most recently saved.
    std::list<TRect>* mSavedViewports;
    TRect mViewport;
    TRect mDisplayRect;
    TRect mClipRect;
    TRect mTargetRect;
    IDirectDrawSurface7* mScreenTarget;
    bool mFullscreen;
    int32_t mBlendMode;
    bool mNeedsRestore;
    bool mReconfigure;
    int32_t mTextureDrawMode;
    std::shared_ptr<TTexture> mTextureTarget;
    bool mInFallback;
    bool mBroken;
    bool mSeparateTextureMemories;
    bool mSquareTexturesOnly;
    uint32_t mWorkingCount;
    uint32_t mRestoreMarkTime;
    bool mFullscreenWorked;
    bool mLowMemoryVideo;
    bool mInSetDisplay;
    bool mInRestore;
    bool mInScene;
    TMatrix4 mProjection;
    float mZNear;
    float mZFar;
    bool mCalibrated;
    float mPixelOffset;
    // The default cursor is installed by the first set-up that finds no
    // cursor image, once per run.
    bool mDefaultCursorOffered;
    // Device state last set and the calls that reached the device.
    TDeviceStateCache mStateCache;

private:
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;
};

// Sets the device viewport for rect (a rectangle of the play area); the
// device's result (out of video memory reported).
HRESULT SetDeviceViewport(TPlatformData* d, const TRect& rect);

// Low-memory video mode: 16 bits per pixel, full screen only.
const int kLowMemoryBitsPerPixel = 16;
const int kNormalBitsPerPixel = 32;
// Frames a display must have begun before a lost device only restores its
// surfaces instead of setting the display up again.
const uint32_t kWorkingCountThreshold = 3;
// A failed set-up inside a host window is retried at most this often (ms).
const uint32_t kHostRetryInterval = 1000;
// MarkNeedsRestoreThrottled ignores marks closer together than this (ms).
const uint32_t kRestoreMarkThrottle = 250;

#endif  // VELM_FRAMEWORK_GRAPHICS_WIN32_TPLATFORMDATA_H
