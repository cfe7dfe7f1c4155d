// Tables: array and hash parts, wide-string keys, rehash sizes, iteration
// and the errors of insertion and traversal.
#include <gtest/gtest.h>

#include <climits>

#include "framework/script/lua/lua_table.h"
#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

class TableTest : public EngineTest {
 protected:
  // A new table anchored at the stack top.
  Table *NewTable() {
    lua_newtable(L);
    return hvalue(L->top - 1);
  }
  void SetNum(Table *t, double key, double value) {
    TObject k;
    setnvalue(&k, key);
    setnvalue(luaH_set(L, t, &k), value);
  }
  const TObject *GetNum(Table *t, double key) {
    TObject k;
    setnvalue(&k, key);
    return luaH_get(t, &k);
  }
  bool InArray(Table *t, const TObject *slot) { return slot >= t->array && slot < t->array + t->sizearray; }
};

TEST_F(TableTest, WideAndNarrowKeysAreDistinct) {
  ASSERT_EQ(Run("t = {} t[L\"k\"] = 1 t[\"k\"] = 2"), "");
  EXPECT_EQ(Eval("t[L\"k\"], t.k, t[L\"x\"]"), "1, 2, nil");
  EXPECT_EQ(Eval("(function() local n = 0 for k in pairs(t) do n = n + 1 end return n end)()"), "2");
  // Raw lookups by kind.
  Table *t = NewTable();
  std::vector<lua_WChar> w = W("key");
  TObject wk, nk;
  setwsvalue(&wk, luaS_newlwstr(L, w.data(), 3));
  setsvalue(&nk, luaS_newliteral(L, "key"));
  setnvalue(luaH_set(L, t, &wk), 7);
  EXPECT_EQ(nvalue(luaH_getwstr(t, tsvalue(&wk))), 7);
  EXPECT_TRUE(ttisnil(luaH_getstr(t, tsvalue(&nk))));
}

TEST_F(TableTest, NextContinuesFromAWideKey) {
  ASSERT_EQ(Run("t = {[L\"a\"] = 1, [L\"b\"] = 2, c = 3}"), "");
  EXPECT_EQ(Eval("(function() local k, seen = nil, 0 repeat k = next(t, k) if k then seen = seen + 1 end "
                 "until k == nil return seen end)()"),
            "3");
  EXPECT_EQ(Eval("type(next(t, L\"a\")) ~= 'nil' or next(t, L\"a\") == nil"), "true");
}

TEST_F(TableTest, KeysOutsideTheArrayRangeLiveInTheHashPart) {
  Table *t = NewTable();
  const double keys[] = {1.5, 0, -1, 16777217};
  for (double k : keys) SetNum(t, k, k + 100);
  EXPECT_EQ(t->sizearray, 0);
  for (double k : keys) {
    const TObject *v = GetNum(t, k);
    ASSERT_TRUE(ttisnumber(v)) << k;
    EXPECT_EQ(nvalue(v), k + 100);
    EXPECT_FALSE(InArray(t, v));
  }
  Table *a = NewTable();
  for (int i = 1; i <= 8; i++) SetNum(a, i, i);
  EXPECT_EQ(a->sizearray, 8);
  EXPECT_TRUE(InArray(a, GetNum(a, 5)));
}

TEST_F(TableTest, ExtremeIntegerKeysStayOutOfTheArrayPart) {
  // INT_MIN and INT_MAX fit an int: the lookup must not overflow on them.
  Table *t = NewTable();
  for (int i = 1; i <= 4; i++) SetNum(t, i, i);
  ASSERT_EQ(t->sizearray, 4);
  const double keys[] = {-2147483648.0, 2147483647.0, -2147483649.0, 2147483648.0};
  for (double k : keys) EXPECT_TRUE(ttisnil(GetNum(t, k))) << k;
  EXPECT_TRUE(ttisnil(luaH_getnum(t, INT_MIN)));
  EXPECT_TRUE(ttisnil(luaH_getnum(t, INT_MAX)));
  for (double k : keys) SetNum(t, k, -k);
  for (double k : keys) {
    const TObject *v = GetNum(t, k);
    ASSERT_TRUE(ttisnumber(v)) << k;
    EXPECT_EQ(nvalue(v), -k);
    EXPECT_FALSE(InArray(t, v));
  }
  EXPECT_EQ(nvalue(luaH_getnum(t, INT_MIN)), 2147483648.0);
  ASSERT_EQ(Run("u = {10, 20} u[-2147483648] = 'lo' u[2147483647] = 'hi'"), "");
  EXPECT_EQ(Eval("u[-2147483648], u[2147483647], u[1], u[-2147483647]"), "lo, hi, 10, nil");
}

