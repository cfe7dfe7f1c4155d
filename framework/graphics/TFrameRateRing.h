// TFrameRateRing: the renderer's frame-rate measure. It keeps the
// application-clock times of the last 15 ends of frame and recomputes the
// rate once every 15 frames from the time those 15 frames took.
#ifndef VELM_FRAMEWORK_GRAPHICS_TFRAMERATERING_H
#define VELM_FRAMEWORK_GRAPHICS_TFRAMERATERING_H

#include <cstdint>

class TFrameRateRing {
public:
    static const uint32_t kSlots = 15;

    TFrameRateRing();

    // Records an end of frame at now (milliseconds). Every 15th call the
    // rate becomes 15000 / (now - time 15 frames ago), the difference taken
    // unsigned; a difference of 0 keeps the previous rate. Returns true when
    // the rate was recomputed.
    bool Record(uint32_t now);

    float GetFramesPerSecond() const { return mFramesPerSecond; }
    uint32_t GetIndex() const { return mIndex; }

private:
    uint32_t mIndex;  // slot written next, 0..14
    float mFramesPerSecond;
    uint32_t mTimes[kSlots];
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TFRAMERATERING_H
