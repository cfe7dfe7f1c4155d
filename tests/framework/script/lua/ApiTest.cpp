// The programming interface: wide strings, pointer boxes, per-type
// metatables, the registry shortcut, stack growth and the remaining functions.
#include <gtest/gtest.h>

#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

// Checks the engine's C interface from the host side by pushing values, calling a function or a
// short run of them, and reading back types, contents and stack height. The tests share the state
// L and address its stack by fixed positions, so an extra push in the middle shifts the later
// indices. Script code enters through Run, which gives an empty text on success, and Eval, which
// gives results as text. Heights are checked after many calls because what a call pops or leaves
// behind is part of its contract.
class ApiTest : public EngineTest {};

TEST_F(ApiTest, ToWStringConvertsNumbersInPlaceOnly) {
  lua_pushnumber(L, 0.1);
  // The conversion replaces the number in its stack slot, which is why the type and length read
  // afterwards are those of a wide string.
  const lua_WChar *w = lua_towstring(L, -1);
  ASSERT_NE(w, nullptr);
  std::vector<lua_WChar> expected = W("0.1");
  // Four units are compared: the three of the text and the terminating zero, which lua_strlen
  // leaves out of its count of 3.
  EXPECT_EQ(std::vector<lua_WChar>(w, w + 4), expected);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_EQ(lua_strlen(L, -1), 3u);
  lua_pushstring(L, "text");
  EXPECT_EQ(lua_towstring(L, -1), nullptr);
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
  lua_newtable(L);
  EXPECT_EQ(lua_towstring(L, -1), nullptr);
  EXPECT_EQ(lua_towstring(L, 10), nullptr);  // no value there
}

TEST_F(ApiTest, WideStringsAreStringsWithoutANarrowText) {
  std::vector<lua_WChar> w = W("hello");
  // This string stays at index 1 to the end of the test, as the reference for both lua_rawequal
  // checks below.
  lua_pushwstring(L, w.data());
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_STREQ(lua_typename(L, LUA_TWSTRING), "wstring");
  EXPECT_STREQ(lua_typename(L, LUA_TNONE), "no value");
  EXPECT_TRUE(lua_isstring(L, -1));
  EXPECT_EQ(lua_tostring(L, -1), nullptr);
  EXPECT_EQ(lua_strlen(L, -1), 5u);
  EXPECT_EQ(lua_wstrlen(w.data()), 5);
  lua_pushwstring(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_WChar units[] = {'a', 0, 'b'};
  lua_pushlwstring(L, units, 3);  // embedded zero unit kept
  EXPECT_EQ(lua_strlen(L, -1), 3u);
  lua_pushwstring(L, w.data());
  EXPECT_TRUE(lua_rawequal(L, 1, -1));  // interned
  lua_pushstring(L, "hello");
  EXPECT_FALSE(lua_rawequal(L, 1, -1));
  // A wide string that spells a number counts as one: the units '4' and '2' give 42.
  lua_pushlwstring(L, W("42").data(), 2);
  EXPECT_TRUE(lua_isnumber(L, -1));
  EXPECT_EQ(lua_tonumber(L, -1), 42);
}

TEST_F(ApiTest, PointerBoxesHoldAProgramPointer) {
  int object = 0;
  // A pointer box yields the stored pointer, so both readers return &object and not the address of
  // the box.
  PushPointerBox(L, &object);
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  EXPECT_EQ(lua_touserdata(L, -1), &object);
  EXPECT_EQ(lua_topointer(L, -1), &object);
  void *block = lua_newuserdata(L, 1);
  EXPECT_EQ(lua_touserdata(L, -1), block);
  // The length recorded in the userdata header is 2 for a request of one byte, so it cannot be
  // read back as the requested size.
  EXPECT_EQ(uvalue(L->top - 1)->len, 2u);
  lua_pushlightuserdata(L, &object);
  EXPECT_EQ(lua_touserdata(L, -1), &object);
  lua_pushnumber(L, 1);
  EXPECT_EQ(lua_touserdata(L, -1), nullptr);
}

TEST_F(ApiTest, EveryValueButNilHasAMetatable) {
  lua_pushnumber(L, 3);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  lua_gettypemetatable(L, LUA_TNUMBER);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  lua_pushnil(L);
  EXPECT_EQ(lua_getmetatable(L, -1), 0);
  // A failed lua_getmetatable pushes nothing, so the nil is still the sole value. Callers must pop
  // just when the result is 1.
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_getmetatable(L, 5), 0);  // no value
  lua_settop(L, 0);
  // A new table starts with the per-type table of tables.
  lua_newtable(L);
  ASSERT_EQ(lua_getmetatable(L, 1), 1);
  lua_gettypemetatable(L, LUA_TTABLE);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 1);
  // Setting nil installs the default metatable, its own metatable.
  lua_pushnil(L);
  // The nil is popped and index 1 holds the table again. The next two calls push its metatable and
  // the metatable of that one, which must be the same object.
  EXPECT_EQ(lua_setmetatable(L, 1), 1);
  ASSERT_EQ(lua_getmetatable(L, 1), 1);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  lua_gettypemetatable(L, LUA_TNIL);
  EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(ApiTest, TypeMetatablesAreReplacedOnlyByTables) {
  lua_gettypemetatable(L, LUA_TBOOLEAN);
  // The boolean metatable stays at index 1, so the later comparison can show that the refused call
  // changed nothing.
  lua_pushnumber(L, 1);
  lua_settypemetatable(L, LUA_TBOOLEAN);  // refused, popped
  EXPECT_EQ(lua_gettop(L), 1);
  lua_gettypemetatable(L, LUA_TBOOLEAN);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  lua_newtable(L);
  lua_pushstring(L, "yes");
  lua_pushstring(L, "flag");
  // lua_settable wants the key below the value. The insert turns "yes", "flag" into "flag", "yes"
  // above the table.
  lua_insert(L, -2);
  lua_settable(L, -3);
  lua_settypemetatable(L, LUA_TBOOLEAN);
  EXPECT_EQ(lua_gettop(L), 0);
  // The new metatable holds flag itself and has no __index, so indexing a boolean looks straight
  // into the metatable.
  EXPECT_EQ(Eval("(true).flag"), "yes");
  lua_newtable(L);
  lua_settypemetatable(L, LUA_TNIL);  // nil keeps no metatable
  lua_pushnil(L);
  EXPECT_EQ(lua_getmetatable(L, -1), 0);
}

