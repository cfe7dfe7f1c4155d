#include "framework/core/AppClock.h"

#include <atomic>
#include <chrono>

namespace {

uint32_t HostMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Read from any thread (the cursor thread reads the clock too); set at
// start-up and by tests.
std::atomic<TAppClockSource> gSource{nullptr};

}  // namespace

uint32_t GetAppTime() {
    TAppClockSource source = gSource.load(std::memory_order_acquire);
    return source ? source() : HostMilliseconds();
}

TAppClockSource SetAppClockSource(TAppClockSource source) {
    return gSource.exchange(source, std::memory_order_acq_rel);
}
