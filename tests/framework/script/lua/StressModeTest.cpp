// The stress modes of the engine, and their switch for the whole suite: the
// environment variable VELM_LUA_STRESS ("gc", "stack" or "gc,stack") turns
// them on for every test of this executable (ctest runs the suite once more
// under each mode).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

int ModesFromEnvironment() {
  const char *v = std::getenv("VELM_LUA_STRESS");
  if (v == nullptr) return 0;
  int flags = 0;
  if (std::strstr(v, "gc")) flags |= LUA_STRESS_GC;
  if (std::strstr(v, "stack")) flags |= LUA_STRESS_STACK;
  return flags;
}

// Set before any test runs.
const int g_suiteModes = [] {
  int flags = ModesFromEnvironment();
  lua_setstressmode(flags);
  return flags;
}();

// Switches the modes for one test and restores the suite's modes after it.
class StressModeTest : public EngineTest {
 protected:
  void TearDown() override {
    lua_setstressmode(g_suiteModes);
    EngineTest::TearDown();
  }
};

TEST_F(StressModeTest, StackModeMovesTheStackAtEveryGrowthCheck) {
  lua_setstressmode(LUA_STRESS_STACK);
  TObject *before = L->stack;
  int size = L->stacksize;
  ASSERT_TRUE(lua_checkstack(L, 1));
  EXPECT_NE(L->stack, before);       // a new block...
  EXPECT_EQ(L->stacksize, size);     // ...of the same size
  lua_setstressmode(0);
  before = L->stack;
  ASSERT_TRUE(lua_checkstack(L, 1));
  EXPECT_EQ(L->stack, before);
}

TEST_F(StressModeTest, GcModeCollectsAtEveryCheckPoint) {
  ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'}) weak[1] = {}"), "");
  lua_setstressmode(LUA_STRESS_GC);
  lua_newtable(L);  // a check point: the unreferenced table goes
  lua_setstressmode(0);
  lua_pop(L, 1);
  EXPECT_EQ(Eval("weak[1]"), "nil");
}

TEST_F(StressModeTest, ScriptsRunTheSameUnderBothModes) {
  const char *script =
      "(function() local t = {} for i = 1, 200 do t[i] = tostring(i) .. 'x' end "
      "local co = coroutine.wrap(function(a) local s = a for i = 1, 5 do s = s + coroutine.yield(s) end return s end) "
      "local r = co(1) for i = 1, 5 do r = co(i) end "
      "return table.concat(t, ',', 195, 200) .. '|' .. r end)()";
  std::string plain = Eval(script);
  lua_setstressmode(LUA_STRESS_GC | LUA_STRESS_STACK);
  std::string stressed = Eval(script);
  EXPECT_EQ(plain, "195x,196x,197x,198x,199x,200x|16");
  EXPECT_EQ(stressed, plain);
}

}  // namespace
