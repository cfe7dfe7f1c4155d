#include "framework/script/TScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/TTaskList.h"
#include "framework/script/BuiltinChunk.h"
#include "framework/script/LuaBinding.h"
#include "framework/script/ScriptState.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TLuaTable.h"
#include "framework/script/TScriptCode.h"
#include "framework/script/lua/lauxlib.h"
#include "ScriptTestSupport.h"

using namespace script_test;

namespace {

class TScriptTest : public ScriptFixture {};

const char kTickScript[] =
    "gTicks = 0\n"
    "return function()\n"
    "  while gTicks < 3 do\n"
    "    gTicks = gTicks + 1\n"
    "    gYieldResult = coroutine.yield('ignored', 2)\n"
    "  end\n"
    "  gDone = true\n"
    "end\n";

TEST_F(TScriptTest, ChunkReturningAYieldingFunctionResumesOncePerTaskListRun) {
    AddFile("tick.lua", kTickScript);
    TTaskList tasks;
    TScript* script = new TScript;
    tasks.Add(script);
    lua_State* L = script->GetState();

    ASSERT_TRUE(script->RunScript("tick.lua"));
    EXPECT_TRUE(script->IsScheduled());
    EXPECT_TRUE(script->IsYielded());
    EXPECT_EQ(1, GlobalNumber(L, "gTicks"));

    tasks.RunAll(0);
    EXPECT_EQ(2, GlobalNumber(L, "gTicks"));
    EXPECT_EQ(LUA_TNIL, GlobalType(L, "gYieldResult"));  // the yield returns no values
    tasks.RunAll(0);
    EXPECT_EQ(3, GlobalNumber(L, "gTicks"));
    EXPECT_TRUE(script->IsYielded());

    tasks.RunAll(0);  // the loop ends: the coroutine finishes
    EXPECT_EQ(LUA_TBOOLEAN, GlobalType(L, "gDone"));
    EXPECT_FALSE(script->IsYielded());
    EXPECT_FALSE(script->IsScheduled());
    EXPECT_TRUE(tasks.Contains(script));  // a script task is never deleted by its list

    tasks.RunAll(0);
    EXPECT_EQ(3, GlobalNumber(L, "gTicks"));
    EXPECT_EQ("", Log());
}

TEST_F(TScriptTest, ChunkWithoutAFunctionResultLeavesTheScriptIdle) {
    const char* const chunks[] = {"return 5", "return nil", "x = 1", "return {}",
                                  "return 2, function() end"};
    for (const char* chunk : chunks) {
        SCOPED_TRACE(chunk);
        AddFile("idle.lua", chunk);
        TScript script;
        EXPECT_TRUE(script.RunScript("idle.lua"));
        EXPECT_FALSE(script.IsScheduled());
        EXPECT_FALSE(script.IsYielded());
        EXPECT_EQ(0, lua_gettop(script.GetState()));
    }
    EXPECT_EQ("", Log());
}

TEST_F(TScriptTest, FunctionThatEndsAtOnceStopsWithoutAnError) {
    AddFile("once.lua", "return function() gRan = (gRan or 0) + 1 end");
    TTaskList tasks;
    TScript* script = new TScript;
    tasks.Add(script);
    ASSERT_TRUE(script->RunScript("once.lua"));
    EXPECT_TRUE(script->IsScheduled());
    EXPECT_FALSE(script->IsYielded());
    tasks.RunAll(0);
    EXPECT_FALSE(script->IsScheduled());
    EXPECT_EQ(1, GlobalNumber(script->GetState(), "gRan"));
    EXPECT_EQ("", Log());
}

TEST_F(TScriptTest, RunScriptOfNoFileReturnsFalseQuietly) {
    TScript script;
    EXPECT_FALSE(script.RunScript(""));
    EXPECT_FALSE(script.RunScript("no/such/file.lua"));
    EXPECT_EQ("", Log());
}

TEST_F(TScriptTest, ErrorsReachTheTraceLogWithTheirTexts) {
    struct Case {
        const char* file;
        const char* text;
        const char* expectedLog;
    };
    const Case cases[] = {
        {"syntax.lua", "x = = 1",
         "Lua error: syntax.lua:1: unexpected symbol near `='\n"},
        {"run.lua", "local a = 1\nerror('boom')",
         "Lua error: run.lua:2: boom\nFailed to run script run.lua: 1\n"},
        {"start.lua", "return function() error('at start', 0) end",
         "lua_resume error: at start\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TLogCapture log;
        AddFile(c.file, c.text);
        TScript script;
        script.RunScript(c.file);
        EXPECT_EQ(c.expectedLog, log.Text());
    }
}

// Another host may resume the coroutine with lua_resume itself; the yield
// state is read from the coroutine, so it stays right whatever the depth of
// the next yield, and a finished coroutine is never resumed by the task.
TEST_F(TScriptTest, IsYieldedFollowsResumesThatBypassTheScript) {
    AddFile("deep.lua",
            "local function inner() coroutine.yield() coroutine.yield() end\n"
            "return function() coroutine.yield() inner() gSteps = 1 end\n");
    TTaskList tasks;
    TScript* script = new TScript;
    tasks.Add(script);
    lua_State* L = script->GetState();
    ASSERT_TRUE(script->RunScript("deep.lua"));
    ASSERT_TRUE(script->IsYielded());

    ASSERT_EQ(0, lua_resume(L, 0));  // now suspended one call deeper
    EXPECT_TRUE(script->IsYielded());
    ASSERT_EQ(0, lua_resume(L, 0));  // the same depth again
    EXPECT_TRUE(script->IsYielded());
    ASSERT_EQ(0, lua_resume(L, 0));  // runs to its end
    EXPECT_FALSE(script->IsYielded());
    EXPECT_EQ(1, GlobalNumber(L, "gSteps"));

    tasks.RunAll(0);  // nothing left to resume: the task stops quietly
    EXPECT_FALSE(script->IsScheduled());
    EXPECT_EQ("", Log());
}

TEST_F(TScriptTest, ResumeFailureIsLoggedAndStopsTheTask) {
    AddFile("fail.lua", "return function() coroutine.yield() error('later', 0) end");
    TTaskList tasks;
    TScript* script = new TScript;
    tasks.Add(script);
    ASSERT_TRUE(script->RunScript("fail.lua"));
    ASSERT_TRUE(script->IsYielded());
    tasks.RunAll(0);
    EXPECT_EQ("lua_resume ERROR: later\n", Log());
    EXPECT_FALSE(script->IsScheduled());
    EXPECT_FALSE(script->IsYielded());
    EXPECT_EQ(0, lua_gettop(script->GetState()));  // the message was popped
}

TEST_F(TScriptTest, FailedRunFunctionLogsTooManyResultsOnlyForTwoOrMore) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Fail() error('bad', 0) end");
    for (int nresults = 0; nresults <= 3; ++nresults) {
        SCOPED_TRACE(nresults);
        TLogCapture log;
        int top = lua_gettop(L);
        PushGlobal(L, "Fail");
        EXPECT_EQ(LUA_ERRRUN, script.RunFunction(0, nresults));
        // The handler's result stands in for the message.
        EXPECT_EQ(top + 1, lua_gettop(L));
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_settop(L, top);
        std::string expected = "Lua error: bad\n";
        if (nresults >= 2) {
            expected += "TScript::RunFunction failure. Too many return results? (" +
                        std::to_string(nresults) + ", FAILURE CODE 1)\n";
        }
        EXPECT_EQ(expected, log.Text());
    }
}

TEST_F(TScriptTest, RunFunctionWithoutAnAlertFunctionFailsInTheHandler) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Fail() error('bad') end _ALERT = nil");
    PushGlobal(L, "Fail");
    EXPECT_EQ(LUA_ERRERR, script.RunFunction(0, 0));
}

