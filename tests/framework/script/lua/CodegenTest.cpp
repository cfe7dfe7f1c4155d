// Code generator: the instructions and constants compiled for small chunks,
// checked against hand-assembled expectations.
#include <gtest/gtest.h>

#include "tests/framework/script/lua/CompilerTestUtil.h"

using Lines = std::vector<std::string>;

namespace {

// Compiles short sources to prototypes and compares their instructions, constants and debug data
// with listings written by hand. Most tests walk a table of CodeCase entries: compileOk compiles
// the text and checks that the code is valid, compiler_test::code renders it as text lines, and
// the stack is cleared before the next case. The later tests look inside a prototype, at its
// nested functions, constants, line numbers and variable ranges. Nothing compiled here is run.
class CodegenTest : public ::testing::Test {
 protected:
  // A bare state without libraries is enough: names such as pairs or f only become constants in
  // the code and need no value.
  void SetUp() override { L = lua_open(); }
  void TearDown() override { lua_close(L); }

  // Compiles text; the prototype stays alive while its closure is on the stack.
  const Proto *compileOk(const std::string &text) {
    std::string error;
    const Proto *p = compiler_test::compile(L, text, &error);
    // A failed compilation is recorded here along with its source, and the null result still goes
    // back, so callers test the pointer before reading it.
    EXPECT_EQ("", error) << "source: " << text;
    if (p) {
      // Besides matching the expected text, the code must pass the validity check, which also
      // covers prototypes whose listing a test compares only in part.
      EXPECT_TRUE(compiler_test::allCodeValid(p)) << "source: " << text;
    }
    return p;
  }

