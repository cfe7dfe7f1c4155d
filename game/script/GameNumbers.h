// The script library's arithmetic: integer modulo, random integers in a
// range from the process-wide 15-bit generator, sine and cosine of degrees.
#ifndef VELM_GAME_SCRIPT_GAMENUMBERS_H
#define VELM_GAME_SCRIPT_GAMENUMBERS_H

#include <cstdint>

// a modulo b with the sign of a; 0 when b is 0 (and for b = -1, where the
// quotient of the most negative a would overflow).
int32_t kesMod(int32_t a, int32_t b);

// The integer part of draw x ((hi - lo) + 1) / 32767 + lo, computed in
// double precision, for a generator draw 0..32767; the top draw gives hi
// (it would give hi + 1), so for lo <= hi the result lies from lo to hi.
// Results outside the int range give the most negative int.
int32_t RandomInRange(int draw, double lo, double hi);
// The same with the next draw of the process-wide generator.
int32_t kesRandom(double lo, double hi);
// Reseeds the process-wide generator with the application time.
void kesRandomSeed();

// Sine and cosine of an angle in degrees, in single precision.
float kesSin(double degrees);
float kesCos(double degrees);

#endif  // VELM_GAME_SCRIPT_GAMENUMBERS_H