TEST_F(TScriptTest, DoLuaStringReportsCompileErrorsToLogAndScript) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function LuaErrorMessage(m) gMessage = m end");
    int top = lua_gettop(L);
    EXPECT_EQ(LUA_ERRSYNTAX, script.DoLuaString("x = = 1"));
    EXPECT_EQ(top, lua_gettop(L));
    const std::string message =
        "Lua Error: [string \"x = = 1\"]:1: unexpected symbol near `='\n\twhen parsing";
    EXPECT_EQ("DoLuaString x = = 1 " + message + "\n", Log());
    EXPECT_EQ(message, GlobalString(L, "gMessage"));
}

TEST_F(TScriptTest, DoLuaStringRunErrorIsLoggedOnlyByAlert) {
    TScript script;
    script.DoLuaString("function LuaErrorMessage(m) gMessage = m end");
    EXPECT_EQ(LUA_ERRRUN, script.DoLuaString("error('oops', 0)"));
    EXPECT_EQ("Lua error: oops\n", Log());
    EXPECT_EQ(LUA_TNIL, GlobalType(script.GetState(), "gMessage"));
}

TEST_F(TScriptTest, AlertOfNoValueLogsNil) {
    TScript script;
    EXPECT_EQ(0, script.DoLuaString("_ALERT()"));
    EXPECT_EQ("Lua error: (error object is a nil value)\n", Log());
}