  lua_State *L = nullptr;
};

// Pairs a source with the listing of its main function. Functions nested in it are not compared.
struct CodeCase {
  const char *source;
  Lines code;
};

TEST_F(CodegenTest, StraightLineCode) {
  // An operand of 250 or more names a constant, counted from 250: in "POW 0 250 251" these are
  // constants 0 and 1. CALL and RETURN hold their counts plus one, so "CALL 0 3 1" passes two
  // arguments and keeps no result, and "RETURN 0 3 0" returns two values, while a count of 0 means
  // up to the top of the stack. The closing "RETURN 0 1 0" is there even after an explicit return.
  const CodeCase cases[] = {
      {"", {"RETURN 0 1 0"}},
      {"local a", {"LOADNIL 0 0 0", "RETURN 0 1 0"}},
      {"local a, b = 1", {"LOADK 0 0", "LOADNIL 1 1 0", "RETURN 0 1 0"}},
      // -constant folds; 2 ^ 3 is computed at run time
      {"local x = -5", {"LOADK 0 1", "RETURN 0 1 0"}},
      {"local y = 2 ^ 3", {"POW 0 250 251", "RETURN 0 1 0"}},
      {"local a; local b = -a", {"LOADNIL 0 0 0", "UNM 1 0 0", "RETURN 0 1 0"}},
      {"local a; local b = not a", {"LOADNIL 0 0 0", "NOT 1 0 0", "RETURN 0 1 0"}},
      {"x = y", {"GETGLOBAL 0 1", "SETGLOBAL 0 0", "RETURN 0 1 0"}},
      {"local a, b, c; local d = a & b", {"LOADNIL 0 2 0", "BAND 3 0 1", "RETURN 0 1 0"}},
      {"local a, b, c; local d = a | b", {"LOADNIL 0 2 0", "BOR 3 0 1", "RETURN 0 1 0"}},
      {"local a, b, c; local d = a << b", {"LOADNIL 0 2 0", "SHL 3 0 1", "RETURN 0 1 0"}},
      {"local a, b, c; local d = a >> b", {"LOADNIL 0 2 0", "SHR 3 0 1", "RETURN 0 1 0"}},
      // & binds more tightly than +
      {"local a, b, c; local d = a + b & c",
       {"LOADNIL 0 2 0", "BAND 3 1 2", "ADD 3 0 3", "RETURN 0 1 0"}},
      {"local a = 'x' .. 'y' .. 'z'",
       {"LOADK 0 0", "LOADK 1 1", "LOADK 2 2", "CONCAT 0 0 2", "RETURN 0 1 0"}},
      {"obj:m(1)", {"GETGLOBAL 0 0", "SELF 0 0 251", "LOADK 2 2", "CALL 0 3 1", "RETURN 0 1 0"}},
      {"f 'x'", {"GETGLOBAL 0 0", "LOADK 1 1", "CALL 0 2 1", "RETURN 0 1 0"}},
      {"f L\"x\"", {"GETGLOBAL 0 0", "LOADK 1 1", "CALL 0 2 1", "RETURN 0 1 0"}},
      {"return f(1)", {"GETGLOBAL 0 0", "LOADK 1 1", "TAILCALL 0 2 0", "RETURN 0 0 0", "RETURN 0 1 0"}},
      {"return 1, 2", {"LOADK 0 0", "LOADK 1 1", "RETURN 0 3 0", "RETURN 0 1 0"}},
      {"local a, b = f()", {"GETGLOBAL 0 0", "CALL 0 1 3", "RETURN 0 1 0"}},
      {"local t; t.x, t.y = 1", {"LOADNIL 0 0 0", "LOADK 1 2", "LOADNIL 2 2 0",
                                 "SETTABLE 0 251 2", "SETTABLE 0 250 1", "RETURN 0 1 0"}},
  };
  for (const CodeCase &c : cases) {
    const Proto *p = compileOk(c.source);
    // compileOk has already reported the failure, so a null prototype only skips the comparison
    // and the other cases still run.
    if (p) {
      EXPECT_EQ(c.code, compiler_test::code(p)) << "source: " << c.source;
    }
    // Removes the closure that kept the prototype alive. From here on p must not be used.
    lua_settop(L, 0);
  }
}

TEST_F(CodegenTest, ComparisonsAndLogic) {
  // A comparison or TEST that meets its expected outcome runs the JMP after it, and otherwise
  // skips it. For a > b, a true "LT 1 1 0" takes "JMP 1" to the LOADBOOL that stores true; a false
  // one falls to "LOADBOOL 2 0 1", which stores false and skips the next instruction.
  const CodeCase cases[] = {
      // a > b is b < a; the result is made by a LOADBOOL pair
      {"local a, b; local c = a > b",
       {"LOADNIL 0 1 0", "LT 1 1 0", "JMP 1", "LOADBOOL 2 0 1", "LOADBOOL 2 1 0", "RETURN 0 1 0"}},
      {"local a, b; local c = a >= b",
       {"LOADNIL 0 1 0", "LE 1 1 0", "JMP 1", "LOADBOOL 2 0 1", "LOADBOOL 2 1 0", "RETURN 0 1 0"}},
      {"local a, b; local c = a ~= b",
       {"LOADNIL 0 1 0", "EQ 0 0 1", "JMP 1", "LOADBOOL 2 0 1", "LOADBOOL 2 1 0", "RETURN 0 1 0"}},
      // TEST copies the deciding value itself; no LOADBOOL is needed
      {"local a, b, c; local d = a and b or c",
       {"LOADNIL 0 2 0", "TEST 0 0 0", "JMP 2", "TEST 3 1 1", "JMP 1", "MOVE 3 2 0",
        "RETURN 0 1 0"}},
      {"if a then b() end",
       {"GETGLOBAL 0 0", "TEST 0 0 0", "JMP 2", "GETGLOBAL 0 1", "CALL 0 1 1", "RETURN 0 1 0"}},
      // a NOT under a test disappears into the TEST's expected outcome
      {"if not a then b() end",
       {"GETGLOBAL 0 0", "TEST 0 0 1", "JMP 2", "GETGLOBAL 0 1", "CALL 0 1 1", "RETURN 0 1 0"}},
      {"if a then x = 1 else x = 2 end",
       {"GETGLOBAL 0 0", "TEST 0 0 0", "JMP 3", "LOADK 0 2", "SETGLOBAL 0 1", "JMP 2",
        "LOADK 0 3", "SETGLOBAL 0 1", "RETURN 0 1 0"}},
  };
  for (const CodeCase &c : cases) {
    const Proto *p = compileOk(c.source);
    if (p) {
      EXPECT_EQ(c.code, compiler_test::code(p)) << "source: " << c.source;
    }
    lua_settop(L, 0);
  }
}

TEST_F(CodegenTest, Loops) {
  // Jump distances count from the following instruction, so "FORLOOP 0 -1" with an empty body goes
  // back to itself. SUB takes the step off beforehand because FORLOOP adds it before testing: from
  // 1 to 3 the register starts at 0, then holds 1, 2 and 3, and the loop ends at 4. In the generic
  // loop the first variable also serves as the control value, so k and v need four results from
  // pairs, written as 5 in "CALL 0 2 5".
  const CodeCase cases[] = {
      {"for i = 1, 3 do end",
       {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 0", "FORLOOP 0 -1",
        "RETURN 0 1 0"}},
      {"for k, v in pairs(t) do end",
       {"GETGLOBAL 0 0", "GETGLOBAL 1 1", "CALL 0 2 5", "TFORPREP 0 0", "TFORLOOP 0 0 1",
        "JMP -2", "RETURN 0 1 0"}},
      // the condition is moved behind the body; continue jumps to it
      {"local i = 0 while i < 10 do i = i + 1 if i == 5 then continue end end",
       {"LOADK 0 0", "JMP 4", "ADD 0 0 252", "EQ 0 0 253", "JMP 1", "JMP 0", "LT 1 0 251",
        "JMP -6", "RETURN 0 1 0"}},
      // continue closes the captured local of the iteration before jumping
      {"for i = 1, 3 do local x = i; f[i] = function() return x end; continue end",
       {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 8", "MOVE 3 0 0",
        "GETGLOBAL 4 2", "CLOSURE 5 0", "MOVE 0 3 0", "SETTABLE 4 0 5", "CLOSE 3 0 0", "JMP 1",
        "CLOSE 3 0 0", "FORLOOP 0 -9", "RETURN 0 1 0"}},
      // a captured control variable is one variable for the whole loop: it
      // is closed once, when the loop's scope ends
      {"for i = 1, 3 do f[i] = function() return i end end",
       {"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 4", "GETGLOBAL 3 2",
        "CLOSURE 4 0", "MOVE 0 0 0", "SETTABLE 3 0 4", "FORLOOP 0 -5", "CLOSE 0 0 0",
        "RETURN 0 1 0"}},
      {"for k in g do h = function() return k end end",
       {"GETGLOBAL 0 0", "LOADNIL 1 2 0", "TFORPREP 0 3", "CLOSURE 3 0", "MOVE 0 2 0",
        "SETGLOBAL 3 1", "TFORLOOP 0 0 0", "JMP -5", "CLOSE 0 0 0", "RETURN 0 1 0"}},
      // repeat: continue evaluates the condition
      {"repeat if a then continue end until b",
       {"GETGLOBAL 0 0", "TEST 0 0 0", "JMP 1", "JMP 0", "GETGLOBAL 0 1", "TEST 0 0 0",
        "JMP -7", "RETURN 0 1 0"}},
      // the condition's jumps are taken out and put back behind the body,
      // whose own lists take their places
      {"while a and b and c do v = d and e and f end",
       {"JMP 8", "GETGLOBAL 0 4", "TEST 0 0 0", "JMP 4", "GETGLOBAL 0 5", "TEST 0 0 0", "JMP 1",
        "GETGLOBAL 0 6", "SETGLOBAL 0 3", "GETGLOBAL 0 0", "TEST 0 0 0", "JMP 6", "GETGLOBAL 0 1",
        "TEST 0 0 0", "JMP 3", "GETGLOBAL 0 2", "TEST 0 0 1", "JMP -17", "RETURN 0 1 0"}},
      // break 2 leaves both loops
      {"while a do while b do break 2 end end",
       {"JMP 5", "JMP 1", "JMP 6", "GETGLOBAL 0 1", "TEST 0 0 1", "JMP -4", "GETGLOBAL 0 0",
        "TEST 0 0 1", "JMP -8", "RETURN 0 1 0"}},
  };
  for (const CodeCase &c : cases) {
    const Proto *p = compileOk(c.source);
    if (p) {
      EXPECT_EQ(c.code, compiler_test::code(p)) << "source: " << c.source;
    }
    lua_settop(L, 0);
  }
}

TEST_F(CodegenTest, TableConstructors) {
  // B is the hint for list items and C the one for records, stored as log2 + 1. In the second case
  // the three items, the open call included, give B = 3, while C = 1 stands for x = 3 alone: the
  // [4] = 5 entry is not counted. Two named records give C = 2, as in the last case.
  const CodeCase cases[] = {
      {"local t = {}", {"NEWTABLE 0 0 0", "RETURN 0 1 0"}},
      {"local t = {1, 2; x = 3, [4] = 5, f()}",
       {"NEWTABLE 0 3 1", "LOADK 1 0", "LOADK 2 1", "SETTABLE 0 252 253", "SETTABLE 0 254 255",
        "GETGLOBAL 3 6", "CALL 3 1 0", "SETLISTO 0 2", "RETURN 0 1 0"}},
      // size hints: records first, then list items; B = int2fb(8) = 12,
      // C = log2(4) + 1 = 3
      {"local t = {&4 & 8}", {"NEWTABLE 0 12 3", "RETURN 0 1 0"}},
      {"local t = {& 2; 1}", {"NEWTABLE 0 1 2", "LOADK 1 0", "SETLIST 0 0", "RETURN 0 1 0"}},
      {"local t = {& 2 1}", {"NEWTABLE 0 1 2", "LOADK 1 0", "SETLIST 0 0", "RETURN 0 1 0"}},
      // hints never lower the counted sizes
      {"local t = {&0 & 1; a = 1, b = 2, 7, 8}",
       {"NEWTABLE 0 2 2", "SETTABLE 0 250 251", "SETTABLE 0 252 253", "LOADK 1 4", "LOADK 2 5",
        "SETLIST 0 1", "RETURN 0 1 0"}},
  };
  for (const CodeCase &c : cases) {
    const Proto *p = compileOk(c.source);
    if (p) {
      EXPECT_EQ(c.code, compiler_test::code(p)) << "source: " << c.source;
    }
    lua_settop(L, 0);
  }
}

TEST_F(CodegenTest, ListItemsAreStoredInGroupsOf32) {
  std::string src = "local t = {";
  // One item more than a full group, so the list needs a second SETLIST for a single value.
  for (int i = 1; i <= 33; ++i) src += std::to_string(i) + ",";
  src += "}";
  const Proto *p = compileOk(src);
  ASSERT_TRUE(p);
  Lines code = compiler_test::code(p);
  // NEWTABLE, 32 loads and a SETLIST, then one load and its SETLIST, and the final RETURN: 1 + 33
  // + 2 + 1 = 37.
  ASSERT_EQ(37u, code.size());
  EXPECT_EQ("NEWTABLE 0 29 0", code[0]);  // int2fb(33) = 29, which reads back as 40
  EXPECT_EQ("LOADK 32 31", code[32]);
  // The second operand is the zero-based position of the last item in the group: 31 for items 1 to
  // 32, then 32 for item 33.
  EXPECT_EQ("SETLIST 0 31", code[33]);
  // After a group is stored its registers are free again, so item 33 goes back to register 1.
  EXPECT_EQ("LOADK 1 32", code[34]);
  EXPECT_EQ("SETLIST 0 32", code[35]);
  // Register 0 holds the table and registers 1 to 32 one full group. Storing in groups keeps this
  // bound the same however long the list grows.
  EXPECT_EQ(33, p->maxstacksize);
}

TEST_F(CodegenTest, FunctionsAndUpvalues) {
  const Proto *p = compileOk("local function f() return f end");
  ASSERT_TRUE(p);
  // The MOVE after a CLOSURE is not a step of its own but names the register to capture. A local
  // function is in scope inside its own body, so it captures register 0, the one that receives the
  // closure.
  EXPECT_EQ((Lines{"CLOSURE 0 0", "MOVE 0 0 0", "RETURN 0 1 0"}), compiler_test::code(p));
  ASSERT_EQ(1, p->sizep);
  EXPECT_EQ((Lines{"GETUPVAL 0 0 0", "RETURN 0 2 0", "RETURN 0 1 0"}),
            compiler_test::code(p->p[0]));
  EXPECT_EQ(1, p->p[0]->nups);
  lua_settop(L, 0);

  p = compileOk("local a; function g() a = 1; return a end");
  ASSERT_TRUE(p);
  EXPECT_EQ((Lines{"LOADNIL 0 0 0", "CLOSURE 1 0", "MOVE 0 0 0", "SETGLOBAL 1 0", "RETURN 0 1 0"}),
            compiler_test::code(p));
  // The inner function reaches the outer local only through GETUPVAL and SETUPVAL. The value is
  // read again for the return, although it has just been stored from register 0.
  EXPECT_EQ((Lines{"LOADK 0 0", "SETUPVAL 0 0 0", "GETUPVAL 0 0 0", "RETURN 0 2 0", "RETURN 0 1 0"}),
            compiler_test::code(p->p[0]));
  lua_settop(L, 0);

  // An upvalue of an upvalue goes through GETUPVAL in the middle function.
  p = compileOk("local a; function g() return function() return a end end");
  ASSERT_TRUE(p);
  // The line after CLOSURE again describes a capture, this time of upvalue 0 of the enclosing
  // function. The middle function thus has to carry the variable although its own text does not
  // mention it.
  EXPECT_EQ((Lines{"CLOSURE 0 0", "GETUPVAL 0 0 0", "RETURN 0 2 0", "RETURN 0 1 0"}),
            compiler_test::code(p->p[0]));
  lua_settop(L, 0);

  p = compileOk("function obj.a.b:m(x) return self end");
  ASSERT_TRUE(p);
  // Only the steps up to b are reads. The last name, m, is constant 3, written 253, and serves as
  // the key under which the closure is stored.
  EXPECT_EQ((Lines{"GETGLOBAL 0 0", "GETTABLE 0 0 251", "GETTABLE 0 0 252", "CLOSURE 1 0",
                   "SETTABLE 0 253 1", "RETURN 0 1 0"}),
            compiler_test::code(p));
  EXPECT_EQ(2, p->p[0]->numparams);  // self and x
  EXPECT_EQ((Lines{"RETURN 0 2 0", "RETURN 0 1 0"}), compiler_test::code(p->p[0]));
  lua_settop(L, 0);

  p = compileOk("function v(a, ...) return arg end");
  ASSERT_TRUE(p);
  EXPECT_EQ(1, p->p[0]->numparams);
  EXPECT_EQ(1, p->p[0]->is_vararg);
  // The extra arguments arrive in arg, a local placed right after the fixed parameters. With a in
  // register 0 it is register 1, and numparams does not count it.
  EXPECT_EQ((Lines{"RETURN 1 2 0", "RETURN 0 1 0"}), compiler_test::code(p->p[0]));
}

TEST_F(CodegenTest, ConstantsAreShared) {
  const Proto *p = compileOk("x = L\"a\"; y = L\"a\"; z = \"a\"");
  ASSERT_TRUE(p);
  // Constants are numbered by first use, and an assignment enters its target's name before its
  // value. The second L"a" finds the first one, while "a" gets an entry of its own, because wide
  // and narrow strings differ even when their characters match.
  EXPECT_EQ((Lines{"s:x", "w:a", "s:y", "s:z", "s:a"}), compiler_test::constants(p));
  EXPECT_EQ((Lines{"LOADK 0 1", "SETGLOBAL 0 0", "LOADK 0 1", "SETGLOBAL 0 2", "LOADK 0 4",
                   "SETGLOBAL 0 3", "RETURN 0 1 0"}),
            compiler_test::code(p));
  lua_settop(L, 0);

  // -5 keeps the 5 it was folded from; nil is a constant when it is an operand.
  p = compileOk("local a = -5; local b = a == nil; local c = 5");
  ASSERT_TRUE(p);
  // The last local adds nothing, since its 5 is already constant 0 from the folding.
  EXPECT_EQ((Lines{"n:5", "n:-5", "nil"}), compiler_test::constants(p));
}

TEST_F(CodegenTest, LineInformation) {
  const Proto *p = compileOk("local a = 1\n\nlocal b = a +\n  2\nf(\na)");
  ASSERT_TRUE(p);
  // There is one line entry for each instruction, so the two sizes must agree before the entries
  // are read by instruction number.
  ASSERT_EQ(p->sizecode, p->sizelineinfo);
  std::vector<int> lines(p->lineinfo, p->lineinfo + p->sizelineinfo);
  // LOADK, ADD (after its last operand), GETGLOBAL f, MOVE a, CALL (the line of
  // its opening parenthesis), RETURN
  EXPECT_EQ((std::vector<int>{1, 4, 5, 6, 5, 6}), lines);
  // The prototype keeps the chunk name with its leading '=', the mark that it is to be shown as it
  // stands and is not source text.
  EXPECT_EQ("=test", std::string(getstr(p->source)));
}

TEST_F(CodegenTest, LocalVariableRanges) {
  const Proto *p = compileOk("local a = 1 do local b = 2 end local c = 3");
  ASSERT_TRUE(p);
  ASSERT_EQ(3, p->sizelocvars);
  EXPECT_STREQ("a", getstr(p->locvars[0].varname));
  // A local becomes active after its initialiser: instruction 0 loads the 1, and a counts from
  // instruction 1.
  EXPECT_EQ(1, p->locvars[0].startpc);
  // The end is the first instruction where the variable is no longer active. Instruction 3 is the
  // final RETURN, which already lies outside the scope of a.
  EXPECT_EQ(3, p->locvars[0].endpc);
  EXPECT_STREQ("b", getstr(p->locvars[1].varname));
  EXPECT_EQ(2, p->locvars[1].startpc);
  // Start and end are equal because the block closes right after b is loaded. The empty range is
  // still recorded, so b keeps its place between a and c.
  EXPECT_EQ(2, p->locvars[1].endpc);
  EXPECT_STREQ("c", getstr(p->locvars[2].varname));
  EXPECT_EQ(3, p->locvars[2].startpc);
  EXPECT_EQ(3, p->locvars[2].endpc);
}

}  // namespace
