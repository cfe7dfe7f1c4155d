// Float-to-integer conversion for values that particle scripts and programs
// control: anything outside the int32 range (or NaN) gives the caller's
// fallback instead of undefined behaviour.
#pragma once

#include <cstdint>

inline int32_t TruncToInt32Or(double v, int32_t fallback) {
    return (v > -2147483649.0 && v < 2147483648.0) ? int32_t(v) : fallback;
}