// A numeric field n wins over the contents, and without it the largest numeric key decides. Both
// are truncated, so 3.9 gives 3 and the key 2.5 gives 2. Holes do not end the count: {1, 2, nil,
// 4} gives 4. String keys such as x are ignored.
TEST_F(ApiTest, GetnUsesFieldNThenTheLargestKey) {
  struct Case {
    const char *table;
    int n;
  } cases[] = {{"{n = 7, 1, 2}", 7}, {"{1, 2, nil, 4}", 4}, {"{[10] = true}", 10}, {"{}", 0},
               {"{n = 3.9}", 3}, {"{[2.5] = 1}", 2}, {"{1, 2, [7] = 1, x = 1}", 7}};
  for (const Case &c : cases) {
    std::string code = std::string("return ") + c.table;
    ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=t"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_getn(L, -1), c.n) << c.table;
    lua_pop(L, 1);
  }
}

int PushHundred(lua_State *L) {
  // No lua_checkstack comes first: the stack has to grow during the pushes themselves. The numbers
  // 0 to 99, the text and the table make the 102 results.
  for (int i = 0; i < 100; i++) lua_pushnumber(L, i);
  lua_pushstring(L, "last");
  lua_newtable(L);
  return 102;
}

TEST_F(ApiTest, ProgramFunctionsMayPushPastTheirReservedSlots) {
  lua_pushcfunction(L, PushHundred);
  ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
  ASSERT_EQ(lua_gettop(L), 102);
  // Results start at index 1 while the numbers start at 0, so index 100 holds 99.
  EXPECT_EQ(lua_tonumber(L, 100), 99);
  EXPECT_STREQ(lua_tostring(L, 101), "last");
  lua_settop(L, 0);
  lua_register(L, "hundred", PushHundred);
  // The constructor takes all results because the call stands last in it, and the final one is a
  // table, not nil, so the size is 102.
  EXPECT_EQ(Eval("(function() local t = {hundred()} return table.getn(t) end)()"), "102");
}

