// The engine's two conversions of a script number to a 32-bit integer. Every
// library argument, size and position that is an int goes through
// lua_numtoint; values read as unsigned (format's %o %u %x %X, reference
// numbers, the binding's unsigned parameters) go through lua_numtounsigned.
#ifndef VELM_LUA_NUMCONV_H
#define VELM_LUA_NUMCONV_H

#include <stdint.h>

#include "framework/script/lua/lua.h"

// Truncation toward zero. NaN, the infinities and every value whose
// truncation lies outside the int range give INT_MIN, which is what the
// processor's own truncating conversion answers for them; so 4294967295
// gives -2147483648, never -1.
inline int lua_numtoint(lua_Number n) {
  // Both comparisons fail for NaN.
  if (n > -2147483649.0 && n < 2147483648.0) return static_cast<int>(n);
  return INT32_MIN;
}

// Truncation toward zero to 64 bits, of which the low 32 are kept: -1 gives
// 4294967295, 4294967296 gives 0. NaN, the infinities and values beyond the
// 64-bit range give 0 (the low half of the 64-bit "indefinite" value).
inline uint32_t lua_numtounsigned(lua_Number n) {
  if (n >= -9223372036854775808.0 && n < 9223372036854775808.0)
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(n)));
  return 0;
}

#endif
