#include "framework/script/LuaBinding.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/script/TLuaTable.h"
#include "framework/script/TScript.h"
#include "framework/script/lua/lauxlib.h"
#include "ScriptTestSupport.h"

using namespace script_test;

namespace {

class LuaBindingTest : public ScriptFixture {
protected:
    LuaBindingTest() : L(mScript.GetState()) {}

    // Runs a text and fails the test on an error.
    void Run(const std::string& text) {
        ASSERT_EQ(0, luaL_loadbuffer(L, text.c_str(), text.size(), "test")) << lua_tostring(L, -1);
        ASSERT_EQ(0, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
    }

    TScript mScript;
    lua_State* L;
};

int gInt;
unsigned gUnsigned;
float gFloat;
bool gBool;
str gStr;

void TakeInt(int v) { gInt = v; }
void TakeUnsigned(unsigned v) { gUnsigned = v; }
void TakeFloat(float v) { gFloat = v; }
void TakeBool(bool v) { gBool = v; }
void TakeStr(str v) { gStr = v; }
void TakeThree(int a, str b, bool c) {
    gInt = a;
    gStr = b;
    gBool = c;
}

TEST_F(LuaBindingTest, NumericArgumentsConvertAsTheTableSays) {
    lua_pushstring(L, "TakeInt");
    PushLuaFunction<void(int)>(L, &TakeInt);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "TakeUnsigned");
    PushLuaFunction(L, &TakeUnsigned);
    lua_settable(L, LUA_GLOBALSINDEX);

    struct IntCase {
        const char* argument;
        int expected;
    };
    const IntCase intCases[] = {
        {"-2.9", -2}, {"2.9", 2},       {"'12'", 12},          {"nil", 0},
        {"true", 0},  {"-2147483648.5", INT_MIN}, {"3e10", INT_MIN}, {"-3e10", INT_MIN},
    };
    for (const IntCase& c : intCases) {
        SCOPED_TRACE(c.argument);
        gInt = 99;
        Run(std::string("TakeInt(") + c.argument + ")");
        EXPECT_EQ(c.expected, gInt);
    }

    struct UnsignedCase {
        const char* argument;
        unsigned expected;
    };
    const UnsignedCase unsignedCases[] = {
        {"-1", 4294967295u},          {"4294967296", 0u},  {"2.9", 2u},
        {"4294967295", 4294967295u},  {"-4294967297", 4294967295u},
        {"-2.9", 4294967294u},        {"1e300", 0u},       {"nil", 0u},
    };
    for (const UnsignedCase& c : unsignedCases) {
        SCOPED_TRACE(c.argument);
        gUnsigned = 99;
        Run(std::string("TakeUnsigned(") + c.argument + ")");
        EXPECT_EQ(c.expected, gUnsigned);
    }
}

TEST_F(LuaBindingTest, OtherArgumentsConvertAsTheTableSays) {
    lua_pushstring(L, "TakeFloat");
    PushLuaFunction(L, &TakeFloat);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "TakeBool");
    PushLuaFunction(L, &TakeBool);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "TakeStr");
    PushLuaFunction(L, &TakeStr);
    lua_settable(L, LUA_GLOBALSINDEX);

    Run("TakeFloat(0.1)");
    EXPECT_EQ(0.1f, gFloat);

    struct BoolCase {
        const char* argument;
        bool expected;
    };
    const BoolCase boolCases[] = {{"nil", false}, {"false", false}, {"", false},
                                  {"0", true},    {"''", true},     {"{}", true}};
    for (const BoolCase& c : boolCases) {
        SCOPED_TRACE(c.argument);
        gBool = !c.expected;
        Run(std::string("TakeBool(") + c.argument + ")");
        EXPECT_EQ(c.expected, gBool);
    }

    struct StrCase {
        const char* argument;
        const char* expected;
    };
    const StrCase strCases[] = {
        {"12", "12"},       {"1.5", "1.5"},  {"'text'", "text"},   {"true", ""},
        {"nil", ""},        {"{}", ""},      {"towstring('w')", ""}, {"'a\\0b'", "a"},
        {"1e100", "1e+100"},
    };
    for (const StrCase& c : strCases) {
        SCOPED_TRACE(c.argument);
        gStr = "unset";
        Run(std::string("TakeStr(") + c.argument + ")");
        EXPECT_STREQ(c.expected, gStr.CStr());
    }
}