TEST_F(TScriptTest, FailingErrorHandlerIsContained) {
    TScript script;
    script.DoLuaString("function LuaErrorMessage(m) error('handler failed', 0) end");
    EXPECT_EQ(LUA_ERRSYNTAX, script.DoLuaString("x = = 1"));
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("\n\twhen parsing\nLua error: handler failed\n")) << log;
}

TEST_F(TScriptTest, WideStringErrorValuesAreLoggedByTheirLowBytes) {
    TScript script;
    lua_State* L = script.GetState();
    // _ALERT gets the wide value itself.
    script.DoLuaString("function WideFail() error(towstring('wide boom'), 0) end");
    PushGlobal(L, "WideFail");
    script.RunFunction(0, 0);
    EXPECT_EQ("Lua error: wide boom\n", Log());

    // A handler that hands the value back leaves it for DoLuaString.
    TLogCapture log;
    script.DoLuaString("_ALERT = function(e) return e end");
    EXPECT_EQ(LUA_ERRRUN, script.DoLuaString("error(towstring('wide'), 0)"));
    EXPECT_EQ("DoLuaString error(towstring('wide'), 0) Lua Error: wide\n\twhen running\n",
              log.Text());
}

TEST_F(TScriptTest, DoLuaStringRunsAPrecompiledChunkOfAGivenLength) {
    AddFile("chunk.lua", "gFromChunk = 42");
    std::shared_ptr<TScriptCode> code = GetScriptCode("chunk.lua", "", nullptr);
    ASSERT_TRUE(code);
    TScript script;
    EXPECT_EQ(0, script.DoLuaString(code->GetCode(), static_cast<int>(code->GetSize())));
    EXPECT_EQ(42, GlobalNumber(script.GetState(), "gFromChunk"));

    // A length cuts the text; one beyond the text's bytes reads only the text.
    EXPECT_EQ(0, script.DoLuaString("gPart = 12345", 9));
    EXPECT_EQ(1, GlobalNumber(script.GetState(), "gPart"));
    EXPECT_EQ(0, script.DoLuaString("gWhole = 7", 4096));
    EXPECT_EQ(7, GlobalNumber(script.GetState(), "gWhole"));
    EXPECT_EQ("", Log());
}

// Starts a coroutine that yields forever and records every call of Record.
void StartSuspendedScript(TScript& script) {
    script.DoLuaString(
        "function Record(...) gCalls = (gCalls or 0) + 1; gArgCount = arg.n; gArgs = arg end");
    script.DoLuaString("return function() while true do coroutine.yield() end end");
    ASSERT_TRUE(script.IsYielded());
}

void PushRecordCall(lua_State* L, int nargs) {
    PushGlobal(L, "Record");
    for (int i = 1; i <= nargs; ++i) lua_pushnumber(L, i);
}

