// Pieces of the string library that live in files of their own, and the small
// conversions they share. Internal to the library: scripts reach them through
// the "string" table made by luaopen_string.
#ifndef VELM_LUA_STRLIB_H
#define VELM_LUA_STRLIB_H

#include <float.h>
#include <math.h>

#include "framework/script/lua/lua.h"

int strlib_format(lua_State *L);  // string.format
int strlib_lualex(lua_State *L);  // string.lualex
int strlib_pack(lua_State *L);    // string.pack
int strlib_unpack(lua_State *L);  // string.unpack

// A double rounded to the nearest float, with values beyond the float range
// going to the largest float or to infinity as the hardware rounds them (the
// plain conversion is undefined there).
inline float strlib_tofloat(double d) {
  if (isnan(d) || isinf(d) || fabs(d) <= FLT_MAX) return static_cast<float>(d);
  // Half a unit in the last place above FLT_MAX and beyond rounds to infinity.
  const double limit = 0x1.ffffffp+127;
  float big = fabs(d) < limit ? FLT_MAX : INFINITY;
  return d < 0 ? -big : big;
}

#endif
