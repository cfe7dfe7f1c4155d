// TClock: a pausable millisecond clock over the application clock.
//
// Modal windows, the sound manager and the host bridge use clocks to stop
// time. A new clock is paused and reads 0; its first Resume starts it at 0.
// Times are uint32 milliseconds that wrap around. Main thread only.
#ifndef VELM_FRAMEWORK_CORE_TCLOCK_H
#define VELM_FRAMEWORK_CORE_TCLOCK_H

#include <cstdint>

class TClock {
public:
    TClock();
    virtual ~TClock();

    // The value at the last pause while paused; otherwise the value set last
    // plus the application time since, less the time spent paused.
    uint32_t Now() const;
    // Makes the clock read value from now on; paused or running stays as is.
    void Set(uint32_t value);
    // Stops the clock. Returns whether it was already paused (then nothing
    // changes).
    bool Pause();
    // Lets a paused clock run on from the value it stopped at; the very first
    // resume starts it at 0.
    void Resume();
    // Back to 0, paused; the next Resume continues from 0.
    void Reset();

    bool IsPaused() const { return mPaused; }
    bool IsStarted() const { return mStarted; }

private:
    uint32_t RunningNow() const;

    bool mPaused;
    bool mStarted;
    uint32_t mStartTime;    // application time of the last Set
    uint32_t mBase;         // clock value at mStartTime
    uint32_t mPausedValue;  // clock value at the last pause (and after a Set)
    uint32_t mPausedTotal;  // milliseconds spent paused since the last Set
};

#endif  // VELM_FRAMEWORK_CORE_TCLOCK_H
