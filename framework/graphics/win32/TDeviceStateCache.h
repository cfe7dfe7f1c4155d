// TDeviceStateCache: the Direct3D device state the display back-end last set
// (render states, stage 0's texture stage states, the bound texture, the
// world, view and projection transforms), so that a call that would set what
// the device already holds is not sent. It also counts the calls that reach
// the device, draws and presented frames, for the frame figures of the bench.
//
// The cache only knows what went through it: whoever sets device state behind
// it, or makes a new device, calls Invalidate (a device other than the one
// the cache last saw invalidates it by itself). A call the device refuses
// leaves that entry unknown, so the next call sends it again. Main thread
// only.
#ifndef VELM_FRAMEWORK_GRAPHICS_WIN32_TDEVICESTATECACHE_H
#define VELM_FRAMEWORK_GRAPHICS_WIN32_TDEVICESTATECACHE_H

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <bitset>
#include <cstdint>

// Calls that reached the device since the back-end was made.
struct TDeviceCallCounts {
    uint64_t renderStates = 0;
    uint64_t stageStates = 0;
    uint64_t textures = 0;
    uint64_t transforms = 0;
    uint64_t draws = 0;
    uint64_t frames = 0;  // presented
    // Every state-setting call: render and stage states, textures, transforms.
    uint64_t StateCalls() const { return renderStates + stageStates + textures + transforms; }
};

class TDeviceStateCache {
public:
    // Render states below this value are cached; others are always sent.
    static const DWORD kRenderStateLimit = 256;
    // Texture stage states of stage 0 below this value are cached.
    static const DWORD kStageStateLimit = 32;

    TDeviceStateCache();

    HRESULT SetRenderState(IDirect3DDevice7* device, D3DRENDERSTATETYPE state, DWORD value);
    HRESULT SetTextureStageState(IDirect3DDevice7* device, DWORD stage,
                                 D3DTEXTURESTAGESTATETYPE state, DWORD value);
    HRESULT SetTexture(IDirect3DDevice7* device, DWORD stage, IDirectDrawSurface7* surface);
    HRESULT SetTransform(IDirect3DDevice7* device, D3DTRANSFORMSTATETYPE which,
                         const D3DMATRIX& matrix);

    // Forgets everything: the next call of each kind is sent.
    void Invalidate();
    // A surface about to be released: when it is the bound texture, the
    // binding is forgotten (a new surface may get its address).
    void ForgetTexture(IDirectDrawSurface7* surface);
    // Off: every call is sent (the counts go on).
    void SetEnabled(bool on);
    bool IsEnabled() const { return mEnabled; }

    void CountDraw() { ++mCounts.draws; }
    void CountFrame() { ++mCounts.frames; }
    const TDeviceCallCounts& GetCounts() const { return mCounts; }

private:
    // Invalidates when device is not the one last seen.
    void Follow(IDirect3DDevice7* device);

    bool mEnabled;
    IDirect3DDevice7* mDevice;
    std::bitset<kRenderStateLimit> mRenderKnown;
    DWORD mRenderValues[kRenderStateLimit];
    std::bitset<kStageStateLimit> mStageKnown;
    DWORD mStageValues[kStageStateLimit];
    bool mTextureKnown;
    IDirectDrawSurface7* mTexture;
    // World, view, projection (transform types 1 to 3).
    bool mTransformKnown[3];
    D3DMATRIX mTransforms[3];
    TDeviceCallCounts mCounts;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_WIN32_TDEVICESTATECACHE_H