double RecordedArg(lua_State* L, int i) {
    PushGlobal(L, "gArgs");
    lua_rawgeti(L, -1, i);
    double value = lua_isnil(L, -1) ? -1 : lua_tonumber(L, -1);
    lua_pop(L, 2);
    return value;
}

TEST_F(TScriptTest, CallOnASuspendedScriptRunsAtOnceWithAtMostSixArguments) {
    TScript script;
    StartSuspendedScript(script);
    lua_State* L = script.GetState();

    PushRecordCall(L, 8);
    EXPECT_EQ(0, script.RunFunction(8, 0));
    EXPECT_EQ(1, GlobalNumber(L, "gCalls"));
    EXPECT_EQ(6, GlobalNumber(L, "gArgCount"));
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(i, RecordedArg(L, i));
    EXPECT_EQ(-1, RecordedArg(L, 7));
    EXPECT_TRUE(script.IsYielded());
    EXPECT_EQ(LUA_TFUNCTION, GlobalType(L, "GetClosure"));

    // More than one result: a plain call with every argument.
    PushRecordCall(L, 8);
    EXPECT_EQ(0, script.RunFunction(8, 2));
    EXPECT_EQ(8, GlobalNumber(L, "gArgCount"));
    EXPECT_TRUE(script.IsYielded());
    EXPECT_EQ("", Log());
}

TEST_F(TScriptTest, CallOnARunningScriptPassesEveryArgument) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Record(...) gArgCount = arg.n end");
    PushRecordCall(L, 8);
    EXPECT_EQ(0, script.RunFunction(8, 0));
    EXPECT_EQ(8, GlobalNumber(L, "gArgCount"));
}

// Keeps every command for later.
class TCommandTakingScript : public TScript {
public:
    ~TCommandTakingScript() override { delete mCommand; }
    bool DeliverCommand() override {
        delete mCommand;
        mCommand = new TLuaFunction(GetState());
        return true;
    }
    TLuaFunction* mCommand = nullptr;
};

TEST_F(TScriptTest, CommandTakenByDeliverCommandRunsWhenItsTakerCallsIt) {
    TCommandTakingScript script;
    StartSuspendedScript(script);
    lua_State* L = script.GetState();
    int top = lua_gettop(L);

    PushRecordCall(L, 7);
    EXPECT_EQ(0, script.RunFunction(7, 1));
    EXPECT_EQ(top, lua_gettop(L));  // the closure went to the taker
    EXPECT_EQ(LUA_TNIL, GlobalType(L, "gCalls"));
    ASSERT_NE(nullptr, script.mCommand);

    script.mCommand->Push();
    ASSERT_EQ(0, lua_pcall(L, 0, 0, 0));
    EXPECT_EQ(6, GlobalNumber(L, "gArgCount"));
    EXPECT_EQ(6, RecordedArg(L, 6));
}