TEST_F(ApiTest, CheckstackRefusesMoreThanTheCallLimit) {
  EXPECT_TRUE(lua_checkstack(L, 100));
  EXPECT_TRUE(lua_checkstack(L, 2000));
  EXPECT_FALSE(lua_checkstack(L, 2100));
  // The limit counts values already on the stack. A request for 100 succeeds while it is empty,
  // but is refused once 2000 are there, since 2000 + 100 is again the 2100 refused above.
  for (int i = 0; i < 2000; i++) lua_pushnumber(L, i);
  EXPECT_EQ(lua_gettop(L), 2000);
  EXPECT_FALSE(lua_checkstack(L, 100));
}

TEST_F(ApiTest, RegistryIntegerEntriesHaveTheirOwnPseudoIndices) {
  lua_pushstring(L, "one");
  lua_rawseti(L, LUA_REGISTRYINDEX, 1);
  EXPECT_STREQ(lua_tostring(L, lua_registryintindex(1)), "one");
  // The integer key is the distance below -40000, so -40001 means key 1 and -40123 means key 123.
  EXPECT_STREQ(lua_tostring(L, -40001), "one");
  EXPECT_EQ(lua_type(L, -40123), LUA_TNIL);  // absent: nil, not "no value"
  lua_pushnumber(L, 5);
  lua_replace(L, -40123);  // stored into the registry
  lua_rawgeti(L, LUA_REGISTRYINDEX, 123);
  EXPECT_EQ(lua_tonumber(L, -1), 5);
  lua_pushvalue(L, -40123);
  EXPECT_EQ(lua_tonumber(L, -1), 5);
}

int UpvalueSum(lua_State *L) {
  lua_pushnumber(L, lua_tonumber(L, lua_upvalueindex(1)) + lua_tonumber(L, lua_upvalueindex(2)));
  // The closure is made with two upvalues. Asking for a third gives "no value" and not nil, so a
  // function can tell how many it has.
  EXPECT_EQ(lua_type(L, lua_upvalueindex(3)), LUA_TNONE);
  return 1;
}

TEST_F(ApiTest, ProgramClosuresReadTheirUpvalues) {
  lua_pushnumber(L, 40);
  lua_pushnumber(L, 2);
  // Both numbers move from the stack into the closure, which leaves the closure alone at index 1.
  lua_pushcclosure(L, UpvalueSum, 2);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_STREQ(lua_getupvalue(L, 1, 2), "");
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_pop(L, 1);
  // For a missing upvalue nothing is pushed. The closure is therefore still on top, where
  // lua_pcall with no arguments expects it.
  EXPECT_EQ(lua_getupvalue(L, 1, 3), nullptr);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_settop(L, 0);
  ASSERT_EQ(Run("local x = 1 function f() return x end"), "");
  lua_pushstring(L, "f");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_STREQ(lua_getupvalue(L, 1, 1), "x");
  lua_pop(L, 1);
  lua_pushnumber(L, 9);
  // The 9 is popped and written into the closure that the global f also refers to, so the script
  // call sees it.
  EXPECT_STREQ(lua_setupvalue(L, 1, 1), "x");
  EXPECT_EQ(Eval("f()"), "9");
}

TEST_F(ApiTest, StackManipulation) {
  for (int i = 1; i <= 5; i++) lua_pushnumber(L, i);
  lua_insert(L, 2);    // 1 5 2 3 4
  lua_remove(L, 3);    // 1 5 3 4
  lua_pushvalue(L, 1);  // 1 5 3 4 1
  lua_replace(L, 2);   // 1 1 3 4
  std::string out;
  for (int i = 1; i <= lua_gettop(L); i++) out += Describe(L, i) + " ";
  EXPECT_EQ(out, "1 1 3 4 ");
  lua_settop(L, 6);
  EXPECT_TRUE(lua_isnil(L, 6));
  // A negative argument names the new top: -3 counted from 6 values is index 4, so the two nils
  // go.
  lua_settop(L, -3);
  EXPECT_EQ(lua_gettop(L), 4);
  // Index 9 holds no value. Comparisons with it are false and raise no error.
  EXPECT_FALSE(lua_equal(L, 1, 9));
  EXPECT_TRUE(lua_equal(L, 1, 2));
  EXPECT_TRUE(lua_lessthan(L, 2, 3));
  EXPECT_FALSE(lua_lessthan(L, 9, 3));
}