TEST_F(TableTest, RehashSizesFollowTheKeyCounts) {
  Table *t = NewTable();
  EXPECT_EQ(t->node, G(L)->dummynode);  // no hash part
  const char *names[] = {"a", "b", "c", "d"};
  for (const char *n : names) {
    TObject k;
    setsvalue(&k, luaS_new(L, n));
    setnvalue(luaH_set(L, t, &k), 1);
  }
  EXPECT_EQ(sizenode(t), 8);  // the power of two above 4
  // Half-filled integer ranges go to the array part: keys 1..3 and 5 (4 of 8).
  Table *a = NewTable();
  const double ints[] = {1, 2, 3, 5};
  for (double k : ints) SetNum(a, k, k);
  EXPECT_EQ(a->sizearray, 8);
  EXPECT_EQ(a->node, G(L)->dummynode);
  // Sparse keys stay hashed.
  Table *s = NewTable();
  SetNum(s, 1, 1);
  SetNum(s, 1000, 1);
  EXPECT_EQ(s->sizearray, 1);
  EXPECT_FALSE(InArray(s, GetNum(s, 1000)));
}

TEST_F(TableTest, InsertionAndTraversalErrors) {
  EXPECT_EQ(Run("local t = {} t[nil] = 1"), "test:1: table index is nil");
  EXPECT_EQ(Run("local t = {} t[0/0] = 1"), "test:1: table index is NaN");
  // raised inside the program function next: no script position
  EXPECT_EQ(Run("local t = {a = 1} next(t, 'zzz')"), "invalid key for `next'");
  EXPECT_EQ(Eval("({})[nil]"), "nil");  // reading a nil key is fine
}

TEST_F(TableTest, TraversalSurvivesClearingTheVisitedKeys) {
  ASSERT_EQ(Run("t = {} for i = 1, 50 do t[i] = i t['k' .. i] = i end "
                "for k in pairs(t) do t[k] = nil end"),
            "");
  EXPECT_EQ(Eval("next(t)"), "nil");
}

TEST_F(TableTest, TraversalVisitsTheArrayPartFirstInOrder) {
  ASSERT_EQ(Run("t = {10, 20, 30, x = 1} order = '' "
                "for k, v in pairs(t) do order = order .. tostring(k) .. ',' end"),
            "");
  EXPECT_EQ(Eval("string.sub(order, 1, 6)"), "1,2,3,");
}

TEST_F(TableTest, ConstructorSizeHintsPresizeTheTable) {
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, "return {&4 & 8}", 15, "=t"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  Table *t = hvalue(L->top - 1);
  EXPECT_EQ(t->sizearray, 8);
  EXPECT_EQ(sizenode(t), 8);  // log2(4) + 1 = 3
  lua_settop(L, 0);
}

// Scripts see the order of pairs, so the placement of keys in the hash part
// (home nodes, squatters moved to the free node taken from the top, deleted
// keys left in place, re-insertion at rehash from the last node down) must
// not change. The orders below are those of the engine as released.
TEST_F(TableTest, TraversalOrderOfTheHashPartIsStable) {
  ASSERT_EQ(Run("function order(t) local s = '' "
                "for k in pairs(t) do s = s .. tostring(k) .. ' ' end return s end"),
            "");
  struct Case {
    const char *build;
    const char *order;
  } cases[] = {
      {"t = {} for _, k in ipairs({-1, -2, -3, 0.5, 1.5, -7, 100, 33}) do t[k] = true end "
       "t[-2] = nil t[-9] = true t[2.5] = true",
       "-1 2.5 -7 100 1.5 33 0.5 -3 -9 "},
      {"t = {} for i = 1, 11 do t['k' .. i] = i end t.k3 = nil t.k5 = nil "
       "t.x = 1 t[true] = 1 t[false] = 2",
       "false true k9 k8 k1 k2 x k10 k11 k6 k7 k4 "},
      {"t = {1, 2, 3} t[5] = 5 t[9] = 9 t[-1] = -1 t[2] = nil t[17] = 17", "1 3 5 -1 9 17 "},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Run(c.build), "") << c.build;
    EXPECT_EQ(Eval("order(t)"), c.order) << c.build;
  }
}


