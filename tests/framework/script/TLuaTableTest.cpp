#include "framework/script/TLuaTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/script/LuaBinding.h"
#include "framework/script/ScriptMessages.h"
#include "framework/script/TLuaMessageWrapper.h"
#include "framework/script/TMessage.h"
#include "framework/script/TScript.h"
#include "framework/script/lua/lauxlib.h"
#include "ScriptTestSupport.h"

using namespace script_test;

namespace {

class TLuaTableTest : public ScriptFixture {
protected:
    TLuaTableTest() : L(mScript.GetState()) {}

    // A wrapper on the value of a script expression.
    template <class Wrapper = TLuaTable>
    Wrapper* Wrap(const std::string& expression) {
        std::string chunk = "return " + expression;
        EXPECT_EQ(0, luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "test"));
        EXPECT_EQ(0, lua_pcall(L, 0, 1, 0));
        return new Wrapper(L);
    }

    TScript mScript;
    lua_State* L;
};

const char kFields[] =
    "{num = 3, numText = '12', word = 'abc', flag = true, zero = 0, no = false,"
    " f = function() end, sub = {w = 1}, 'one', 2, {1, 0.5}, {1, 2, 3, 4, 5}}";

TEST_F(TLuaTableTest, GettersConvertFieldsAndFallBackToDefaults) {
    TLuaTable* t = Wrap(kFields);
    int top = lua_gettop(L);

    struct StringCase {
        const char* key;
        const char* expected;
    };
    const StringCase strings[] = {{"num", "3"},        {"numText", "12"}, {"word", "abc"},
                                  {"flag", ""},        {"sub", ""},       {"missing", "def"}};
    for (const StringCase& c : strings) EXPECT_STREQ(c.expected, t->GetString(c.key, "def").CStr()) << c.key;
    EXPECT_STREQ("one", t->GetString(1.0, "def").CStr());
    EXPECT_STREQ("2", t->GetString(2.0, "def").CStr());
    EXPECT_STREQ("def", t->GetString(9.0, "def").CStr());

    struct NumberCase {
        const char* key;
        double expected;
    };
    const NumberCase numbers[] = {{"num", 3},  {"numText", 12}, {"word", 0},
                                  {"flag", 0}, {"missing", 7}};
    for (const NumberCase& c : numbers) EXPECT_EQ(c.expected, t->GetNumber(c.key, 7)) << c.key;
    EXPECT_EQ(2, t->GetNumber(2.0, 7));
    EXPECT_EQ(7, t->GetNumber(9.0, 7));

    struct BoolCase {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    const BoolCase bools[] = {{"flag", false, true}, {"zero", false, true}, {"no", true, false},
                              {"missing", true, true}, {"missing", false, false}};
    for (const BoolCase& c : bools) EXPECT_EQ(c.expected, t->GetBool(c.key, c.defaultValue)) << c.key;

    TLuaFunction* f = t->GetFunction("f");
    EXPECT_NE(nullptr, f);
    delete f;
    EXPECT_EQ(nullptr, t->GetFunction("num"));
    EXPECT_EQ(nullptr, t->GetFunction("missing"));
    TLuaTable* sub = t->GetTable("sub");
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(1, sub->GetNumber("w", 0));
    delete sub;
    EXPECT_EQ(nullptr, t->GetTable("word"));
    TLuaTable* third = t->GetTable(3.0);
    ASSERT_NE(nullptr, third);
    delete third;
    EXPECT_EQ(nullptr, t->GetTable(1.0));

    struct Vec4Case {
        double index;
        TVec4 expected;
    };
    const TVec4 def(0, 0, 0, 1);
    const Vec4Case vectors[] = {{3, TVec4(1, 0.5f, 0, 1)},
                                {4, TVec4(1, 2, 3, 4)},
                                {1, def},
                                {9, def}};
    for (const Vec4Case& c : vectors) {
        TVec4 v = t->GetVec4(c.index, def);
        EXPECT_EQ(c.expected.x, v.x) << c.index;
        EXPECT_EQ(c.expected.y, v.y) << c.index;
        EXPECT_EQ(c.expected.z, v.z) << c.index;
        EXPECT_EQ(c.expected.w, v.w) << c.index;
    }

    EXPECT_TRUE(t->PushField("word"));
    EXPECT_STREQ("abc", lua_tostring(L, -1));
    lua_pop(L, 1);
    EXPECT_FALSE(t->PushField("missing"));
    EXPECT_TRUE(t->PushIndex(1));
    lua_pop(L, 1);
    EXPECT_EQ(top, lua_gettop(L));
    delete t;
}

TEST_F(TLuaTableTest, FieldsAreReadThroughIndexMetamethods) {
    TLuaTable* t = Wrap("setmetatable({}, {__index = function(t, k) return k .. '!' end})");
    EXPECT_STREQ("x!", t->GetString("x", "def").CStr());
    EXPECT_EQ(0, lua_gettop(L));
    delete t;
}

TEST_F(TLuaTableTest, WrapperOnANonTableReadsAsEmpty) {
    const char* const values[] = {"nil", "5", "'text'", "print"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        TLuaTable* t = Wrap(value);
        EXPECT_FALSE(t->IsTable());
        EXPECT_STREQ("def", t->GetString("len", "def").CStr());
        EXPECT_EQ(4, t->GetNumber(1.0, 4));
        EXPECT_EQ(nullptr, t->GetTable("x"));
        TLuaObjectWrapper* key = nullptr;
        EXPECT_EQ(nullptr, t->Next(key));
        EXPECT_EQ(nullptr, key);
        EXPECT_EQ(0, lua_gettop(L));
        delete t;
    }
}

TEST_F(TLuaTableTest, NextWalksEveryEntry) {
    TLuaTable* t = Wrap("{10, 20, 30, x = 'y'}");
    std::vector<std::string> seen;
    TLuaObjectWrapper* key = nullptr;
    while (TLuaObjectWrapper* value = t->Next(key)) {
        ASSERT_NE(nullptr, key);
        key->Push();
        value->Push();
        seen.push_back(std::string(lua_tostring(L, -2)) + "=" + lua_tostring(L, -1));
        lua_pop(L, 2);
        delete value;
    }
    EXPECT_EQ(nullptr, key);
    std::vector<std::string> expected = {"1=10", "2=20", "3=30", "x=y"};
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(0, lua_gettop(L));
    delete t;

    TLuaTable* empty = Wrap("{}");
    EXPECT_EQ(nullptr, empty->Next(key));
    EXPECT_EQ(nullptr, key);
    delete empty;
}

TEST_F(TLuaTableTest, WrappersOnOneValueAreIndependentAnchors) {
    mScript.DoLuaString("gShared = {n = 1}");
    PushGlobal(L, "gShared");
    TLuaTable* first = new TLuaTable(L);
    PushGlobal(L, "gShared");
    TLuaTable* second = new TLuaTable(L);
    mScript.DoLuaString("gShared = nil");
    delete first;
    lua_setgcthreshold(L, 0);  // collect now: the second anchor keeps the table
    EXPECT_EQ(1, second->GetNumber("n", 0));

    // The registry entry goes with its wrapper.
    void* address = second;
    delete second;
    lua_pushlightuserdata(L, address);
    lua_gettable(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(TLuaTableTest, GiveToScriptNeedsAScriptGlobal) {
    TLuaTable* t = Wrap("{}");
    EXPECT_TRUE(t->GiveToScript());
    EXPECT_EQ(1u, mScript.GetOwnedObjectCount());

    lua_State* bare = lua_open();
    lua_newtable(bare);
    TLuaTable* loose = new TLuaTable(bare);
    EXPECT_FALSE(loose->GiveToScript());
    delete loose;
    lua_close(bare);
}

// Counts destroyed messages.
int gMessagesDeleted = 0;

class TCountedMessage : public TMessage {
public:
    TCountedMessage(int32_t kind, const char* name) : TMessage(kind, name, nullptr) {}
    ~TCountedMessage() override { ++gMessagesDeleted; }
};

int DeleteBoxedMessage(lua_State* L) {
    delete static_cast<TMessage*>(lua_touserdata(L, 1));
    return 0;
}

// The window system's message metatable, reduced to its "__gc".
void MakeMessageMetatable(lua_State* L) {
    lua_pushstring(L, kMessageMetatableKey);
    lua_newtable(L);
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, DeleteBoxedMessage);
    lua_settable(L, -3);
    lua_settable(L, LUA_REGISTRYINDEX);
}

TEST_F(TLuaTableTest, MessageArgumentIsOnlyTheMessageOfAMessageUserdata) {
    MakeMessageMetatable(L);
    TMessage* message = new TCountedMessage(3, "press");
    PushMessage(L, message);                 // 1: a message
    lua_pushnil(L);                          // 2
    PushPointerBox(L, message);              // 3: a box without the metatable
    lua_newtable(L);                         // 4
    lua_pushlightuserdata(L, message);       // 5
    lua_pushstring(L, "text");               // 6
    EXPECT_EQ(message, LuaArg<TMessage*>(L, 1));
    EXPECT_EQ(message, LuaArg<TMessage*>(L, -6));
    for (int i = 2; i <= 7; ++i) EXPECT_EQ(nullptr, LuaArg<TMessage*>(L, i)) << i;
    EXPECT_EQ(6, lua_gettop(L));
    lua_settop(L, 0);
}

TEST_F(TLuaTableTest, MessageUserdataOwnsItsMessage) {
    gMessagesDeleted = 0;
    {
        TScript script;
        lua_State* S = script.GetState();
        MakeMessageMetatable(S);
        PushMessage(S, new TCountedMessage(1, "a"));
        lua_pop(S, 1);
        lua_setgcthreshold(S, 0);
        EXPECT_EQ(1, gMessagesDeleted);
        PushMessage(S, new TCountedMessage(2, "b"));
        lua_pop(S, 1);
    }
    EXPECT_EQ(2, gMessagesDeleted);  // closing the state collects the rest
}

TEST_F(TLuaTableTest, MessageClassIdentities) {
    MakeMessageMetatable(L);
    TWindow* target = reinterpret_cast<TWindow*>(&mScript);  // any address will do
    TMessage* message = new TMessage(8, "LuaAction:ok", target);
    EXPECT_STREQ("TMessage", message->GetClassName());
    EXPECT_TRUE(message->IsKindOf(TMessage::ClassId()));
    EXPECT_FALSE(message->IsKindOf(TLuaMessageWrapper::ClassId()));

    PushMessage(L, message);
    lua_pushvalue(L, -1);
    TLuaMessageWrapper* wrapper = new TLuaMessageWrapper(L);
    EXPECT_STREQ("TLuaMessageWrapper", wrapper->GetClassName());
    EXPECT_TRUE(wrapper->IsKindOf(TLuaMessageWrapper::ClassId()));
    EXPECT_TRUE(wrapper->IsKindOf(TMessage::ClassId()));
    EXPECT_EQ(8, wrapper->GetKind());
    EXPECT_STREQ("LuaAction:ok", wrapper->GetName().CStr());
    EXPECT_EQ(nullptr, wrapper->GetTarget());  // the boxed target may be gone
    EXPECT_EQ(message, wrapper->GetWrappedMessage());
    wrapper->PushScriptValue();
    EXPECT_TRUE(lua_rawequal(L, -1, -2));  // the script's own value comes back
    TMessage* asMessage = wrapper;
    EXPECT_EQ(wrapper, KindCast<TLuaMessageWrapper>(asMessage));
    EXPECT_EQ(nullptr, KindCast<TLuaMessageWrapper>(message));
    lua_settop(L, 0);
    delete wrapper;

    lua_pushstring(L, "not a message");
    TLuaMessageWrapper empty(L);
    EXPECT_EQ(0, empty.GetKind());
    EXPECT_STREQ("", empty.GetName().CStr());
    EXPECT_EQ(nullptr, empty.GetTarget());
    EXPECT_EQ(nullptr, empty.GetWrappedMessage());
}

}  // namespace
