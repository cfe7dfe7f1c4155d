#include "framework/graphics/win32/TDeviceStateCache.h"

#include <cstring>

TDeviceStateCache::TDeviceStateCache() : mEnabled(true), mDevice(nullptr) { Invalidate(); }

void TDeviceStateCache::Invalidate() {
    mRenderKnown.reset();
    mStageKnown.reset();
    mTextureKnown = false;
    mTexture = nullptr;
    for (bool& known : mTransformKnown) known = false;
}

void TDeviceStateCache::SetEnabled(bool on) {
    mEnabled = on;
    Invalidate();
}

void TDeviceStateCache::Follow(IDirect3DDevice7* device) {
    if (device == mDevice) return;
    mDevice = device;
    Invalidate();
}

void TDeviceStateCache::ForgetTexture(IDirectDrawSurface7* surface) {
    if (mTextureKnown && mTexture == surface) mTextureKnown = false;
}

HRESULT TDeviceStateCache::SetRenderState(IDirect3DDevice7* device, D3DRENDERSTATETYPE state,
                                          DWORD value) {
    Follow(device);
    const DWORD index = static_cast<DWORD>(state);
    const bool cached = mEnabled && index < kRenderStateLimit;
    if (cached && mRenderKnown[index] && mRenderValues[index] == value) return D3D_OK;
    ++mCounts.renderStates;
    const HRESULT hr = device->SetRenderState(state, value);
    if (cached) {
        mRenderKnown[index] = SUCCEEDED(hr);
        mRenderValues[index] = value;
    }
    return hr;
}

HRESULT TDeviceStateCache::SetTextureStageState(IDirect3DDevice7* device, DWORD stage,
                                                D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    Follow(device);
    const DWORD index = static_cast<DWORD>(state);
    const bool cached = mEnabled && stage == 0 && index < kStageStateLimit;
    if (cached && mStageKnown[index] && mStageValues[index] == value) return D3D_OK;
    ++mCounts.stageStates;
    const HRESULT hr = device->SetTextureStageState(stage, state, value);
    if (cached) {
        mStageKnown[index] = SUCCEEDED(hr);
        mStageValues[index] = value;
    }
    return hr;
}

HRESULT TDeviceStateCache::SetTexture(IDirect3DDevice7* device, DWORD stage,
                                      IDirectDrawSurface7* surface) {
    Follow(device);
    const bool cached = mEnabled && stage == 0;
    if (cached && mTextureKnown && mTexture == surface) return D3D_OK;
    ++mCounts.textures;
    const HRESULT hr = device->SetTexture(stage, surface);
    if (cached) {
        mTextureKnown = SUCCEEDED(hr);
        mTexture = surface;
    }
    return hr;
}

HRESULT TDeviceStateCache::SetTransform(IDirect3DDevice7* device, D3DTRANSFORMSTATETYPE which,
                                        const D3DMATRIX& matrix) {
    Follow(device);
    const int slot = static_cast<int>(which) - static_cast<int>(D3DTRANSFORMSTATE_WORLD);
    const bool cached = mEnabled && slot >= 0 && slot < 3;
    if (cached && mTransformKnown[slot] &&
        std::memcmp(&mTransforms[slot], &matrix, sizeof(matrix)) == 0)
        return D3D_OK;
    ++mCounts.transforms;
    D3DMATRIX copy = matrix;
    const HRESULT hr = device->SetTransform(which, &copy);
    if (cached) {
        mTransformKnown[slot] = SUCCEEDED(hr);
        mTransforms[slot] = matrix;
    }
    return hr;
}
