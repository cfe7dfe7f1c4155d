// TPlatform: lost-device recovery, the out-of-video-memory switch and the
// display settings file; drawing into textures.
#include "framework/graphics/DisplaySettings.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TDisplayHost.h"
#include "framework/graphics/win32/TPlatformData.h"

namespace {

const uint32_t kRestoreReentrySleep = 50;
const uint32_t kRestoreMinimisedSleep = 50;
const uint32_t kCooperativeWait = 100;
const int kCooperativeRounds = 5;

int Width(const TRect& r) { return r.right - r.left; }
int Height(const TRect& r) { return r.bottom - r.top; }

// Clears the recovery's re-entry guard on every return.
struct TRestoreGuard {
    TPlatformData* data;
    ~TRestoreGuard() { data->mInRestore = false; }
};

}  // namespace

TPlatformData::TPlatformData()
    : mOwner(nullptr),
      mHost(GetDisplayHost()),
      mDirectDraw(nullptr),
      mDirect3D(nullptr),
      mDevice(nullptr),
      mContext(nullptr),
      mRenderTarget(nullptr),
      mSavedViewports(nullptr),
      mScreenTarget(nullptr),
      mFullscreen(false),
      mBlendMode(-1),
      mNeedsRestore(false),
      mReconfigure(false),
      mTextureDrawMode(0),
      mInFallback(false),
      mBroken(false),
      mSeparateTextureMemories(false),
      mSquareTexturesOnly(false),
      mWorkingCount(0),
      mRestoreMarkTime(0),
      mFullscreenWorked(false),
      mLowMemoryVideo(false),
      mInSetDisplay(false),
      mInRestore(false),
      mInScene(false),
      mZNear(0.1f),
      mZFar(1000.0f),
      mCalibrated(false),
      mPixelOffset(-0.5f),
      mDefaultCursorOffered(false) {
    mContext = new TDXContext();
    mSavedViewports = new std::list<TRect>();
    if (!mHost->IsParentHostMode()) {
        bool lowMemory = false;
        if (ReadDisplaySettings(&lowMemory)) {
            mLowMemoryVideo = lowMemory;
            mHost->Trace("Low memory video card setting enabled!");
        }
    }
}

TPlatformData::~TPlatformData() {
    delete mSavedViewports;
    delete mContext;
    mTextureTarget.reset();
}

void TPlatformData::Restore() {
    TPlatform* platform = mOwner;
    TDisplayHost* host = mHost;
    if (mInRestore) {
        platform->MarkNeedsRestore();
        host->Sleep(kRestoreReentrySleep);
        return;
    }
    mInRestore = true;
    TRestoreGuard guard = {this};
    if (host->IsMinimised()) {
        host->Sleep(kRestoreMinimisedSleep);
        return;
    }
    host->ReleaseAllAssets();
    // A lost device keeps no state the cache could vouch for.
    mStateCache.Invalidate();
    const int width = Width(mDisplayRect);
    const int height = Height(mDisplayRect);
    const bool fullscreen = mFullscreen;
    if (!mDirectDraw || mReconfigure) {
        host->Trace("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
        platform->SetDisplay(width, height, fullscreen, true, true, false);
        return;
    }

    bool resetDisplay = false;
    HRESULT result = mDirectDraw->TestCooperativeLevel();
    if (FAILED(result)) {
        for (int round = 1;; ++round) {
            if (result == DDERR_WRONGMODE) {
                resetDisplay = true;
                break;
            }
            if (!host->IsVisible()) return;
            host->Sleep(kCooperativeWait);
            // Another program holds exclusive mode: try again later.
            if (result == DDERR_EXCLUSIVEMODEALREADYSET) return;
            if (result == DDERR_NOEXCLUSIVEMODE)
                result = mDirectDraw->SetCooperativeLevel(host->GetOwnWindow(),
                                                          DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
            if (round == kCooperativeRounds) return;
            if (SUCCEEDED(result)) {
                host->Trace("Restore: Test Cooperative level failed. Calling SetDisplay");
                platform->SetDisplay(width, height, fullscreen, true, false, false);
                return;
            }
        }
    }

    if (!resetDisplay) {
        if (mWorkingCount < kWorkingCountThreshold) {
            // Lost again right after its set-up: set the display up again
            // rather than restoring surfaces.
            if (!host->IsVisible()) {
                platform->MarkNeedsRestore();
                return;
            }
            DisplayTrace(host,
                         "TPlatformData::Restore: Working count too small (%d). Calling "
                         "SetDisplay()",
                         static_cast<int>(mWorkingCount));
            platform->SetDisplay(width, height, fullscreen, true, false, false);
            return;
        }
        mWorkingCount = 0;
        mNeedsRestore = false;
        result = mDirectDraw->RestoreAllSurfaces();
        if (SUCCEEDED(result)) {
            platform->RestoreAssets();
            host->SetDirty();
            return;
        }
        if (result == DDERR_WRONGMODE) {
            host->Trace(
                "Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
        } else {
            host->Trace("RestoreAllSurfaces failed!\n");
            if (result == DDERR_OUTOFVIDEOMEMORY) host->ReportOutOfVideoMemory();
        }
    }
    platform->SetDisplay(width, height, fullscreen, true, false, false);
}

void TPlatform::Restore() { mData->Restore(); }

bool TPlatform::IsDeviceReady() {
    if (mData->mNeedsRestore) return false;
    if (mData->mDirectDraw && mData->mDirect3D && mData->mDevice) return true;
    MarkNeedsRestore();
    return false;
}

void TPlatform::MarkNeedsRestore() {
    mData->mNeedsRestore = true;
    mData->mRestoreMarkTime = mData->mHost->GetTime();
}

uint32_t TPlatform::MarkNeedsRestoreThrottled() {
    const uint32_t now = mData->mHost->GetTime();
    if (mData->mRestoreMarkTime >= now - kRestoreMarkThrottle) return now;
    mData->mNeedsRestore = true;
    mData->mRestoreMarkTime = now;
    return now;
}

void TPlatform::ResetWorkingCount() { mData->mWorkingCount = 0; }

void TPlatform::OutOfVideoMemory() {
    if (mData->mLowMemoryVideo || !mData->mDirect3D) return;
    mData->mHost->Trace("OutOfVideoMemory triggered!");
    mData->mLowMemoryVideo = true;
    MarkNeedsRestore();
    mData->mReconfigure = true;
    WriteLowMemoryVideoSetting();
}

void TPlatform::RestoreAssets() {
    if (!IsDeviceReady()) {
        mData->mHost->Trace("RestoreAssets: DX broken");
        return;
    }
    mData->mHost->RestoreAllAssets();
    mData->mHost->RunRestoreListeners();
    mData->mHost->SetDirty();
}
