// The collector: reachability, weak tables, finalizers, per-type slots as
// roots, upvalues of dead threads and block accounting.
#include <gtest/gtest.h>

#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

// Creates garbage from scripts or through the C API, forces a collection and then looks at what
// survived. Weak tables, values recorded by finalizers and the allocator's byte count serve as
// witnesses that do not keep the objects alive themselves. Tests about memory open their own state
// on a CountingAlloc and close it before expecting the live count to be zero; the others use the
// fixture's state.
class GcTest : public EngineTest {
 protected:
  // A threshold of zero is already exceeded, so the collection runs inside this call and is
  // finished when it returns.
  void Collect() { lua_setgcthreshold(L, 0); }
};

TEST_F(GcTest, WeakTablesDropUnreachableEntriesByMode) {
  // The global keep is the only strongly held table. In k only the entry keyed by keep remains. In
  // kv an entry goes if either side is dead, which removes both table pairs; keep2 is nil, so the
  // last key is 'x', and that string pair stays.
  ASSERT_EQ(Run("k = setmetatable({}, {__mode = 'k'}) v = setmetatable({}, {__mode = 'v'}) "
                "kv = setmetatable({}, {__mode = 'kv'}) keep = {} "
                "k[{}] = 1 k[keep] = 2 v[1] = {} v[2] = keep "
                "kv[{}] = keep kv[keep] = {} kv[keep2 or 'x'] = 'strings stay'"),
            "");
  Collect();
  EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(k) do n = n + 1 end return n, k[keep] end)()"), "1, 2");
  EXPECT_EQ(Eval("v[1], v[2] == keep"), "nil, true");
  EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(kv) do n = n + 1 end return n, kv.x end)()"),
            "1, strings stay");
}

TEST_F(GcTest, StringsAndWideStringsInWeakTablesCountAsMarked) {
  // Concatenation builds these strings at run time, so they are not constants of the chunk and
  // only the weak table refers to them.
  ASSERT_EQ(Run("w = setmetatable({}, {__mode = 'kv'}) "
                "w[L\"wide\" .. 1] = L\"value\" .. 2 w['narrow' .. 1] = 'v' .. 3"),
            "");
  Collect();
  Collect();
  EXPECT_EQ(Eval("w[L\"wide1\"], w.narrow1"), "L\"value2\", v3");
}

TEST_F(GcTest, AnUnreachableWeakTableIsFreedByTheNextCollection) {
  CountingAlloc alloc;
  lua_State *S = lua_newstate(CountingAlloc::Fn, &alloc);
  ASSERT_NE(S, nullptr);
  luaopen_base(S);
  lua_settop(S, 0);
  const char *code = "w = setmetatable({}, {__mode = 'k'}) for i = 1, 100 do w[{}] = i end";
  ASSERT_EQ(luaL_loadbuffer(S, code, std::strlen(code), "=w"), 0);
  ASSERT_EQ(lua_pcall(S, 0, 0, 0), 0);
  lua_setgcthreshold(S, 0);  // traversed once while reachable
  // Measured after a collection, so the dead key tables do not count. The later drop must exceed
  // the bare Table header.
  long long withTable = alloc.live;
  ASSERT_EQ(luaL_loadbuffer(S, "w = nil", 7, "=w"), 0);
  ASSERT_EQ(lua_pcall(S, 0, 0, 0), 0);
  lua_setgcthreshold(S, 0);
  EXPECT_LT(alloc.live, withTable - static_cast<long long>(sizeof(Table)));
  lua_close(S);
  EXPECT_EQ(alloc.live, 0);
}

int g_order[8];
int g_count = 0;
// The collector passes the dying userdata as argument 1; its number is appended to g_order, so
// g_count has to be reset before a test relies on it.
int RecordGc(lua_State *L) {
  int *p = static_cast<int *>(lua_touserdata(L, 1));
  g_order[g_count++] = *p;
  return 0;
}

TEST_F(GcTest, FinalizersRunForUnreachableUserdataNewestFirst) {
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushcfunction(L, RecordGc);
  lua_settable(L, -3);
  lua_newtable(L);  // holds them until all three exist
  for (int i = 1; i <= 3; i++) {
    int *p = static_cast<int *>(lua_newuserdata(L, sizeof(int)));
    *p = i;
    lua_pushvalue(L, 1);
    lua_setmetatable(L, -2);
    // Pops the userdata, leaving the holder at index 2 as its only reference.
    lua_rawseti(L, 2, i);
  }
  g_count = 0;
  // Drops the holder and with it all three userdata at once, while the metatable stays at index 1.
  lua_settop(L, 1);
  Collect();
  ASSERT_EQ(g_count, 3);
  EXPECT_EQ(g_order[0], 3);
  EXPECT_EQ(g_order[1], 2);
  EXPECT_EQ(g_order[2], 1);
  Collect();  // each runs once
  EXPECT_EQ(g_count, 3);
}

