// Window styles: lookup order (description, default style, its parent
// chain, never the description's own parent), conversions, stack balance.
#include "framework/script/TScript.h"
#include "framework/windows/TWindowStyle.h"
#include "tests/framework/script/ScriptTestSupport.h"

namespace {

class TWindowStyleTest : public ::testing::Test {
protected:
    // Runs code, then makes a style over the value of expression.
    TWindowStyle* Style(const char* code, const char* expression) {
        EXPECT_EQ(script.DoLuaString(code), 0) << code;
        const std::string ret = std::string("gStyleUnderTest = ") + expression;
        EXPECT_EQ(script.DoLuaString(ret.c_str()), 0);
        lua_State* L = script.GetState();
        lua_pushstring(L, "gStyleUnderTest");
        lua_gettable(L, LUA_GLOBALSINDEX);
        return new TWindowStyle(L);
    }

    script_test::TLogCapture log;
    TScript script;
};

TEST_F(TWindowStyleTest, LookupOrderAndFalseCountsAsFound) {
    TWindowStyle* style = Style(
        "gCurrentDefaultStyle = { shown = true, font = 'deflt',"
        "  parent = { colour = 'grandparent', deep = 7 } }",
        "{ shown = false, w = '120', h = {}, parent = { own = 'never' } }");
    lua_State* L = script.GetState();
    const int top = lua_gettop(L);
    EXPECT_FALSE(style->GetBool("shown", true));            // false in the description wins
    EXPECT_STREQ(style->GetString("font", "").CStr(), "deflt");         // default style
    EXPECT_STREQ(style->GetString("colour", "").CStr(), "grandparent");  // its parent
    EXPECT_EQ(style->GetInt("deep", 0), 7);
    EXPECT_STREQ(style->GetString("own", "dflt").CStr(), "dflt");  // description's parent: not followed
    EXPECT_EQ(style->GetInt("w", 5), 120);                   // numeric string converts
    EXPECT_EQ(style->GetInt("h", 5), 0);                     // a table gives 0
    EXPECT_EQ(style->GetInt("missing", -3), -3);
    EXPECT_EQ(style->GetTable("missing"), nullptr);
    TLuaTable* parent = style->GetTable("parent");
    ASSERT_NE(parent, nullptr);
    EXPECT_STREQ(parent->GetString("own", "").CStr(), "never");
    delete parent;
    EXPECT_EQ(lua_gettop(L), top);  // every getter restored the stack
    delete style;
}

TEST_F(TWindowStyleTest, ConversionsTable) {
    TWindowStyle* style = Style(
        "",
        "{ n = 2.75, neg = -2.75, s = 'text', num = 12, colour = { 0.5, 1 },"
        "  f = function() end, bstr = 'true', btab = {}, bnum = 3 }");
    EXPECT_DOUBLE_EQ(style->GetNumber("n", 0), 2.75);
    EXPECT_EQ(style->GetInt("n", 0), 2);     // truncated toward zero
    EXPECT_EQ(style->GetInt("neg", 0), -2);
    EXPECT_STREQ(style->GetString("num", "").CStr(), "12");
    EXPECT_STREQ(style->GetString("colour", "x").CStr(), "");  // neither string nor number
    const TVec4 colour = style->GetRect("colour", TVec4(9, 9, 9, 9));
    EXPECT_FLOAT_EQ(colour.x, 0.5f);
    EXPECT_FLOAT_EQ(colour.y, 1.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_FLOAT_EQ(colour.w, 0.0f);
    EXPECT_FLOAT_EQ(style->GetRect("nothing", TVec4(9, 8, 7, 6)).y, 8.0f);
    TLuaFunction* f = style->GetFunction("f");
    EXPECT_NE(f, nullptr);
    delete f;
    EXPECT_TRUE(style->GetBool("bnum", false));
    EXPECT_FALSE(style->GetBool("bstr", true));
    EXPECT_FALSE(style->GetBool("btab", true));
    EXPECT_EQ(log.Text(),
              "PopBool used on lua string true\n"
              "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)\n");
    delete style;
}

TEST_F(TWindowStyleTest, DescriptionThatIsNoTableReadsGlobals) {
    TWindowStyle* style = Style("name = 'global name'; gCurrentDefaultStyle = { x = 4 }", "nil");
    EXPECT_STREQ(style->GetString("name", "").CStr(), "global name");
    EXPECT_EQ(style->GetInt("x", 0), 4);
    delete style;
}

TEST_F(TWindowStyleTest, LoopingParentChainEnds) {
    TWindowStyle* style = Style("local a = {}; a.parent = a; gCurrentDefaultStyle = a", "{}");
    EXPECT_EQ(style->GetInt("absent", 11), 11);
    delete style;
}

}  // namespace