TEST_F(ApiTest, ConcatJoinsTopValues) {
  // Joining zero values still pushes one result, so this string remains below the next one and the
  // height reaches 2.
  lua_concat(L, 0);
  EXPECT_STREQ(lua_tostring(L, -1), "");
  lua_pushstring(L, "a");
  lua_pushnumber(L, 1);
  lua_pushstring(L, "b");
  lua_concat(L, 3);
  EXPECT_STREQ(lua_tostring(L, -1), "a1b");
  EXPECT_EQ(lua_gettop(L), 2);
  lua_pushwstring(L, W("w").data());
  lua_pushnumber(L, 2);
  // One wide operand makes the result wide, and the number is converted to match.
  lua_concat(L, 2);
  EXPECT_EQ(Describe(L, -1), "L\"w2\"");
}

TEST_F(ApiTest, NextWalksATable) {
  ASSERT_EQ(Run("t = {10, 20, x = 30}"), "");
  lua_pushstring(L, "t");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushnil(L);
  double sum = 0;
  int count = 0;
  while (lua_next(L, 1)) {
    sum += lua_tonumber(L, -1);
    count++;
    // Drop the value but leave the key, because lua_next needs it to find the following pair. The
    // last call pops the key and pushes nothing, so the table alone remains.
    lua_pop(L, 1);
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sum, 60);
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ApiTest, ThreadsShareGlobalsAndMoveValues) {
  // The thread object stays on L's stack for the whole test, which keeps T from being collected.
  lua_State *T = lua_newthread(L);
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(lua_tothread(L, -1), T);
  lua_pushstring(T, "shared");
  lua_pushnumber(T, 1);
  lua_settable(T, LUA_GLOBALSINDEX);
  EXPECT_EQ(Eval("shared"), "1");
  lua_pushnumber(L, 7);
  lua_pushstring(L, "x");
  // Both values leave L and arrive in the same order, so T has 7 at index 1 and "x" at index 2.
  lua_xmove(L, T, 2);
  EXPECT_EQ(lua_gettop(T), 2);
  EXPECT_EQ(lua_tonumber(T, 1), 7);
  EXPECT_EQ(lua_gettop(L), 1);
}

int CheckUd(lua_State *L) {
  // The pointer arrives as argument 1. It is a mere marker and is compared without being followed.
  EXPECT_EQ(lua_touserdata(L, 1), reinterpret_cast<void *>(0x1234));
  lua_pushstring(L, "from cpcall");
  // lua_error leaves the function by a jump, so the return below is not reached.
  lua_error(L);
  return 0;
}

TEST_F(ApiTest, CpcallRunsAProgramFunctionProtected) {
  EXPECT_EQ(lua_cpcall(L, CheckUd, reinterpret_cast<void *>(0x1234)), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "from cpcall");
}

TEST_F(ApiTest, CollectorCountsAndThresholds) {
  int before = lua_getgccount(L);
  EXPECT_GT(before, 0);
  ASSERT_EQ(Run("junk = {} for i = 1, 2000 do junk[i] = {i} end"), "");
  EXPECT_GT(lua_getgccount(L), before);
  // The table must become unreachable first, or the forced collection would have nothing to free.
  ASSERT_EQ(Run("junk = nil"), "");
  lua_setgcthreshold(L, 0);  // collects now
  EXPECT_LT(lua_getgccount(L), before + 10);
  // After collecting, the threshold has moved up from 0 to at least the amount in use, so the next
  // allocation does not start another cycle at once.
  EXPECT_GE(lua_getgcthreshold(L), lua_getgccount(L));
}

TEST_F(ApiTest, FunctionEnvironments) {
  ASSERT_EQ(Run("function f() return v end"), "");
  lua_pushstring(L, "f");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_newtable(L);
  lua_pushstring(L, "v");
  lua_pushstring(L, "inside");
  lua_settable(L, -3);
  // The environment table is popped on success, leaving the function at index 1. The change
  // belongs to the closure itself, so the global f sees it too.
  EXPECT_EQ(lua_setfenv(L, 1), 1);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_getfenv(L, 1);
  EXPECT_TRUE(lua_istable(L, -1));
  lua_settop(L, 0);
  EXPECT_EQ(Eval("f()"), "inside");
  // CheckUd serves here as any program function would and is not called.
  lua_pushcfunction(L, CheckUd);
  lua_newtable(L);
  EXPECT_EQ(lua_setfenv(L, 1), 0);  // program functions keep the globals
}

}  // namespace