TEST_F(TScriptTest, NewThreadNamesItselfInScriptAndHandsItBackWhenDeleted) {
    TScript root;
    lua_State* L = root.GetState();
    PushGlobal(L, "_SCRIPT");
    EXPECT_EQ(&root, lua_touserdata(L, -1));
    lua_pop(L, 1);

    TScript* older = root.NewThread();
    TScript* thread = root.NewThread();
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(thread->IsThreadScript());
    EXPECT_EQ(&root, thread->GetRootScript());
    PushGlobal(L, "_SCRIPT");
    EXPECT_EQ(thread, lua_touserdata(L, -1));
    lua_pop(L, 1);

    // A thread runs its own coroutine; the root stays idle.
    thread->DoLuaString("return function() coroutine.yield() gThreadDone = true end");
    EXPECT_TRUE(thread->IsYielded());
    EXPECT_TRUE(thread->IsScheduled());
    EXPECT_FALSE(root.IsYielded());
    EXPECT_FALSE(root.IsScheduled());
    thread->Animate();
    EXPECT_EQ(LUA_TBOOLEAN, GlobalType(L, "gThreadDone"));  // shared globals

    delete older;  // not named: "_SCRIPT" stays
    PushGlobal(L, "_SCRIPT");
    EXPECT_EQ(thread, lua_touserdata(L, -1));
    lua_pop(L, 1);
    delete thread;
    PushGlobal(L, "_SCRIPT");
    EXPECT_EQ(&root, lua_touserdata(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ("", Log());
}

// A bound function that runs script code of its own script while it holds
// the table it was given.
TScript* gNestedScript = nullptr;
double gNestedValue = 0;

void ReadAfterNestedRun(TLuaTable* table) {
    gNestedScript->DoLuaString("gNested = true");
    gNestedValue = table->GetNumber("a", -1);
}

TEST_F(TScriptTest, TableArgumentOutlivesNestedRunsOfItsScript) {
    TScript script;
    lua_State* L = script.GetState();
    gNestedScript = &script;
    lua_pushstring(L, "ReadAfterNestedRun");
    PushLuaFunction<void(TLuaTable*)>(L, &ReadAfterNestedRun);
    lua_settable(L, LUA_GLOBALSINDEX);

    script.DoLuaString("ReadAfterNestedRun({a = 5})");
    EXPECT_EQ(5, gNestedValue);
    EXPECT_EQ(LUA_TBOOLEAN, GlobalType(L, "gNested"));
    EXPECT_EQ(1u, script.GetOwnedObjectCount());

    // The next outermost run deletes the handed-over wrapper.
    script.DoLuaString("x = 1");
    EXPECT_EQ(0u, script.GetOwnedObjectCount());
    gNestedScript = nullptr;
}

lua_State* NoState() {
    return nullptr;
}

TEST_F(TScriptTest, ScriptWithoutAStateIsInert) {
    TScriptStateOpener previous = SetScriptStateOpener(&NoState);
    AddFile("inert.lua", "x = 1");
    {
        TTaskList tasks;
        TScript* script = new TScript;
        tasks.Add(script);
        EXPECT_EQ(nullptr, script->GetState());
        EXPECT_FALSE(script->RunScript("inert.lua"));
        EXPECT_NE(0, script->DoLuaString("x = 1"));
        EXPECT_NE(0, script->RunFunction(0, 0));
        EXPECT_NE(0, script->Resume(0));
        EXPECT_FALSE(script->IsYielded());
        EXPECT_EQ(nullptr, script->NewThread());
        EXPECT_EQ(str(""), script->PopString());
        EXPECT_EQ(0, script->PopNumber());
        EXPECT_FALSE(script->PopBool());
        EXPECT_EQ(nullptr, script->GetGlobalTable("t"));
        script->SetGlobal("x", 1.0);
        script->SetGlobal("y", "text");
        script->Schedule(0, true, true, false);
        tasks.RunAll(0);
        EXPECT_FALSE(script->IsScheduled());
    }
    str error;
    EXPECT_FALSE(GetScriptCode("inert.lua", "", &error));
    EXPECT_EQ(str("not enough memory"), error);
    SetScriptStateOpener(previous);
}

TEST_F(TScriptTest, PopHelpersConvertAndPop) {
    TScript script;
    lua_State* L = script.GetState();
    int top = lua_gettop(L);

    struct BoolCase {
        const char* expression;
        bool expected;
        const char* log;
    };
    const BoolCase cases[] = {
        {"nil", false, ""},
        {"true", true, ""},
        {"false", false, ""},
        {"0", false, ""},
        {"-2", true, ""},
        {"'abc'", false, "PopBool used on lua string abc\n"},
        {"{}", false,
         "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)\n"},
        {"print", false,
         "PopBool used on a type that isn't a number, a boolean, or nil. (type: 6)\n"},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(c.expression);
        TLogCapture log;
        std::string chunk = std::string("return ") + c.expression;
        luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "case");
        lua_call(L, 0, 1);
        EXPECT_EQ(c.expected, script.PopBool());
        EXPECT_EQ(top, lua_gettop(L));
        EXPECT_EQ(c.log, log.Text());
    }

    lua_pushnumber(L, 2.5);
    EXPECT_EQ(str("2.5"), script.PopString());
    lua_newtable(L);
    EXPECT_EQ(str(""), script.PopString());
    lua_pushstring(L, "7.25");
    EXPECT_EQ(7.25, script.PopNumber());
    script.DoLuaString("gColour = {0.5, 1, nil, 'x'}");
    PushGlobal(L, "gColour");
    TVec4 colour = script.PopVec4();
    EXPECT_EQ(0.5f, colour.x);
    EXPECT_EQ(1.0f, colour.y);
    EXPECT_EQ(0.0f, colour.z);
    EXPECT_EQ(0.0f, colour.w);
    EXPECT_EQ(top, lua_gettop(L));
}

TEST_F(TScriptTest, GlobalsSetAndReadThroughTheScript) {
    TScript script;
    lua_State* L = script.GetState();
    int top = lua_gettop(L);
    script.SetGlobal("gName", "velmora");
    script.SetGlobal("gWidth", 480.0);
    EXPECT_EQ("velmora", GlobalString(L, "gName"));
    EXPECT_EQ(480, GlobalNumber(L, "gWidth"));

    script.DoLuaString("gTable = {w = 3}");
    TLuaTable* table = script.GetGlobalTable("gTable");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(3, table->GetNumber("w", 0));
    delete table;
    EXPECT_EQ(nullptr, script.GetGlobalTable("gName"));
    EXPECT_EQ(nullptr, script.GetGlobalTable("gMissing"));
    EXPECT_EQ(top, lua_gettop(L));
}

TEST_F(TScriptTest, PreparedStateHasTheHostGlobalsAndNoMath) {
    TScript script;
    lua_State* L = script.GetState();
    const char* const functions[] = {"_ALERT", "DebugOut", "DumpTable", "_Internal_DumpTable",
                                     "_Internal_DumpEntry", "print", "require"};
    for (const char* name : functions) EXPECT_EQ(LUA_TFUNCTION, GlobalType(L, name)) << name;
    const char* const tables[] = {"coroutine", "string", "table"};
    for (const char* name : tables) EXPECT_EQ(LUA_TTABLE, GlobalType(L, name)) << name;
    EXPECT_EQ(LUA_TNIL, GlobalType(L, "math"));
    EXPECT_EQ(LUA_TNIL, GlobalType(L, "GetClosure"));
    EXPECT_EQ(LUA_TLIGHTUSERDATA, GlobalType(L, "_SCRIPT"));
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(TScriptTest, DumpTableRendersNestedTablesToDebugOut) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("DebugOut = function(text) gDump = text end");
    struct Case {
        const char* table;
        const char* expected;
    };
    const Case cases[] = {
        {"{}", "Dump Table: \n"},
        {"{a = 1}", "Dump Table: \n  a -> 1\n"},
        {"{'x', {true}}", "Dump Table: \n  1 -> x\n  2 -> {\n    1 -> true\n  }\n"},
        {"{{{{{{'deep'}}}}}}",
         "Dump Table: \n  1 -> {\n    1 -> {\n      1 -> {\n        1 -> {\n"
         "          1 -> {\n            ...\n          }\n        }\n      }\n    }\n  }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        script.DoLuaString((std::string("DumpTable(") + c.table + ")").c_str());
        EXPECT_EQ(c.expected, GlobalString(L, "gDump"));
        EXPECT_EQ("", GlobalString(L, "_accumulated_table_data"));
    }
    EXPECT_EQ("", Log());

    // Built in precompiled, under the chunk name it runs with.
    EXPECT_EQ(0x1B, kBuiltinChunk_DumpTable.bytes[0]);
    EXPECT_STREQ("DumpTable", kBuiltinChunk_DumpTable.name);
    script.DoLuaString("_Internal_DumpTable({}, nil)");
    EXPECT_EQ(0u, Log().rfind("Lua error: [string \"DumpTable\"]:", 0)) << Log();
}

}  // namespace
