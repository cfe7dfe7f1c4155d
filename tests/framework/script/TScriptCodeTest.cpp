#include "framework/script/TScriptCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/script/TScript.h"
#include "framework/script/lua/lauxlib.h"
#include "ScriptTestSupport.h"

using namespace script_test;

namespace {

class TScriptCodeTest : public ScriptFixture {
protected:
    // Runs the chunk in a fresh script and returns the global gValue.
    double RunForValue(const std::shared_ptr<TScriptCode>& code) {
        TScript script;
        lua_State* L = script.GetState();
        str bytes = code->GetCode();
        EXPECT_EQ(0, luaL_loadbuffer(L, bytes.CStr(), code->GetSize(), "test"));
        EXPECT_EQ(0, lua_pcall(L, 0, 0, 0));
        return GlobalNumber(L, "gValue");
    }
};

TEST_F(TScriptCodeTest, SameObjectWhileHeldCompiledAgainAfterRelease) {
    AddFile("cached.lua", "gValue = 1");
    std::shared_ptr<TScriptCode> first = GetScriptCode("cached.lua", "", nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, GetScriptCode("cached.lua", "", nullptr));

    // While held, a changed file is not read again.
    AddFile("cached.lua", "gValue = 2");
    std::shared_ptr<TScriptCode> second = GetScriptCode("cached.lua", "assets/?", nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, RunForValue(second));

    first.reset();
    second.reset();
    std::shared_ptr<TScriptCode> third = GetScriptCode("cached.lua", "", nullptr);
    ASSERT_TRUE(third);
    EXPECT_EQ(2, RunForValue(third));
}

TEST_F(TScriptCodeTest, FailedCompileGivesTheErrorEveryTime) {
    AddFile("broken.lua", "local = 1");
    struct Case {
        const char* name;
        const char* errorStart;
    };
    const Case cases[] = {
        {"missing.lua", "cannot read missing.lua: "},
        {"broken.lua", "broken.lua:1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int attempt = 0; attempt < 2; ++attempt) {
            str error;
            EXPECT_FALSE(GetScriptCode(c.name, "", &error));
            EXPECT_EQ(0, std::string(error.CStr()).rfind(c.errorStart, 0)) << error.CStr();
        }
        EXPECT_FALSE(GetScriptCode(c.name, "", nullptr));
    }
    EXPECT_FALSE(GetScriptCode("", "", nullptr));
    EXPECT_EQ("", Log());  // the caller reports
}

TEST_F(TScriptCodeTest, ChunkKeepsItsZeroBytesAndLoadsAgain) {
    AddFile("zeros.lua", "gValue = 7");
    std::shared_ptr<TScriptCode> code = GetScriptCode("zeros.lua", "", nullptr);
    ASSERT_TRUE(code);
    str bytes = code->GetCode();
    ASSERT_GT(code->GetSize(), 14u);
    // Header: ESC "Lua", version 5.0, little-endian, sizes 4 4 4, fields 6 8 9 9, number 8.
    const unsigned char header[] = {0x1B, 'L', 'u', 'a', 0x50, 1, 4, 4, 4, 6, 8, 9, 9, 8};
    EXPECT_EQ(0, std::memcmp(header, bytes.CStr(), sizeof header));
    EXPECT_LT(bytes.Length(), static_cast<int32_t>(code->GetSize()));  // zero bytes inside
    EXPECT_EQ(7, RunForValue(code));

    // The chunk as a file of its own: read untranslated and dumped again.
    AddFile("zeros.luc", std::string(bytes.CStr(), code->GetSize()));
    std::shared_ptr<TScriptCode> again = GetScriptCode("zeros.luc", "", nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(code->GetSize(), again->GetSize());
    EXPECT_EQ(0, std::memcmp(bytes.CStr(), again->GetCode().CStr(), code->GetSize()));
}

TEST_F(TScriptCodeTest, AssetOfAnotherKindUnderTheNameIsAMiss) {
    AddFile("shared.lua", "gValue = 3");
    std::shared_ptr<TAsset> other = std::make_shared<TAsset>();
    mAssets.Register("shared.lua", other);
    std::shared_ptr<TScriptCode> code = GetScriptCode("shared.lua", "", nullptr);
    ASSERT_TRUE(code);
    EXPECT_EQ(3, RunForValue(code));
    EXPECT_TRUE(code->IsKindOf(TAsset::ClassId()));
    EXPECT_TRUE(code->IsKindOf(TScriptCode::ClassId()));
    EXPECT_FALSE(other->IsKindOf(TScriptCode::ClassId()));
    EXPECT_STREQ("TScriptCode", code->GetClassName());
    EXPECT_EQ(code, GetScriptCode("shared.lua", "", nullptr));
}

TEST_F(TScriptCodeTest, ChunkWriterAppendsBlocks) {
    TScriptDumpBuffer buffer = {0, nullptr, false};
    EXPECT_EQ(1, ScriptChunkWriter(nullptr, "abc", 3, &buffer));
    EXPECT_EQ(1, ScriptChunkWriter(nullptr, "\0de", 3, &buffer));
    ASSERT_EQ(6u, buffer.size);
    EXPECT_EQ(0, std::memcmp("abc\0de", buffer.bytes, 6));
    EXPECT_FALSE(buffer.failed);
    std::free(buffer.bytes);
}

}  // namespace
