// Table library: the table "table". A table's size is what luaL_getn and
// luaL_setn keep (its field "n", else the weak sizes table, else the count
// of its leading elements), and every element is read and written raw.
#include <limits.h>
#include <math.h>

#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lualib.h"

namespace {

// Every function takes its table as argument 1 and any function argument
// as argument 2.
constexpr int kTableArg = 1;
constexpr int kFunctionArg = 2;

// The size of the table argument, after checking that it is one.
int tablesize(lua_State *L) {
  luaL_checktype(L, kTableArg, LUA_TTABLE);
  return luaL_getn(L, kTableArg);
}

// Positions are counted in 64 bits: a walk that ends at the last int
// position steps one past it, and a broken order function can carry sort
// one element past the table's size, which may be the key 2^31.
bool isintposition(long long i) { return i >= INT_MIN && i <= INT_MAX; }

void pushelement(lua_State *L, long long i) {
  if (isintposition(i)) {
    lua_rawgeti(L, kTableArg, static_cast<int>(i));
    return;
  }
  lua_pushnumber(L, static_cast<lua_Number>(i));
  lua_rawget(L, kTableArg);
}

// Pops the value at the top into element i.
void popelement(lua_State *L, long long i) {
  if (isintposition(i)) {
    lua_rawseti(L, kTableArg, static_cast<int>(i));
    return;
  }
  lua_pushnumber(L, static_cast<lua_Number>(i));
  lua_insert(L, -2);
  lua_rawset(L, kTableArg);
}

// Calls the function argument with the two values at the top, which it
// consumes, and leaves its one result there. True when the result is not
// nil: such a result ends a foreach walk and is its answer.
bool visitstops(lua_State *L) {
  lua_pushvalue(L, kFunctionArg);
  lua_insert(L, -3);
  lua_call(L, 2, 1);
  return !lua_isnil(L, -1);
}

int tab_foreachi(lua_State *L) {
  const int size = tablesize(L);
  luaL_checktype(L, kFunctionArg, LUA_TFUNCTION);
  for (long long i = 1; i <= size; ++i) {
    lua_pushnumber(L, static_cast<lua_Number>(i));
    pushelement(L, i);
    if (visitstops(L)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int tab_foreach(lua_State *L) {
  luaL_checktype(L, kTableArg, LUA_TTABLE);
  luaL_checktype(L, kFunctionArg, LUA_TFUNCTION);
  lua_pushnil(L);  // the first key
  while (lua_next(L, kTableArg)) {
    // Key and value stay below the call's copies; the key drives lua_next.
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    if (visitstops(L)) return 1;
    lua_pop(L, 2);
  }
  return 0;
}

int tab_getn(lua_State *L) {
  lua_pushnumber(L, static_cast<lua_Number>(tablesize(L)));
  return 1;
}

int tab_setn(lua_State *L) {
  luaL_checktype(L, kTableArg, LUA_TTABLE);
  luaL_setn(L, kTableArg, luaL_checkint(L, 2));
  return 0;
}

// insert and remove move a run of slots by one, slot by slot, as the
// reference does; a position far outside the table's range makes that run
// up to 2^32 slots long. A run longer than kDirectWalk slots that the table
// does not fill to a quarter moves only the keys the table holds, which
// leaves the same table behind.
constexpr long long kDirectWalk = 1 << 16;

// Whether a run of count slots is better moved by its held keys: the table
// holds fewer than a quarter of count entries (counted up to that bound).
bool runissparse(lua_State *L, long long count) {
  if (count <= kDirectWalk) return false;
  const long long enough = count / 4;
  long long held = 0;
  lua_pushnil(L);
  while (lua_next(L, kTableArg)) {
    lua_pop(L, 1);
    if (++held >= enough) {
      lua_pop(L, 1);  // the key
      return false;
    }
  }
  return true;
}

// Afterwards t[k + delta] holds what t[k] held, for every integer key k
// from lo to hi (delta is 1 or -1), as a walk over the run leaves it; the
// slot the walk vacates keeps its value. Only the keys the table holds are
// visited: the run's keys are copied aside, the held destinations cleared,
// the copies stored moved.
void movekeys(lua_State *L, long long lo, long long hi, int delta) {
  const lua_Number first = static_cast<lua_Number>(delta > 0 ? lo : lo + delta);
  const lua_Number last = static_cast<lua_Number>(delta > 0 ? hi + delta : hi);
  lua_newtable(L);
  const int aside = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, kTableArg)) {  // key, value
    if (lua_type(L, -2) == LUA_TNUMBER) {
      const lua_Number k = lua_tonumber(L, -2);
      if (k >= first && k <= last && k == floor(k)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);  // key, key, value
        lua_rawset(L, aside);
        continue;
      }
    }
    lua_pop(L, 1);
  }
  const lua_Number target0 = static_cast<lua_Number>(lo + delta);
  const lua_Number target1 = static_cast<lua_Number>(hi + delta);
  lua_pushnil(L);
  while (lua_next(L, aside)) {
    lua_pop(L, 1);
    const lua_Number k = lua_tonumber(L, -1);
    if (k >= target0 && k <= target1) {
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, kTableArg);
    }
  }
  lua_pushnil(L);
  while (lua_next(L, aside)) {  // key, value
    const lua_Number k = lua_tonumber(L, -2);
    if (k >= static_cast<lua_Number>(lo) && k <= static_cast<lua_Number>(hi)) {
      lua_pushnumber(L, k + delta);
      lua_insert(L, -2);
      lua_rawset(L, kTableArg);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);  // aside
}

// A size that luaL_setn can keep; beyond the int range the table is full.
int checkedsize(lua_State *L, long long size) {
  if (size > INT_MAX) luaL_error(L, "table overflow");
  return static_cast<int>(size);
}

// insert(t, v) appends; insert(t, pos, v) moves the elements from pos up by
// one (the size grows to pos when pos lies beyond the end).
int tab_insert(lua_State *L) {
  const bool atend = lua_gettop(L) == 2;
  long long newsize = static_cast<long long>(tablesize(L)) + 1;
  long long pos = newsize;
  int valuearg = 2;
  if (!atend) {
    pos = luaL_checkint(L, 2);
    valuearg = 3;
    if (pos > newsize) newsize = pos;
  }
  luaL_setn(L, kTableArg, checkedsize(L, newsize));
  if (runissparse(L, newsize - pos)) {
    movekeys(L, pos, newsize - 1, 1);
  } else {
    for (long long to = newsize; to > pos; --to) {  // from the top down
      pushelement(L, to - 1);
      popelement(L, to);
    }
  }
  lua_pushvalue(L, valuearg);
  popelement(L, pos);
  return 0;
}

// remove(t [, pos]): the element at pos (default the last), the ones above
// it moved down by one.
int tab_remove(lua_State *L) {
  const int size = tablesize(L);
  const int pos = luaL_optint(L, 2, size);
  if (size <= 0) return 0;  // nothing to remove, and the size stays
  luaL_setn(L, kTableArg, size - 1);
  pushelement(L, pos);  // the answer, below the moves
  if (runissparse(L, static_cast<long long>(size) - pos)) {
    movekeys(L, static_cast<long long>(pos) + 1, size, -1);
  } else {
    for (long long to = pos; to < size; ++to) {
      pushelement(L, to + 1);
      popelement(L, to);
    }
  }
  lua_pushnil(L);
  popelement(L, size);
  return 1;
}

// concat(t [, sep [, i [, j]]]): the elements i..j (default 1 and the size;
// a j of 0 also means the size) joined with sep. Only strings and numbers
// have narrow text; anything else, wide strings included, is refused.
int tab_concat(lua_State *L) {
  size_t seplen;
  const char *sep = luaL_optlstring(L, 2, "", &seplen);
  int first = luaL_optint(L, 3, 1);
  int last = luaL_optint(L, 4, 0);
  luaL_checktype(L, kTableArg, LUA_TTABLE);
  if (last == 0) last = luaL_getn(L, kTableArg);
  // The separators alone may make the result too long: refused before the
  // elements are read.
  if (last > first) {
    const lua_Number separators = static_cast<lua_Number>(last) - first;
    luaL_checkresultsize(L, separators * static_cast<lua_Number>(seplen));
  }
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  for (long long i = first; i <= last; ++i) {
    pushelement(L, i);
    const int type = lua_type(L, -1);
    luaL_argcheck(L, type == LUA_TSTRING || type == LUA_TNUMBER, kTableArg,
                  "table contains non-strings");
    luaL_addvalue(&out);
    if (i != last) luaL_addlstring(&out, sep, seplen);
  }
  luaL_pushresult(&out);
  return 1;
}

// ---------------------------------------------------------------------------
// sort: an in-place quicksort of elements 1..n with the middle of three as
// pivot, which recurses into the smaller part and loops on the larger. The
// sequence of comparisons decides where equal elements end up and when a
// broken order function is noticed, and scripts can observe both: the steps
// below must keep their order.

class Sorter {
 public:
  explicit Sorter(lua_State *L) : L_(L), byfunction_(!lua_isnil(L, kFunctionArg)) {}

