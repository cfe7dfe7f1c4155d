// Test helper: replaces the application clock with a settable one for the
// lifetime of the object.
#ifndef VELM_TESTS_FRAMEWORK_CORE_FAKEAPPCLOCK_H
#define VELM_TESTS_FRAMEWORK_CORE_FAKEAPPCLOCK_H

#include <cstdint>

#include "framework/core/AppClock.h"

class FakeAppClock {
public:
    explicit FakeAppClock(uint32_t start = 0) : mPrevious(SetAppClockSource(&Read)) { sTime = start; }
    ~FakeAppClock() { SetAppClockSource(mPrevious); }
    FakeAppClock(const FakeAppClock&) = delete;
    FakeAppClock& operator=(const FakeAppClock&) = delete;

    void Set(uint32_t time) { sTime = time; }
    void Advance(uint32_t ms) { sTime += ms; }
    uint32_t Get() const { return sTime; }

private:
    static uint32_t Read() { return sTime; }
    static inline uint32_t sTime = 0;
    TAppClockSource mPrevious;
};

#endif  // VELM_TESTS_FRAMEWORK_CORE_FAKEAPPCLOCK_H
