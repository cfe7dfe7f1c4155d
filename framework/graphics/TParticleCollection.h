// TParticleCollection: a fixed pool of equal float blocks, one per particle,
// split into a free list and a live list. The particle system moves blocks
// between the lists itself (front of the live list on spawn, front of the
// free list on death); every block is on exactly one list.
#ifndef VELM_FRAMEWORK_GRAPHICS_TPARTICLECOLLECTION_H
#define VELM_FRAMEWORK_GRAPHICS_TPARTICLECOLLECTION_H

#include <cstdint>
#include <list>

class TParticleCollection {
public:
    TParticleCollection();
    virtual ~TParticleCollection();

    // Drops the previous buffer (freed unless external) and both lists, then
    // lists blocks 0 .. n - 1 of the new buffer on the free list in order.
    // With a null buffer it allocates n * floatsPerParticle floats itself;
    // otherwise the buffer stays the caller's. n < 1 lists no block.
    // Returns false (collection left empty) when the owned buffer cannot be
    // allocated.
    bool SetCapacity(int n, uint32_t floatsPerParticle, float* buffer);
    void Clear();
    uint32_t Count() const { return mLiveCount; }
    uint32_t GetCapacity() const { return mCapacity; }
    // Bytes per block.
    uint32_t GetStride() const { return mStride; }
    float* GetBuffer() const { return mBuffer; }
    bool IsExternal() const { return mExternal; }

    std::list<float*>& LiveList() { return mLive; }
    const std::list<float*>& LiveList() const { return mLive; }
    std::list<float*>& FreeList() { return mFree; }
    const std::list<float*>& FreeList() const { return mFree; }
    // Keeps the live count with the live list (the system changes both).
    void SetLiveCount(uint32_t n) { mLiveCount = n; }

private:
    TParticleCollection(const TParticleCollection&) = delete;
    TParticleCollection& operator=(const TParticleCollection&) = delete;

    float* mBuffer;
    uint32_t mCapacity;
    uint32_t mStride;
    bool mExternal;
    std::list<float*> mLive;
    std::list<float*> mFree;
    uint32_t mLiveCount;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TPARTICLECOLLECTION_H