  void sort(long long lo, long long hi) {
    while (lo < hi) {
      if (!orderends(lo, hi)) return;
      const long long pivot = partition(lo, hi);
      // The smaller side by recursion keeps the depth logarithmic.
      if (pivot - lo < hi - pivot) {
        sort(lo, pivot - 1);
        lo = pivot + 1;
      } else {
        sort(pivot + 1, hi);
        hi = pivot - 1;
      }
    }
  }

 private:
  // Whether the value at stack position a sorts before the one at b (both
  // negative, counted from the top); the stack is as before afterwards.
  bool before(int a, int b) {
    if (!byfunction_) return lua_lessthan(L_, a, b) != 0;
    const int top = lua_gettop(L_);
    lua_pushvalue(L_, kFunctionArg);
    lua_pushvalue(L_, top + 1 + a);
    lua_pushvalue(L_, top + 1 + b);
    lua_call(L_, 2, 1);
    const bool answer = lua_toboolean(L_, -1) != 0;
    lua_pop(L_, 1);
    return answer;
  }

  // Pops the top value into element i and the one below it into element j.
  void store(long long i, long long j) {
    popelement(L_, i);
    popelement(L_, j);
  }

  // Element a and element b are pushed; when the later one sorts before the
  // earlier, they are written back exchanged, else dropped.
  void exchangeif(long long a, long long b, bool later_first) {
    if (later_first)
      store(a, b);
    else
      lua_pop(L_, 2);
  }

