// Table library: the table "table". Sizes come from luaL_getn and luaL_setn
// (the field "n", else the weak sizes table, else counting).
#include "framework/script/lua/lauxlib.h"
#include "framework/script/lua/lualib.h"

namespace {

int checkedsize(lua_State *L, int idx) {
  luaL_checktype(L, idx, LUA_TTABLE);
  return luaL_getn(L, idx);
}

int tab_foreachi(lua_State *L) {
  int n = checkedsize(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, static_cast<lua_Number>(i));
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;  // a result other than nil ends the walk
    lua_pop(L, 1);
  }
  return 0;
}

int tab_foreach(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3);  // key
    lua_pushvalue(L, -3);  // value
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);  // the result and the value; the key stays for lua_next
  }
  return 0;
}

int tab_getn(lua_State *L) {
  lua_pushnumber(L, static_cast<lua_Number>(checkedsize(L, 1)));
  return 1;
}

int tab_setn(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_setn(L, 1, luaL_checkint(L, 2));
  return 0;
}

int tab_insert(lua_State *L) {
  int v = lua_gettop(L);  // the index of the value
  int n = checkedsize(L, 1) + 1;
  int pos;
  if (v == 2) {
    pos = n;  // at the end
  } else {
    pos = luaL_checkint(L, 2);
    if (pos > n) n = pos;  // the table grows to hold pos
    v = 3;
  }
  luaL_setn(L, 1, n);
  while (--n >= pos) {  // t[n + 1] = t[n] from the top down
    lua_rawgeti(L, 1, n);
    lua_rawseti(L, 1, n + 1);
  }
  lua_pushvalue(L, v);
  lua_rawseti(L, 1, pos);
  return 0;
}

int tab_remove(lua_State *L) {
  int n = checkedsize(L, 1);
  int pos = luaL_optint(L, 2, n);
  if (n <= 0) return 0;  // an empty table
  luaL_setn(L, 1, n - 1);
  lua_rawgeti(L, 1, pos);  // the result
  for (; pos < n; pos++) {
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

int tab_concat(lua_State *L) {
  size_t lsep;
  const char *sep = luaL_optlstring(L, 2, "", &lsep);
  int i = luaL_optint(L, 3, 1);
  int n = luaL_optint(L, 4, 0);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (n == 0) n = luaL_getn(L, 1);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (; i <= n; i++) {
    lua_rawgeti(L, 1, i);
    int t = lua_type(L, -1);
    // Wide strings have no narrow text to join.
    luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
    luaL_addvalue(&b);
    if (i != n) luaL_addlstring(&b, sep, lsep);
  }
  luaL_pushresult(&b);
  return 1;
}

// ---------------------------------------------------------------------------
// sort: quicksort with a median-of-three pivot, recursing into the smaller
// part. The comparison order decides where equal elements end up and when an
// inconsistent order function is detected, so it is kept exactly.

// Pops two values into t[i] and t[j] (the top one goes to t[i]).
void set2(lua_State *L, int i, int j) {
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

// Whether the value at a sorts before the value at b (negative indices), by
// the order function at 2 or else by '<'.
int sortless(lua_State *L, int a, int b) {
  if (lua_isnil(L, 2)) return lua_lessthan(L, a, b);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, a - 1);  // one slot deeper for the function
  lua_pushvalue(L, b - 2);  // two slots deeper for the function and a
  lua_call(L, 2, 1);
  int res = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return res;
}

void auxsort(lua_State *L, int lo, int up) {
  while (lo < up) {
    // Order t[lo], t[mid], t[up].
    lua_rawgeti(L, 1, lo);
    lua_rawgeti(L, 1, up);
    if (sortless(L, -1, -2))
      set2(L, lo, up);  // t[up] < t[lo]: swap them
    else
      lua_pop(L, 2);
    if (up - lo == 1) return;
    int i = (lo + up) / 2;
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 1, lo);
    if (sortless(L, -2, -1)) {
      set2(L, i, lo);  // t[mid] < t[lo]
    } else {
      lua_pop(L, 1);
      lua_rawgeti(L, 1, up);
      if (sortless(L, -1, -2))
        set2(L, i, up);  // t[up] < t[mid]
      else
        lua_pop(L, 2);
    }
    if (up - lo == 2) return;
    // The pivot P = t[mid] moves to up - 1; t[lo] <= P <= t[up] already.
    lua_rawgeti(L, 1, i);
    lua_pushvalue(L, -1);
    lua_rawgeti(L, 1, up - 1);
    set2(L, i, up - 1);
    i = lo;
    int j = up - 1;
    for (;;) {  // invariant: t[lo..i] <= P <= t[j..up]
      for (;;) {  // up from i to an element not below P
        lua_rawgeti(L, 1, ++i);
        if (!sortless(L, -1, -2)) break;
        if (i > up) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      for (;;) {  // down from j to an element not above P
        lua_rawgeti(L, 1, --j);
        if (!sortless(L, -3, -1)) break;
        if (j < lo) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      if (j < i) {
        lua_pop(L, 3);  // P, t[i], t[j]
        break;
      }
      set2(L, i, j);
    }
    lua_rawgeti(L, 1, up - 1);
    lua_rawgeti(L, 1, i);
    set2(L, up - 1, i);  // P to its place i
    // Recurse into the smaller part, loop on the larger one.
    int sublo, subup;
    if (i - lo < up - i) {
      sublo = lo;
      subup = i - 1;
      lo = i + 1;
    } else {
      sublo = i + 1;
      subup = up;
      up = i - 1;
    }
    auxsort(L, sublo, subup);
  }
}

int tab_sort(lua_State *L) {
  int n = checkedsize(L, 1);
  luaL_checkstack(L, 40, "");  // enough for the recursion on any real size
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  auxsort(L, 1, n);
  return 0;
}

const luaL_reg kTableFuncs[] = {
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
