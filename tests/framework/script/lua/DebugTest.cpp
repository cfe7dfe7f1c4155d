// The debug layer: run-time error messages with positions and variable
// names, stack and function information, and the code verifier.
#include <gtest/gtest.h>

#include "framework/script/lua/lua_debug.h"
#include "tests/framework/script/lua/EngineTestUtil.h"

using namespace enginetest;

namespace {

// Runs script fragments through the fixture's Run and Eval and compares the returned error text or
// rendered values. Two C functions, Inspect and ReadLocals, are registered as globals so that they
// can examine the call stack while a script is suspended in a call to them; Inspect leaves its
// report in g_info, which the test reads after the run. The verifier tests call luaG_checkcode
// directly, on prototypes assembled by BuildProto and on compiled ones, and execute none of that
// code.
class DebugTest : public EngineTest {};

struct ErrCase {
  const char *code;
  const char *message;
};

TEST_F(DebugTest, RunTimeErrorsNameTheOffendingVariable) {
  const ErrCase cases[] = {
      {"x.y = 1", "test:1: attempt to index global `x' (a nil value)"},
      {"local t = {} return t.x.y", "test:1: attempt to index field `x' (a nil value)"},
      {"local t = {} t:m()", "test:1: attempt to call method `m' (a nil value)"},
      {"undefinedf()", "test:1: attempt to call global `undefinedf' (a nil value)"},
      {"local f; f()", "test:1: attempt to call local `f' (a nil value)"},
      {"local u; (function() u() end)()", "test:1: attempt to call a nil value"},
      {"return {} + 1", "test:1: attempt to perform arithmetic on a table value"},
      {"local t = {} return t + 1", "test:1: attempt to perform arithmetic on local `t' (a table value)"},
      {"local t = {} return 2 * t.n", "test:1: attempt to perform arithmetic on field `n' (a nil value)"},
      {"return 1 < 'x'", "test:1: attempt to compare number with string"},
      {"return {} <= {}", "test:1: attempt to compare two table values"},
      {"return true < nil", "test:1: attempt to compare boolean with nil"},
      {"local s = 'a' .. {}", "test:1: attempt to concatenate a table value"},
      {"\n\nlocal t = nil\nt.x = 1", "test:4: attempt to index local `t' (a nil value)"},
      {"local t = {} t[{}].x = 1", "test:1: attempt to index field `?' (a nil value)"},
      {"local t = {} local k = 'key' return t[k].z", "test:1: attempt to index field `?' (a nil value)"},
  };
  // Run returns an empty string on success, so a fragment that unexpectedly works also fails the
  // comparison.
  for (const ErrCase &c : cases) EXPECT_EQ(Run(c.code), c.message) << c.code;
}

TEST_F(DebugTest, PositionsUseTheChunkIdentifier) {
  // The first character of the chunk name selects the form: `=' and `@' are stripped and the rest
  // is used, while other names are quoted as source text. Level 0 makes error add no position at
  // all.
  EXPECT_EQ(Run("x.y = 1", "x.y = 1"), "[string \"x.y = 1\"]:1: attempt to index global `x' (a nil value)");
  EXPECT_EQ(Run("error('m')", "@scripts/file.lua"), "scripts/file.lua:1: m");
  EXPECT_EQ(Run("error('m', 0)", "@f.lua"), "m");
}

// Holds the report of the latest Inspect call only, since each call clears it first.
std::string g_info;
int Inspect(lua_State *L) {
  g_info.clear();
  lua_Debug ar;
  // Level 0 is Inspect itself; the loop ends when lua_getstack finds no further level.
  for (int level = 0; lua_getstack(L, level, &ar); level++) {
    lua_getinfo(L, "Snl", &ar);
    char line[200];
    std::snprintf(line, sizeof(line), "%d:%s:%s:%s:%s:%d;", level, ar.what, ar.short_src,
                  ar.name ? ar.name : "-", ar.namewhat, ar.currentline);
    g_info += line;
  }
  return 0;
}

TEST_F(DebugTest, StackLevelsDescribeTheirFunctions) {
  lua_register(L, "inspect", Inspect);
  // Each level reports the line of the call it is waiting in, so 2, 3 and 4 are the lines of
  // inspect(), obj:method() and viaLocal(). The name and its kind come from the calling
  // instruction; the main chunk is called from C and has neither.
  ASSERT_EQ(Run("local obj = {}\n"
                "function obj:method() inspect() end\n"
                "local function viaLocal() obj:method() end\n"
                "viaLocal()\n",
                "=chunk"),
            "");
  EXPECT_EQ(g_info,
            "0:C:[C]:inspect:global:-1;"
            "1:Lua:chunk:method:method:2;"
            "2:Lua:chunk:viaLocal:local:3;"
            "3:main:chunk:-::4;");
}

TEST_F(DebugTest, LostTailCallsAppearAsTailLevels) {
  lua_register(L, "inspect", Inspect);
  ASSERT_EQ(Run("local function g() inspect() end\n"
                "local function f() return g() end\n"
                "f()\n",
                "=chunk"),
            "");
  EXPECT_EQ(g_info,
            "0:C:[C]:inspect:global:-1;"
            "1:Lua:chunk:-::1;"
            "2:tail:(tail call):-::-1;"
            "3:main:chunk:-::3;");
}

TEST_F(DebugTest, FunctionsCalledFromTheProgramAreNamedByGlobalSearch) {
  // The global inspect is looked up when named runs, so it may be registered after this
  // definition.
  ASSERT_EQ(Run("function named() inspect() end"), "");
  lua_register(L, "inspect", Inspect);
  lua_pushstring(L, "named");
  lua_gettable(L, LUA_GLOBALSINDEX);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  // The inner find locates the first semicolon and the outer one the second, so the text is cut
  // after levels 0 and 1.
  EXPECT_EQ(g_info.substr(0, g_info.find(';', g_info.find(';') + 1) + 1),
            "0:C:[C]:inspect:global:-1;1:Lua:test:named:global:1;");
}

TEST_F(DebugTest, GetinfoOnAFunctionValue) {
  ASSERT_EQ(Run("function f(a, b) local c = a end"), "");
  lua_pushstring(L, "f");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_Debug ar;
  // The `>' option takes the function from the top of the stack instead of an activation record
  // and pops it, hence the empty stack checked below.
  ASSERT_EQ(lua_getinfo(L, ">Su", &ar), 1);
  EXPECT_STREQ(ar.what, "Lua");
  EXPECT_EQ(ar.linedefined, 1);
  EXPECT_EQ(ar.nups, 0);
  EXPECT_EQ(lua_gettop(L), 0);
  lua_pushnumber(L, 1);
  // The number on top is not a function, so lua_getinfo raises an error; the protected call turns
  // it into a status and leaves the message on the stack.
  EXPECT_EQ(lua_cpcall(L, [](lua_State *S) -> int {
              lua_Debug d;
              lua_pushnumber(S, 5);
              lua_getinfo(S, ">S", &d);
              return 0;
            }, nullptr),
            LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "value for `lua_getinfo' is not a function");
}

int ReadLocals(lua_State *L) {
  lua_Debug ar;
  // Level 1 is the script function that called this one.
  lua_getstack(L, 1, &ar);
  std::string names;
  const char *name;
  for (int i = 1; (name = lua_getlocal(L, &ar, i)) != nullptr; i++) {
    names += name;
    names += "=" + Describe(L, -1) + " ";
    lua_pop(L, 1);
  }
  // Local 2 is b, so the caller finds 99 there after the call returns. The s being declared is not
  // yet active during the call and is missing from the list.
  lua_pushnumber(L, 99);
  lua_setlocal(L, &ar, 2);
  lua_pushstring(L, names.c_str());
  return 1;
}

TEST_F(DebugTest, LocalsAreReadAndWrittenByLevel) {
  lua_register(L, "locals", ReadLocals);
  EXPECT_EQ(Eval("(function() local a, b = 1, 'two' local s = locals() return s, b end)()"),
            "a=1 b=two , 99");
}

// Verifier cases: each hand-built function must be rejected.
TEST_F(DebugTest, TheVerifierRejectsMalformedCode) {
  struct Bad {
    const char *why;
    AsmFunction fn;
  };
  std::vector<Bad> bad;
  // With the default of 4 registers, 0 to 3 are valid, so register 4 is the first one out of
  // range. Each case should break just the rule named in why; otherwise a rejection would not show
  // that this rule is checked.
  auto add = [&](const char *why, std::vector<Instruction> code, std::vector<K> k = {}, int maxstack = 4) {
    AsmFunction f;
    f.code = std::move(code);
    f.k = std::move(k);
    f.maxstack = maxstack;
    bad.push_back({why, f});
  };
  add("no code", {});
  add("no final return", {ABC(OP_MOVE, 0, 1, 0)});
  add("register A out of range", {ABC(OP_MOVE, 4, 0, 0), ABC(OP_RETURN, 0, 1, 0)});
  add("register B out of range", {ABC(OP_MOVE, 0, 9, 0), ABC(OP_RETURN, 0, 1, 0)});
  add("constant out of range", {ABx(OP_LOADK, 0, 1), ABC(OP_RETURN, 0, 1, 0)}, {K::num(1)});
  add("RK constant out of range", {ABC(OP_ADD, 0, RK(3), 0), ABC(OP_RETURN, 0, 1, 0)}, {K::num(1)});
  // The constant index is valid here; the rejection rests on the constant's kind, as a global's
  // name must be a byte string.
  add("global named by a wide string", {ABx(OP_GETGLOBAL, 0, 0), ABC(OP_RETURN, 0, 1, 0)}, {K::wstr("x")});
  add("global named by a number", {ABx(OP_SETGLOBAL, 0, 0), ABC(OP_RETURN, 0, 1, 0)}, {K::num(1)});
  // Jumps count from the following instruction: 0 + 1 + 5 gives 6 in a function of two
  // instructions, and the next case gives 0 + 1 - 3 = -2.
  add("jump past the end", {AsBx(OP_JMP, 0, 5), ABC(OP_RETURN, 0, 1, 0)});
  add("jump before the start", {AsBx(OP_JMP, 0, -3), ABC(OP_RETURN, 0, 1, 0)});
  add("for-loop jump outside", {AsBx(OP_FORLOOP, 0, 7), ABC(OP_RETURN, 0, 1, 0)});
  add("generic-for prep jump outside", {AsBx(OP_TFORPREP, 0, 9), ABC(OP_RETURN, 0, 1, 0)});
  add("test without jump", {ABC(OP_EQ, 0, 0, 1), ABC(OP_MOVE, 0, 0, 0), ABC(OP_RETURN, 0, 1, 0)});
  // A nonzero C skips the next instruction, so execution would continue at index 2, just past the
  // end.
  add("loadbool skipping the end", {ABC(OP_LOADBOOL, 0, 1, 1), ABC(OP_RETURN, 0, 1, 0)});
  add("upvalue out of range", {ABC(OP_GETUPVAL, 0, 0, 0), ABC(OP_RETURN, 0, 1, 0)});
  add("concat with one operand", {ABC(OP_CONCAT, 0, 1, 1), ABC(OP_RETURN, 0, 1, 0)});
  // C = 0 leaves an open number of results, which the very next instruction has to consume; a MOVE
  // does not.
  add("open call without a taker", {ABC(OP_CALL, 0, 1, 0), ABC(OP_MOVE, 0, 0, 0), ABC(OP_RETURN, 0, 1, 0)});
  // B = 5 means the function in register 1 plus four arguments, reaching register 5.
  add("call arguments out of range", {ABC(OP_CALL, 1, 5, 1), ABC(OP_RETURN, 0, 1, 0)});
  add("setlist out of range", {ABx(OP_SETLIST, 0, 5), ABC(OP_RETURN, 0, 1, 0)});
  add("closure of a missing function", {ABx(OP_CLOSURE, 0, 0), ABC(OP_RETURN, 0, 1, 0)});
  add("too many registers", {ABC(OP_RETURN, 0, 1, 0)}, {}, 251);
  // CREATE_ABC is used directly because 45 is no OpCode value that the ABC helper could be given.
  add("unknown opcode", {CREATE_ABC(45, 0, 0, 0), ABC(OP_RETURN, 0, 1, 0)});
  for (const Bad &b : bad) {
    Proto *p = BuildProto(L, b.fn);
    EXPECT_EQ(luaG_checkcode(p), 0) << b.why;
  }
  // A closure whose upvalue pseudo-instructions are missing.
  AsmFunction inner;
  // One upvalue requires one pseudo-instruction after OP_CLOSURE in the enclosing function; the
  // RETURN found there is rejected, while the MOVE added later supplies it and passes.
  inner.nups = 1;
  inner.code = {ABC(OP_RETURN, 0, 1, 0)};
  AsmFunction outer;
  outer.nested = {inner};
  outer.code = {ABx(OP_CLOSURE, 0, 0), ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(luaG_checkcode(BuildProto(L, outer)), 0);
  outer.code = {ABx(OP_CLOSURE, 0, 0), ABC(OP_MOVE, 0, 1, 0), ABC(OP_RETURN, 0, 1, 0)};
  EXPECT_EQ(luaG_checkcode(BuildProto(L, outer)), 1);
}

TEST_F(DebugTest, TheVerifierAcceptsCompiledCode) {
  const char *code =
      "local t = {1, 2, 3, x = 'y'} local s = 0 for i, v in ipairs(t) do s = s + v end "
      "for i = 1, 10, 2 do if i > 5 and s < 100 or not t then s = s .. i else s = -s end end "
      "local function f(...) return arg.n, t:x() end "
      "while s do break end repeat local q = s until true return f(1, 2, g())";
  ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=v"), 0);
  Proto *p = toL(clvalue(L->top - 1))->p;
  EXPECT_EQ(luaG_checkcode(p), 1);
  // The main prototype's check does not cover the nested function f, so it is checked separately.
  for (int i = 0; i < p->sizep; i++) EXPECT_EQ(luaG_checkcode(p->p[i]), 1);
}

}  // namespace
