#include "framework/graphics/TParticleCollection.h"

#include <cstddef>
#include <new>

TParticleCollection::TParticleCollection()
    : mBuffer(nullptr), mCapacity(0), mStride(0), mExternal(false), mLiveCount(0) {}

TParticleCollection::~TParticleCollection() { Clear(); }

bool TParticleCollection::SetCapacity(int n, uint32_t floatsPerParticle, float* buffer) {
    Clear();
    mStride = 4 * floatsPerParticle;
    uint32_t count = n > 0 ? uint32_t(n) : 0;
    if (buffer == nullptr) {
        if (count > 0 && floatsPerParticle > 0) {
            buffer = new (std::nothrow) float[size_t(count) * floatsPerParticle]();
            if (buffer == nullptr) {
                Clear();
                return false;
            }
        }
        mExternal = false;
    } else {
        mExternal = true;
    }
    mBuffer = buffer;
    mCapacity = count;
    for (uint32_t i = 0; i < count; ++i) mFree.push_back(buffer + size_t(i) * floatsPerParticle);
    mLiveCount = 0;
    return true;
}

void TParticleCollection::Clear() {
    if (!mExternal) delete[] mBuffer;
    mBuffer = nullptr;
    mCapacity = 0;
    mStride = 0;
    mLiveCount = 0;
    mExternal = false;
    mLive.clear();
    mFree.clear();
}
