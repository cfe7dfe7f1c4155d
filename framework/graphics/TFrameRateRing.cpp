#include "framework/graphics/TFrameRateRing.h"

TFrameRateRing::TFrameRateRing() : mIndex(0), mFramesPerSecond(0.0f) {
    for (uint32_t& t : mTimes) t = 0;
}

bool TFrameRateRing::Record(uint32_t now) {
    mTimes[mIndex] = now;
    mIndex = (mIndex + 1) % kSlots;
    if (mIndex != 0) return false;
    const uint32_t elapsed = now - mTimes[0];
    if (elapsed == 0) return false;
    mFramesPerSecond = 15000.0f / static_cast<float>(elapsed);
    return true;
}
