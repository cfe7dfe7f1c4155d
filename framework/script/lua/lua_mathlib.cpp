// Math library: the table "math" and the global "__pow", the handler that the
// '^' operator calls for operands that are not both numbers.
//
// Most entries only apply a function of the C runtime to their number
// arguments; they are made from two templates below and listed in the
// registration table with the few functions that do more.
#include <math.h>
#include <stdlib.h>

#include "framework/core/TRandom15.h"
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lualib.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
// Draws are 15-bit values reduced modulo this and scaled to [0, 1), so a
// draw never reaches 1 even when the source answers the modulus itself.
constexpr int kRandModulus = kRandom15Max;

// Without a host, the library's own generator; never the C runtime's.
TRandom15 gLibraryRandom;
int librarydraw() { return gLibraryRandom.Next(); }
void libraryseed(unsigned seed) { gLibraryRandom.Seed(seed); }

lua_RandomDraw gDraw = librarydraw;
lua_RandomSeed gSeed = libraryseed;

using NumberFn1 = double (*)(double);
using NumberFn2 = double (*)(double, double);

// An entry f(x): checks argument 1 and pushes F of it.
template <NumberFn1 F>
int apply1(lua_State *L) {
  lua_Number x = luaL_checknumber(L, 1);
  lua_pushnumber(L, F(x));
  return 1;
}

// An entry f(x, y); the arguments are checked in order.
template <NumberFn2 F>
int apply2(lua_State *L) {
  lua_Number x = luaL_checknumber(L, 1);
  lua_Number y = luaL_checknumber(L, 2);
  lua_pushnumber(L, F(x, y));
  return 1;
}

double todegrees(double radians) { return radians / kRadiansPerDegree; }
double toradians(double degrees) { return degrees * kRadiansPerDegree; }

// frexp(x): the mantissa and the exponent.
int splitnumber(lua_State *L) {
  int exponent = 0;
  lua_Number mantissa = frexp(luaL_checknumber(L, 1), &exponent);
  lua_pushnumber(L, mantissa);
  lua_pushnumber(L, static_cast<lua_Number>(exponent));
  return 2;
}

// ldexp(m, e)
int scalenumber(lua_State *L) {
  lua_Number mantissa = luaL_checknumber(L, 1);
  int exponent = luaL_checkint(L, 2);
  lua_pushnumber(L, ldexp(mantissa, exponent));
  return 1;
}

bool smaller(lua_Number a, lua_Number b) { return a < b; }
bool larger(lua_Number a, lua_Number b) { return a > b; }

// min and max: every argument (at least one) must be a number; of equal
// extremes the first one stays.
template <bool (*Better)(lua_Number, lua_Number)>
int extreme(lua_State *L) {
  lua_Number best = luaL_checknumber(L, 1);
  const int last = lua_gettop(L);
  for (int arg = 2; arg <= last; ++arg) {
    lua_Number candidate = luaL_checknumber(L, arg);
    if (Better(candidate, best)) best = candidate;
  }
  lua_pushnumber(L, best);
  return 1;
}

// random(), random(m), random(m, n). A value is drawn before the arguments
// are looked at, so a call that fails still advances the generator.
int randomnumber(lua_State *L) {
  lua_Number fraction = static_cast<lua_Number>(gDraw() % kRandModulus) / kRandModulus;
  const int nargs = lua_gettop(L);
  if (nargs == 0) {
    lua_pushnumber(L, fraction);
    return 1;
  }
  if (nargs > 2) return luaL_error(L, "wrong number of arguments");
  int low = 1;
  int high;
  if (nargs == 1) {
    high = luaL_checkint(L, 1);
  } else {
    low = luaL_checkint(L, 1);
    high = luaL_checkint(L, 2);
  }
  luaL_argcheck(L, low <= high, nargs, "interval is empty");
  // The width in doubles: high - low + 1 may not fit an int.
  lua_Number width = static_cast<lua_Number>(high) - low + 1;
  lua_pushnumber(L, floor(fraction * width) + low);
  return 1;
}

int seedrandom(lua_State *L) {
  gSeed(static_cast<unsigned>(luaL_checkint(L, 1)));
  return 0;
}

constexpr luaL_reg kMathFuncs[] = {
    {"abs", apply1<fabs>},
    {"sin", apply1<sin>},
    {"cos", apply1<cos>},
    {"tan", apply1<tan>},
    {"asin", apply1<asin>},
    {"acos", apply1<acos>},
    {"atan", apply1<atan>},
    {"atan2", apply2<atan2>},
    {"ceil", apply1<ceil>},
    {"floor", apply1<floor>},
    {"mod", apply2<fmod>},
    {"frexp", splitnumber},
    {"ldexp", scalenumber},
    {"sqrt", apply1<sqrt>},
    {"min", extreme<smaller>},
    {"max", extreme<larger>},
    {"log", apply1<log>},
    {"log10", apply1<log10>},
    {"exp", apply1<exp>},
    {"deg", apply1<todegrees>},
    {"pow", apply2<pow>},
    {"rad", apply1<toradians>},
    {"random", randomnumber},
    {"randomseed", seedrandom},
    {nullptr, nullptr},
};

}  // namespace

LUALIB_OPEN_API void lua_setrandomsource(lua_RandomDraw draw, lua_RandomSeed seed) {
  gDraw = draw ? draw : librarydraw;
  gSeed = seed ? seed : libraryseed;
}

LUALIB_OPEN_API int luaopen_math(lua_State *L) {
  luaL_openlib(L, LUA_MATHLIBNAME, kMathFuncs, 0);
  lua_pushliteral(L, "pi");
  lua_pushnumber(L, kPi);
  lua_settable(L, -3);
  // '^' on operands that are not both numbers calls the global "__pow",
  // which is the library's own pow.
  lua_pushliteral(L, "pow");
  lua_rawget(L, -2);
  lua_pushliteral(L, "__pow");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 1;
}