TEST_F(GcTest, FinalizedUserdataKeepWhatTheyReachUntilTheirHandlerRan) {
  // newproxy makes a userdata whose metatable scripts can fill.
  ASSERT_EQ(Run("local p = newproxy(true) local mt = getmetatable(p) "
                "mt.payload = {name = 'kept'} mt.__gc = function(u) seen = getmetatable(u).payload.name end "
                "p = nil"),
            "");
  Collect();
  EXPECT_EQ(Eval("seen"), "kept");
}

TEST_F(GcTest, ReplacedPerTypeTablesBecomeCollectable) {
  // The weak value in watch lets the test see whether the old table is alive without holding it.
  ASSERT_EQ(Run("old = getmetatable(true) watch = setmetatable({}, {__mode = 'v'}) watch[1] = old old = nil"), "");
  lua_newtable(L);
  lua_settypemetatable(L, LUA_TBOOLEAN);
  Collect();
  // The registry's "_boolean" entry still holds the old table (published by
  // the base library): drop it too, then it goes.
  lua_pushstring(L, "_boolean");
  lua_pushnil(L);
  lua_settable(L, LUA_REGISTRYINDEX);
  Collect();
  EXPECT_EQ(Eval("watch[1]"), "nil");
  // The slot itself is a root: the new table survives.
  lua_gettypemetatable(L, LUA_TBOOLEAN);
  EXPECT_TRUE(lua_istable(L, -1));
  lua_pop(L, 1);
}

TEST_F(GcTest, OpenUpvaluesOfADeadThreadKeepTheirValues) {
  // The yield leaves x on the coroutine's stack, so the upvalue of f is still open when the thread
  // becomes garbage. The value must outlive that stack, and the second collection would expose a
  // table left unmarked.
  ASSERT_EQ(Run("local co = coroutine.create(function() local x = {1, 2, 3} "
                "f = function() return x[2] end coroutine.yield() end) "
                "coroutine.resume(co) co = nil"),
            "");
  Collect();
  Collect();
  EXPECT_EQ(Eval("f()"), "2");
}

TEST_F(GcTest, PointerBoxesAreFreedWithTheirOwnBlockSize) {
  CountingAlloc alloc;
  lua_State *S = lua_newstate(CountingAlloc::Fn, &alloc);
  ASSERT_NE(S, nullptr);
  // Clears garbage from opening the state, so that base changes only by the box.
  lua_setgcthreshold(S, 0);
  long long base = alloc.live;
  int x;
  PushPointerBox(S, &x);
  EXPECT_EQ(alloc.live - base, static_cast<long long>(sizeof(Udata) + sizeof(void *)));
  lua_pop(S, 1);
  lua_setgcthreshold(S, 0);
  // The box is the only garbage here, so the last size handed to the allocator is its own: header
  // plus one pointer.
  EXPECT_EQ(alloc.lastFreedSize, sizeof(Udata) + sizeof(void *));
  EXPECT_EQ(alloc.live, base);
  lua_close(S);
  EXPECT_EQ(alloc.live, 0);
}

TEST_F(GcTest, ByteCountMatchesTheAllocator) {
  CountingAlloc alloc;
  lua_State *S = lua_newstate(CountingAlloc::Fn, &alloc);
  ASSERT_NE(S, nullptr);
  luaopen_base(S);
  luaopen_string(S);
  const char *code = "local t = {} for i = 1, 300 do t[i] = string.rep('a', i) .. i end";
  ASSERT_EQ(luaL_loadbuffer(S, code, std::strlen(code), "=c"), 0);
  ASSERT_EQ(lua_pcall(S, 0, 0, 0), 0);
  // Compares the engine's own byte count with the allocator's sum, first with garbage strings
  // still present and then after they are freed.
  EXPECT_EQ(static_cast<long long>(G(S)->nblocks), alloc.live);
  lua_setgcthreshold(S, 0);
  EXPECT_EQ(static_cast<long long>(G(S)->nblocks), alloc.live);
  lua_close(S);
  EXPECT_EQ(alloc.live, 0);
}

TEST_F(GcTest, StringTableShrinksAfterMassRelease) {
  ASSERT_EQ(Run("t = {} for i = 1, 5000 do t[i] = 'str' .. i end"), "");
  // Read while t still holds the 5000 distinct strings, so it is the grown size.
  int big = G(L)->strt.size;
  ASSERT_EQ(Run("t = nil"), "");
  Collect();
  Collect();
  EXPECT_LT(G(L)->strt.size, big);
}

}  // namespace