  // Puts lo, the middle and hi in order. False when the range has no more
  // than three elements, which are then sorted.
  bool orderends(long long lo, long long hi) {
    pushelement(L_, lo);
    pushelement(L_, hi);
    exchangeif(lo, hi, before(-1, -2));
    if (hi - lo == 1) return false;
    const long long mid = (lo + hi) / 2;
    pushelement(L_, mid);
    pushelement(L_, lo);
    if (before(-2, -1)) {
      store(mid, lo);
    } else {
      lua_pop(L_, 1);
      pushelement(L_, hi);
      exchangeif(mid, hi, before(-1, -2));
    }
    return hi - lo != 2;
  }

  // With element lo <= middle <= element hi, parks the middle (the pivot)
  // at hi - 1, splits the elements between around it and moves it to its
  // final place, which it returns.
  long long partition(long long lo, long long hi) {
    const long long mid = (lo + hi) / 2;
    pushelement(L_, mid);
    lua_pushvalue(L_, -1);  // the pivot stays at the top of the stack below
    pushelement(L_, hi - 1);
    store(mid, hi - 1);
    long long up = lo;
    long long down = hi - 1;
    for (;;) {
      // Elements lo..up are not above the pivot, down..hi not below it.
      for (;;) {
        pushelement(L_, ++up);
        if (!before(-1, -2)) break;
        if (up > hi) luaL_error(L_, "invalid order function for sorting");
        lua_pop(L_, 1);
      }
      for (;;) {
        pushelement(L_, --down);
        if (!before(-3, -1)) break;
        if (down < lo) luaL_error(L_, "invalid order function for sorting");
        lua_pop(L_, 1);
      }
      if (down < up) break;
      store(up, down);
    }
    lua_pop(L_, 3);  // the pivot and the two elements that crossed
    pushelement(L_, hi - 1);
    pushelement(L_, up);
    store(hi - 1, up);
    return up;
  }

  lua_State *L_;
  bool byfunction_;
};

// Stack slots reserved before sorting: a step holds at most a handful (the
// recursion is in C and keeps none on the script stack).
constexpr int kSortStack = 40;

int tab_sort(lua_State *L) {
  const int size = tablesize(L);
  luaL_checkstack(L, kSortStack, "");
  if (!lua_isnoneornil(L, kFunctionArg)) luaL_checktype(L, kFunctionArg, LUA_TFUNCTION);
  lua_settop(L, kFunctionArg);
  Sorter(L).sort(1, size);
  return 0;
}

constexpr luaL_reg kTableFuncs[] = {
    {"concat", tab_concat},
    {"foreach", tab_foreach},
    {"foreachi", tab_foreachi},
    {"getn", tab_getn},
    {"setn", tab_setn},
    {"sort", tab_sort},
    {"insert", tab_insert},
    {"remove", tab_remove},
    {nullptr, nullptr},
};

}  // namespace

LUALIB_OPEN_API int luaopen_table(lua_State *L) {
  luaL_openlib(L, LUA_TABLIBNAME, kTableFuncs, 0);
  return 1;
}
