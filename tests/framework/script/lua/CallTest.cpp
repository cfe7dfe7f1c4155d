// Calls, errors, coroutines and states: limits, protected calls, error
// handlers, yields and resumes, loading (UTF-16 and precompiled), memory
// failures and closing.
#include <gtest/gtest.h>

#include "framework/script/lua/lua_undump.h"
#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

// Runs small scripts and direct API calls against the Lua engine and checks the status, the values
// left on the stack and the exact error text. Tests on the fixture share its state L and mostly go
// through Run, which gives "" on success or the message, and Eval, which gives the results joined
// by commas. The CallStateTest cases open states of their own, many over a counting allocator
// whose budget can be cut to make requests fail. Host callbacks report through g_depth and
// g_finalized, which a test must zero before the calls it wants counted.
class CallTest : public EngineTest {};

// Collects a dumped chunk in memory. The dump may hand over its output in pieces, so Write appends
// each one to the Buffer that lua_dump received as its user data.
struct Buffer {
  std::string data;
  static int Write(lua_State *, const void *p, size_t sz, void *ud) {
    static_cast<Buffer *>(ud)->data.append(static_cast<const char *>(p), sz);
    return 0;
  }
};

TEST_F(CallTest, Utf16SourceIsRecognisedByItsMark) {
  std::string text = "return 1 + 2, 'x'";
  // FF FE is the byte order mark of little-endian UTF-16, so in the loop below the low byte of
  // each unit must come first.
  std::string utf16 = "\xFF\xFE";
  // Pairing each character with a zero byte is valid UTF-16 only because the text is plain ASCII:
  // '1' becomes 31 00.
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  ASSERT_EQ(luaL_loadbuffer(L, utf16.data(), utf16.size(), "=u16"), 0) << lua_tostring(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_EQ(lua_tonumber(L, 1), 3);
  EXPECT_STREQ(lua_tostring(L, 2), "x");
  lua_settop(L, 0);
  // The same bytes without the mark are single-byte text with zero bytes.
  std::string bare = utf16.substr(2);
  // The length is passed explicitly because the text holds zero bytes. The first of them comes
  // right after the 'r' of "return", and the lexer refuses it as a control character.
  EXPECT_EQ(luaL_loadbuffer(L, bare.data(), bare.size(), "=u8"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "u8:1: invalid control char near `char(0)'");
}

TEST_F(CallTest, AnEscapeFirstByteSelectsTheChunkReader) {
  ASSERT_EQ(luaL_loadbuffer(L, "return 40 + 2", 13, "=src"), 0);
  Buffer chunk;
  // lua_dump returns 1 when it has written the function on top of the stack, unlike the load and
  // call functions, where 0 means success.
  ASSERT_EQ(lua_dump(L, Buffer::Write, &chunk), 1);
  // Dropping the compiled function ensures that the 42 below can only come from the function
  // rebuilt from the chunk.
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, chunk.data.data(), chunk.data.size(), "@script.lua"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_settop(L, 0);
  // The leading escape byte alone sends this to the chunk reader, which then compares the whole
  // signature and finds 'q' where "Lua" has its 'a'. Source text would have given a lexer message
  // instead.
  std::string bogus = "\x1bLuq";
  EXPECT_EQ(luaL_loadbuffer(L, bogus.data(), bogus.size(), "@script.lua"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "bad signature in script.lua");
}

TEST_F(CallTest, CoroutinesYieldResumeAndDie) {
  ASSERT_EQ(Run("co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) "
                "local d, e = coroutine.yield(c * 2) return d + e end)"),
            "");
  // Each resume supplies the results of the yield that suspended the body: 1 + 2 yields 3, then c
  // = 10 yields 20, and finally d = 3 and e = 4 return 7 and end the coroutine.
  EXPECT_EQ(Eval("coroutine.resume(co, 1, 2)"), "true, 3");
  EXPECT_EQ(Eval("coroutine.status(co)"), "suspended");
  EXPECT_EQ(Eval("coroutine.resume(co, 10)"), "true, 20");
  EXPECT_EQ(Eval("coroutine.resume(co, 3, 4)"), "true, 7");
  EXPECT_EQ(Eval("coroutine.status(co)"), "dead");
  EXPECT_EQ(Eval("coroutine.resume(co)"), "false, cannot resume dead coroutine");
  // Errors kill the coroutine and come back as values.
  EXPECT_EQ(Eval("coroutine.resume(coroutine.create(function() error('boom') end))"),
            "false, test:1: boom");
  // The body reads the global co2 only when it runs, so it finds itself there and tries to resume
  // the coroutine that is already running. The outer resume succeeds and passes on the inner pair
  // of false and message.
  EXPECT_EQ(Run("co2 = coroutine.create(function() return coroutine.resume(co2) end)"), "");
  EXPECT_EQ(Eval("coroutine.resume(co2)"), "true, false, cannot resume non-suspended coroutine");
}

TEST_F(CallTest, YieldAcrossAMetamethodIsRefused) {
  // The __index handler runs in a call nested inside the host's own stack, which a yield cannot
  // suspend, so the yield becomes an error that ends the coroutine.
  EXPECT_EQ(Eval("coroutine.resume(coroutine.create(function() "
                 "local t = setmetatable({}, {__index = function() coroutine.yield() end}) return t.x end))"),
            "false, attempt to yield across metamethod/C-call boundary");
}

int Yielder(lua_State *L) { return lua_yield(L, 0); }

TEST_F(CallTest, ResumeAtTheApi) {
  // The new thread stays on L's stack for the whole test, which keeps it from being collected
  // while T is in use.
  lua_State *T = lua_newthread(L);
  lua_pushcfunction(T, Yielder);
  // Here the body of the coroutine is itself a host function, so there is no script function to
  // suspend. The refusal arrives as an ordinary run error with its message on T's stack.
  EXPECT_EQ(lua_resume(T, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(T, -1), "cannot yield a C function");
  lua_settop(T, 0);
  EXPECT_EQ(lua_resume(T, 0), LUA_ERRRUN);  // nothing to start
  EXPECT_STREQ(lua_tostring(T, -1), "cannot resume dead coroutine");
}

TEST_F(CallTest, TheMainStateRunsAsACoroutine) {
  ASSERT_EQ(Run("function body(a) local b = coroutine.yield(a + 1) local c = coroutine.yield(b * 2) "
                "return 'done', c end"),
            "");
  lua_settop(L, 0);
  lua_pushstring(L, "body");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushnumber(L, 1);
  // A status of 0 covers both a yield and a normal return, so the checks that follow have to look
  // at the call records to tell them apart. With a = 1 the body yields 2.
  ASSERT_EQ(lua_resume(L, 1), 0);
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tonumber(L, 1), 2);
  // A suspended body keeps its call record above the base one. Once the body returns, ci is back
  // at base_ci, as checked at the end of the test.
  EXPECT_NE(L->ci, L->base_ci);
  EXPECT_TRUE(L->ci->state & CI_YIELD);
  // While suspended, ordinary calls run on top of it.
  lua_settop(L, 0);
  EXPECT_EQ(Eval("1 + 1"), "2");
  // The value pushed becomes the result of the pending yield: b = 5 gives 10 here, and "last"
  // becomes c in the final resume.
  lua_pushnumber(L, 5);
  ASSERT_EQ(lua_resume(L, 1), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 10);
  lua_settop(L, 0);
  lua_pushstring(L, "last");
  ASSERT_EQ(lua_resume(L, 1), 0);
  EXPECT_EQ(L->ci, L->base_ci);
  ASSERT_EQ(lua_gettop(L), 2);
  EXPECT_STREQ(lua_tostring(L, 1), "done");
  EXPECT_STREQ(lua_tostring(L, 2), "last");
}

int g_depth = 0;
// Calls the script function reenter, which calls back into this one, so each round adds one nested
// lua_call. The count goes up on entry, before the call that may fail, and therefore includes the
// deepest level reached.
int Recurse(lua_State *L) {
  g_depth++;
  lua_pushstring(L, "reenter");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_call(L, 0, 0);
  return 0;
}

TEST_F(CallTest, NestedProgramCallsStopAtTwoHundred) {
  lua_register(L, "recurse", Recurse);
  ASSERT_EQ(Run("function reenter() recurse() end"), "");
  g_depth = 0;
  lua_pushcfunction(L, Recurse);
  // The protected call itself takes the first level, and each lua_call in Recurse takes one more.
  // The script's own call to recurse takes none, which is why the depth comes out at the limit
  // less one and not at about half of it.
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "C stack overflow");
  EXPECT_EQ(g_depth, LUA_MAXCCALLS - 1);  // the 200th luaD_call fails as it begins
  // The error leaves through all the nested calls at once, so the counter has to be restored
  // rather than counted down. A leftover would shorten the depth open to later calls.
  EXPECT_EQ(L->nCcalls, 0);
}

// Coroutines resuming coroutines nest host calls as deeply as program
// functions do: the chain ends in "C stack overflow" at the same depth
// instead of running the process out of stack.
TEST_F(CallTest, NestedCoroutinesStopAtTwoHundred) {
  ASSERT_EQ(Run("depth = 0 "
                "function nest(n) if n == 0 then return end depth = depth + 1 "
                "coroutine.wrap(function() nest(n - 1) end)() end"),
            "");
  // A million levels is far beyond the limit, so the recursion cannot end by reaching n == 0.
  const std::string result = Eval("pcall(nest, 1000000)");
  EXPECT_EQ(result.substr(0, 7), "false, ") << result;
  EXPECT_NE(result.find("C stack overflow"), std::string::npos) << result.substr(0, 200);
  EXPECT_LT(std::stoi(Eval("depth")), LUA_MAXCCALLS);
  EXPECT_EQ(L->nCcalls, 0);
  // resume answers the error; the coroutine refused for depth is untouched
  // and runs when resumed from a shallower caller.
  // (deep resumes itself in new coroutines until one is refused, then
  // resumes co at that same depth.)
  ASSERT_EQ(Run("function deep(co) "
                "local ok, a, b = coroutine.resume(coroutine.create(deep), co) "
                "if not ok then return coroutine.resume(co, 'arg') end "
                "return a, b end "
                "target = coroutine.create(function(x) return 'ran ' .. x end)"),
            "");
  // At the bottom the new coroutine is refused, and so is target at that same depth. Each level
  // above sees ok = true with that false and message in a and b, and hands them on unchanged.
  EXPECT_EQ(Eval("deep(target)"), "false, C stack overflow");
  EXPECT_EQ(Eval("coroutine.status(target)"), "suspended");
  // The result is "ran later" and not "ran arg": the refused resume neither started the body nor
  // left its argument behind.
  EXPECT_EQ(Eval("coroutine.resume(target, 'later')"), "true, ran later");
  // Nesting below the limit still works, and yields still cross resumes.
  EXPECT_EQ(Eval("(function() local n = 0 local function go(k) if k == 0 then return end n = n + 1 "
                 "coroutine.wrap(function() go(k - 1) end)() end go(150) return n end)()"),
            "150");
  // The inner coroutine yields 1 to the outer one, which adds 10 and yields 11 to the caller. Each
  // yield suspends only the coroutine it is in, and the outer one is called just once, so its last
  // line is not reached.
  EXPECT_EQ(Eval("coroutine.wrap(function() local inner = coroutine.wrap(function() "
                 "coroutine.yield(1) return 2 end) local a = inner() coroutine.yield(a + 10) "
                 "return inner() end)()"),
            "11");
}

TEST_F(CallTest, ScriptRecursionStopsAtTheCallRecordLimit) {
  EXPECT_EQ(Eval("(function() local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end "
                 "return f(4000) end)()"),
            "4000");
  // The addition keeps f() from being a tail call. A plain "return f()" would reuse its call
  // record and loop without end instead of overflowing.
  EXPECT_EQ(Run("local function f() return 1 + f() end f()"), "test:1: stack overflow");
  // The state recovers.
  EXPECT_EQ(Eval("(function() local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end "
                 "return f(3000) end)()"),
            "3000");
  // After the overflow has been handled, the array of call records must not stay larger than the
  // limit.
  EXPECT_LE(L->size_ci, LUA_MAXCALLS);
}

TEST_F(CallTest, ErrorHandlersAndTheirFailures) {
  EXPECT_EQ(Eval("xpcall(function() error('x') end, function(m) return 'handled: ' .. m end)"),
            "false, handled: test:1: x");
  EXPECT_EQ(Eval("xpcall(function() error('x') end, function(m) error('again') end)"),
            "false, error in error handling");
  // An error value need not be a string; pcall returns the table itself, which Eval shows by its
  // type name.
  EXPECT_EQ(Eval("pcall(error, {code = 1})"), "false, table");
  // A handler that is not a function.
  lua_pushnumber(L, 1);  // the "handler"
  ASSERT_EQ(luaL_loadbuffer(L, "error('e')", 10, "=h"), 0);
  // The last argument is the stack index of the handler, here the number at index 1, while 0 would
  // mean no handler. Failing to call it gives LUA_ERRERR in place of the original error.
  EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
  EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
}

int g_finalized = 0;
// Counts first and raises afterwards, so a failing finalizer is counted too. With six objects the
// first, third and fifth calls fail.
int CountingGc(lua_State *L) {
  (void)L;
  g_finalized++;
  if (g_finalized % 2 == 1) {
    lua_pushstring(L, "finalizer failed");
    lua_error(L);
  }
  return 0;
}

TEST(CallStateTest, CloseRunsEveryFinalizerEvenWhenSomeFail) {
  lua_State *L = lua_open();
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushcfunction(L, CountingGc);
  lua_settable(L, -3);
  // The absolute index stays right while the loop pushes more values, which an index relative to
  // the top would not.
  int mt = lua_gettop(L);
  for (int i = 0; i < 6; i++) {
    lua_newuserdata(L, 8);
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    lua_rawseti(L, LUA_REGISTRYINDEX, 100 + i);  // kept alive until the close
  }
  // Zeroed just before the close, so the total holds only the finalizers that lua_close runs.
  g_finalized = 0;
  lua_close(L);
  EXPECT_EQ(g_finalized, 6);
}

TEST(CallStateTest, OpeningFailsCleanlyWhenMemoryRunsOut) {
  // Raising the budget step by step moves the failure through the stages of opening a state, and
  // each stage must give back what the earlier ones took. The first budget that is large enough
  // ends the loop.
  for (long long budget = 0; budget < 60; budget++) {
    CountingAlloc alloc;
    alloc.failAfter = budget;
    lua_State *L = lua_newstate(CountingAlloc::Fn, &alloc);
    if (L == nullptr) {
      EXPECT_EQ(alloc.live, 0) << budget;  // nothing leaks
    } else {
      lua_close(L);
      EXPECT_EQ(alloc.live, 0) << budget;
      break;
    }
  }
}

TEST(CallStateTest, MemoryErrorsGiveStatusFourAndTheStateGoesOn) {
  CountingAlloc alloc;
  lua_State *L = lua_newstate(CountingAlloc::Fn, &alloc);
  ASSERT_NE(L, nullptr);
  luaopen_base(L);
  lua_settop(L, 0);
  const char *code = "local t = {} for i = 1, 100000 do t[i] = {} end";
  ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=m"), 0);
  // The budget is cut only after the chunk is compiled, so the failure falls in the running loop,
  // whose 100000 tables need far more than this.
  alloc.failAfter = 500;
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  // Lifts the limit again; otherwise the load below would fail for want of memory and say nothing
  // about the state's recovery.
  alloc.failAfter = -1;
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, "return 1", 8, "=ok"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
  lua_close(L);
  EXPECT_EQ(alloc.live, 0);
}

int HugeUserdata(lua_State *L) {
  // This is 2^32 - 3, so adding even a small header to it passes what a 32-bit size can hold.
  lua_newuserdata(L, static_cast<size_t>(4294967293u));
  return 0;
}

// Vectors whose byte size does not fit a size word (2^28 values of 16 bytes
// make 2^32 bytes, which a 32-bit host would wrap to an empty block), and a
// negative count.
int HugeVector(lua_State *L) {
  TObject *v = luaM_newvector(L, 1 << 28, TObject);
  luaM_freearray(L, v, 1 << 28, TObject);
  return 0;
}

int NegativeVector(lua_State *L) {
  int *v = nullptr;
  luaM_reallocvector(L, v, 0, -1, int);
  return 0;
}

TEST(CallStateTest, OversizedBlocksFailBeforeTheAllocatorIsAsked) {
  CountingAlloc alloc;
  lua_State *L = lua_newstate(CountingAlloc::Fn, &alloc);
  ASSERT_NE(L, nullptr);
  long long before = alloc.live;
  for (lua_CFunction f : {HugeUserdata, HugeVector, NegativeVector}) {
    // lua_cpcall leaves only the message on the stack, and the pop below puts the stack back for
    // the next function. The status is a run error, not LUA_ERRMEM, because the size is refused
    // before memory is requested.
    EXPECT_EQ(lua_cpcall(L, f, nullptr), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "memory allocation error: block too big");
    lua_pop(L, 1);
  }
  EXPECT_LT(alloc.live - before, 1 << 20);
  lua_close(L);
}

TEST(CallStateTest, TheSharedBufferGrowsWithTheBufferKind) {
  CountingAlloc alloc;
  lua_State *L = lua_newstate(CountingAlloc::Fn, &alloc);
  ASSERT_NE(L, nullptr);
  luaopen_base(L);
  luaopen_string(L);
  lua_settop(L, 0);
  int before = alloc.bufferGrowths;
  const char *code = "local s = string.rep('x', 1000) return s .. s";
  ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=b"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_strlen(L, -1), 2000u);
  EXPECT_GT(alloc.bufferGrowths, before);
  // Growing the shared buffer marks its requests with another kind. The mark must be back to
  // normal afterwards, or later ordinary blocks would be requested as buffers.
  EXPECT_EQ(L->allockind, LUA_ALLOCKIND_NORMAL);
  lua_close(L);
}

TEST(CallStateDeathTest, AnUnprotectedErrorEndsTheProcess) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The statement runs in a child process, so the exit that follows an error with no protected
  // call around it does not end the test program.
  EXPECT_EXIT(
      {
        lua_State *L = lua_open();
        lua_pushstring(L, "unprotected");
        lua_error(L);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
