// The application clock: milliseconds in uint32 arithmetic that wraps around.
//
// Everything in the portable core that needs the application time (timed
// tasks, clocks) reads it through GetAppTime. The Windows application object
// points the source at the multimedia timer when it starts; tests point it at
// a fake. Until a source is set, a monotonic host clock is used.
#ifndef VELM_FRAMEWORK_CORE_APPCLOCK_H
#define VELM_FRAMEWORK_CORE_APPCLOCK_H

#include <cstdint>

// A source of the application time in milliseconds. Plain calling convention:
// a __stdcall system function must be wrapped.
typedef uint32_t (*TAppClockSource)();

// The current application time in milliseconds.
uint32_t GetAppTime();

// Replaces the source and returns the previous one (null: the built-in
// monotonic clock). Safe to read from any thread; set it at start-up (or in
// a test) before tasks or clocks run.
TAppClockSource SetAppClockSource(TAppClockSource source);

#endif  // VELM_FRAMEWORK_CORE_APPCLOCK_H