TEST_F(LuaBindingTest, StringArgumentTurnsANumberSlotIntoAString) {
    lua_pushnumber(L, 12);
    EXPECT_EQ(str("12"), LuaArg<str>(L, 1));
    EXPECT_EQ(LUA_TSTRING, lua_type(L, 1));
    lua_settop(L, 0);
}

TEST_F(LuaBindingTest, MissingArgumentsConvertAsNilAndExtraOnesAreIgnored) {
    lua_pushstring(L, "TakeThree");
    PushLuaFunction(L, &TakeThree);
    lua_settable(L, LUA_GLOBALSINDEX);

    gInt = 5;
    gStr = "x";
    gBool = true;
    Run("TakeThree()");
    EXPECT_EQ(0, gInt);
    EXPECT_STREQ("", gStr.CStr());
    EXPECT_FALSE(gBool);

    Run("TakeThree(7, 'seven', 1, 'extra', {}, 9)");
    EXPECT_EQ(7, gInt);
    EXPECT_STREQ("seven", gStr.CStr());
    EXPECT_TRUE(gBool);
}

unsigned GiveMaxUnsigned() { return 4294967295u; }
float GiveFloat() { return 0.1f; }
int GiveInt(double v) { return static_cast<int>(v) - 10; }
bool GiveBool(str s) { return s == str("yes"); }
str GiveStr(str a, str b) { return a + str("+") + b; }
double GiveDouble() { return 2.5; }

TEST_F(LuaBindingTest, ResultsReachTheScriptAsTheTableSays) {
    const struct {
        const char* name;
        void (*push)(lua_State*);
    } functions[] = {
        {"GiveMaxUnsigned", [](lua_State* s) { PushLuaFunction(s, &GiveMaxUnsigned); }},
        {"GiveFloat", [](lua_State* s) { PushLuaFunction<float()>(s, &GiveFloat); }},
        {"GiveInt", [](lua_State* s) { PushLuaFunction(s, &GiveInt); }},
        {"GiveBool", [](lua_State* s) { PushLuaFunction(s, &GiveBool); }},
        {"GiveStr", [](lua_State* s) { PushLuaFunction(s, &GiveStr); }},
        {"GiveDouble", [](lua_State* s) { PushLuaFunction(s, &GiveDouble); }},
    };
    for (const auto& f : functions) {
        lua_pushstring(L, f.name);
        f.push(L);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
    Run("rUnsigned = GiveMaxUnsigned()  rFloat = GiveFloat()  rInt = GiveInt(3)"
        "  rYes = GiveBool('yes')  rNo = GiveBool('no')  rStr = GiveStr(1, 'b')"
        "  rDouble = GiveDouble()  rCount = table.getn({GiveStr('a', 'b')})");
    EXPECT_EQ(4294967295.0, GlobalNumber(L, "rUnsigned"));
    EXPECT_EQ(static_cast<double>(0.1f), GlobalNumber(L, "rFloat"));
    EXPECT_NE(0.1, GlobalNumber(L, "rFloat"));
    EXPECT_EQ(-7, GlobalNumber(L, "rInt"));
    EXPECT_EQ(LUA_TBOOLEAN, GlobalType(L, "rYes"));
    Run("assert(rYes == true and rNo == false)");
    EXPECT_EQ("1+b", GlobalString(L, "rStr"));
    EXPECT_EQ(2.5, GlobalNumber(L, "rDouble"));
    EXPECT_EQ(1, GlobalNumber(L, "rCount"));
}

// A class with several bases: the bound members live in the second base, so
// every call must adjust the object pointer.
class TFirstBase {
public:
    virtual ~TFirstBase() {}
    virtual unsigned Kind() const { return 1; }
    int mFirst = 11;
};

class TSecondBase {
public:
    virtual ~TSecondBase() {}
    void SetValue(int value) { mValue = value; }
    unsigned GetValue() const { return static_cast<unsigned>(mValue); }
    str Describe(str prefix, unsigned times) {
        str out = prefix;
        for (unsigned i = 0; i < times; ++i) out += str("*");
        return out;
    }
    int mValue = 0;
};

class TDerived : public TFirstBase, public TSecondBase {
public:
    unsigned Kind() const override { return 3; }
    int Raw(lua_State* L) {
        lua_pushnumber(L, mFirst);
        lua_pushnumber(L, mValue);
        return 2;
    }
};

TEST_F(LuaBindingTest, MemberFunctionsOfAClassWithSeveralBases) {
    TDerived object;
    lua_pushstring(L, "SetValue");
    PushLuaMethod<void(int)>(L, &object, &TDerived::SetValue);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "GetValue");
    PushLuaMethod(L, &object, &TSecondBase::GetValue, 0);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "Describe");
    PushLuaMethod(L, &object, &TDerived::Describe);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "Kind");
    PushLuaMethod<unsigned()>(L, static_cast<TFirstBase*>(&object), &TFirstBase::Kind);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "Raw");
    PushLuaMethod<int(lua_State*)>(L, &object, &TDerived::Raw);
    lua_settable(L, LUA_GLOBALSINDEX);

    Run("SetValue(-4.5)  gValue = GetValue()  gText = Describe('x', 3)  gKind = Kind()"
        "  gA, gB = Raw()");
    EXPECT_EQ(-4, object.mValue);
    EXPECT_EQ(11, object.mFirst);
    EXPECT_EQ(4294967292.0, GlobalNumber(L, "gValue"));
    EXPECT_EQ("x***", GlobalString(L, "gText"));
    EXPECT_EQ(3, GlobalNumber(L, "gKind"));  // virtual dispatch through the base
    EXPECT_EQ(11, GlobalNumber(L, "gA"));
    EXPECT_EQ(-4, GlobalNumber(L, "gB"));
}

