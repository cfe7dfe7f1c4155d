#include "game/script/GameNumbers.h"

#include <cmath>

#include "framework/core/AppClock.h"
#include "framework/core/TRandom15.h"

namespace {
const double kTwoPi = 6.283185307179586;
const double kDegreesPerTurn = 360.0;

// What a truncating conversion of the processor answers: toward zero, and
// the most negative int for NaN and values out of range.
int32_t TruncateToInt(double value) {
    const double whole = std::trunc(value);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(whole);
}
}  // namespace

int32_t kesMod(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

int32_t RandomInRange(int draw, double lo, double hi) {
    if (draw >= kRandom15Max) return TruncateToInt(hi);
    return TruncateToInt(draw * ((hi - lo) + 1) / static_cast<double>(kRandom15Max) + lo);
}

int32_t kesRandom(double lo, double hi) { return RandomInRange(Random15(), lo, hi); }

void kesRandomSeed() { SeedRandom15(GetAppTime()); }

float kesSin(double degrees) { return static_cast<float>(std::sin(degrees * kTwoPi / kDegreesPerTurn)); }

float kesCos(double degrees) { return static_cast<float>(std::cos(degrees * kTwoPi / kDegreesPerTurn)); }