// Assignment to a key the table does not hold goes to the __newindex handler,
// whatever state the hash part is in: in particular when the new key takes
// the last free node and the table is rebuilt around it. The table is filled
// raw with `level` keys (optionally followed by one more raw write), then one
// new key is assigned through the handler; the handler must see it and the
// table must not hold it, not even as a leftover false.
TEST_F(TableTest, NewIndexHandlerSeesEveryAbsentKeyAtEveryFillLevel) {
  ASSERT_EQ(Run("log = {} "
                "function record(t, k, v) log[table.getn(log) + 1] = tostring(k) .. '=' .. tostring(v) end "
                // Builds a table of `level` raw keys of the given kind whose
                // __newindex is a function (record) or a table (returned too).
                "function build(level, kind, handler) "
                "  local t, target = {}, {} "
                "  for i = 1, level do "
                "    if kind == 'string' then rawset(t, 'k' .. i, i) else rawset(t, -i, i) end "
                "  end "
                "  if handler == 'function' then setmetatable(t, {__newindex = record}) "
                "  else setmetatable(t, {__newindex = target}) end "
                "  return t, target "
                "end "
                "function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end"),
            "");
  struct Shape {
    const char *kind;     // keys already in the table
    const char *newKey;   // the key assigned through the handler
    const char *rawKey;   // the key of the preceding raw write, if any
  } shapes[] = {{"string", "'fresh'", "'raw'"}, {"number", "-1000.5", "-2000.5"}};
  const char *handlers[] = {"function", "table"};
  for (const Shape &shape : shapes) {
    for (const char *handler : handlers) {
      for (bool rawFirst : {false, true}) {
        for (int level = 0; level <= 64; ++level) {
          SCOPED_TRACE(std::string(shape.kind) + " keys, " + handler + " handler, level " +
                       std::to_string(level) + (rawFirst ? ", raw write first" : ""));
          std::string script = "log = {} t, target = build(" + std::to_string(level) + ", '" +
                               shape.kind + "', '" + handler + "') ";
          if (rawFirst) script += "rawset(t, " + std::string(shape.rawKey) + ", 'r') ";
          script += "t[" + std::string(shape.newKey) + "] = 'v'";
          ASSERT_EQ(Run(script), "");
          const std::string key = shape.newKey;
          EXPECT_EQ(Eval("rawget(t, " + key + ")"), "nil");
          EXPECT_EQ(Eval("count(t)"), std::to_string(level + (rawFirst ? 1 : 0)));
          if (std::string(handler) == "function") {
            EXPECT_EQ(Eval("table.getn(log), log[1]"),
                      std::string("1, ") + (shape.kind == std::string("string") ? "fresh" : "-1000.5") +
                          "=v");
          } else {
            EXPECT_EQ(Eval("rawget(target, " + key + "), count(target)"), "v, 1");
          }
        }
      }
    }
  }
}

// The same through the other ways a script or the program assigns: globals of
// a function whose environment is a guarded proxy, the program's
// lua_settable, and a key that was present but is nil again.
TEST_F(TableTest, NewIndexHandlerSeesNewGlobalsAndProgramAssignments) {
  // A guard counting new globals; the real globals stay in a table of their
  // own. The chunk assigns 100 globals by name.
  std::string assignments;
  for (int i = 1; i <= 100; ++i) assignments += "g" + std::to_string(i) + " = " + std::to_string(i) + " ";
  ASSERT_EQ(Run("store, seen = {}, 0 "
                "env = setmetatable({}, {__index = store, "
                "  __newindex = function(t, k, v) seen = seen + 1 rawset(store, k, v) end}) "
                "local f = loadstring('" + assignments + "') setfenv(f, env) f()"),
            "");
  EXPECT_EQ(Eval("seen, store.g1, store.g100, rawget(_G, 'g50')"), "100, 1, 100, nil");

  // A proxy forwarding every write to the table behind it.
  ASSERT_EQ(Run("backing, proxy = {}, {} setmetatable(proxy, {__newindex = backing, __index = backing}) "
                "for i = 1, 64 do proxy['p' .. i] = i end"),
            "");
  EXPECT_EQ(Eval("next(proxy), backing.p1, backing.p64, proxy.p33"), "nil, 1, 64, 33");

  // lua_settable from the program, filling a table key by key.
  lua_settop(L, 0);
  ASSERT_EQ(Run("calls = 0 api = setmetatable({}, {__newindex = function(t, k, v) calls = calls + 1 end})"),
            "");
  lua_pushstring(L, "api");
  lua_gettable(L, LUA_GLOBALSINDEX);
  for (int i = 1; i <= 40; ++i) {
    std::string name = "a" + std::to_string(i);
    lua_pushstring(L, name.c_str());
    lua_pushnumber(L, i);
    lua_settable(L, 1);
  }
  lua_settop(L, 0);
  EXPECT_EQ(Eval("calls, next(api)"), "40, nil");

  // A key written raw, then cleared: absent again, so the handler answers.
  ASSERT_EQ(Run("cleared = 0 c = setmetatable({}, {__newindex = function() cleared = cleared + 1 end}) "
                "for i = 1, 8 do rawset(c, 'c' .. i, i) end c.c3 = nil c.c3 = 'again'"),
            "");
  EXPECT_EQ(Eval("cleared, rawget(c, 'c3')"), "1, nil");
}

}  // namespace