int ReadUpvalues(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_pushnumber(L, lua_gettop(L) - 2);  // the caller's arguments
    return 3;
}

TEST_F(LuaBindingTest, RawFormWithExtraUpvalues) {
    lua_pushstring(L, "ReadUpvalues");
    lua_pushstring(L, "first");
    lua_pushnumber(L, 2);
    PushLuaFunction(L, &ReadUpvalues, 2);
    lua_settable(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(0, lua_gettop(L));
    Run("gUp1, gUp2, gArgs = ReadUpvalues('a', 'b')");
    EXPECT_EQ("first", GlobalString(L, "gUp1"));
    EXPECT_EQ(2, GlobalNumber(L, "gUp2"));
    EXPECT_EQ(2, GlobalNumber(L, "gArgs"));
}

double gTableValue;
bool gWasTable;

void TakeTable(TLuaTable* table) {
    gWasTable = table->IsTable();
    gTableValue = table->GetNumber("v", -1);
}

TEST_F(LuaBindingTest, TableArgumentIsAWrapperHandedToTheScript) {
    lua_pushstring(L, "TakeTable");
    PushLuaFunction(L, &TakeTable);
    lua_settable(L, LUA_GLOBALSINDEX);

    Run("TakeTable({v = 4})");
    EXPECT_TRUE(gWasTable);
    EXPECT_EQ(4, gTableValue);
    EXPECT_EQ(1u, mScript.GetOwnedObjectCount());

    const char* const notTables[] = {"TakeTable(5)", "TakeTable()", "TakeTable('s')"};
    for (const char* call : notTables) {
        SCOPED_TRACE(call);
        Run(call);
        EXPECT_FALSE(gWasTable);
        EXPECT_EQ(-1, gTableValue);
    }
    EXPECT_EQ(4u, mScript.GetOwnedObjectCount());
    mScript.DoLuaString("x = 1");  // an outermost run clears the list
    EXPECT_EQ(0u, mScript.GetOwnedObjectCount());
}

TEST_F(LuaBindingTest, StackGuardRestoresTheTop) {
    lua_pushnumber(L, 1);
    {
        TLuaStackGuard guard(L);
        lua_pushnumber(L, 2);
        lua_newtable(L);
        lua_pushstring(L, "x");
    }
    EXPECT_EQ(1, lua_gettop(L));
    {
        TLuaStackGuard guard(L);
        lua_pop(L, 1);
    }
    EXPECT_EQ(1, lua_gettop(L));
    lua_settop(L, 0);
}

}  // namespace
