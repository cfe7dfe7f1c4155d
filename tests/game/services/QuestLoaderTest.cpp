// Quest files in the common folder: which are accepted, the order, and the
// file values that would inject script text.
#include <gtest/gtest.h>

#include "game/script/QuestLoaderFunctions.h"
#include "game/services/QuestLoader.h"
#include "tests/game/GameLibraryTestSupport.h"

namespace {

class QuestLoaderTest : public GameLibraryTest {
protected:
    void SetUp() override {
        GameLibraryTest::SetUp();
        MakeFolders();
        RegisterQuestLoader();
    }

    void Quest(const std::string& path, const std::string& game, const std::string& file) {
        MakeFile(commonFolder + "/" + path,
                 "<?xml version=\"1.0\"?>\n<questfile game=\"" + game + "\" file=\"" + file + "\"/>\n");
    }
};

TEST_F(QuestLoaderTest, NoQuestFilesGiveAnEmptyTable) {
    Scan();
    EXPECT_EQ("{}", Eval("kesLoadQuests()"));
}

TEST_F(QuestLoaderTest, AcceptedFilesInMapOrderWithTrailingCommas) {
    Quest("b.keq", "'velmora2'", "'quests/b.lua'");
    Quest("a.keq", "'velmora2'", "'quests/a.lua'");
    Quest("sub/c.keq", "'velmora2'", "'quests/c.lua'");  // sub-folders are read
    Quest("d.keq", "velmora2", "'quests/d.lua'");        // game id without quotes
    Quest("e.keq", "'otherGame'", "'quests/e.lua'");
    Quest("f.keq", "'velmora2'", "");                    // empty file value
    Quest("g.KEQ", "'velmora2'", "'quests/g.lua'");      // extension in capitals
    Quest("h.keq.txt", "'velmora2'", "'quests/h.lua'");
    MakeFile(commonFolder + "/empty.keq", "");
    MakeFile(commonFolder + "/broken.keq", "<questfile game=\"'velmora2'\" file=");
    MakeFile(commonFolder + "/nested.keq",
             "<root><questfile game=\"'velmora2'\" file=\"'quests/n.lua'\"/></root>");
    Scan();
    const std::string result = Eval("kesLoadQuests()");
    EXPECT_EQ("{'quests/a.lua','quests/b.lua','quests/c.lua',}", result);
    // The result is a table constructor the scripts can run.
    Run("gQuests = " + result);
    EXPECT_EQ("3", Eval("table.getn(gQuests)"));
    EXPECT_EQ(result, Eval("kesLoadQuests()"));  // every call scans afresh
}

TEST_F(QuestLoaderTest, FileValuesThatAreNotPlainLiteralsAreSkipped) {
    Quest("a1.keq", "'velmora2'", "'quests/ok.lua'");
    Quest("a2.keq", "'velmora2'", "'x'}os.execute('rm')--");
    Quest("a3.keq", "'velmora2'", "'x',os.exit(),'y'");
    Quest("a4.keq", "'velmora2'", "gQuestHook()");
    Quest("a5.keq", "'velmora2'", "'../../outside.lua'");
    Quest("a6.keq", "'velmora2'", "'a\\'b'");
    Quest("a7.keq", "'velmora2'", "'a&#10;b'");
    Quest("a8.keq", "'velmora2'", "&quot;quests/x.lua&quot;");
    Quest("a9.keq", "'velmora2'", "''");
    Scan();
    EXPECT_EQ("{'quests/ok.lua',}", Eval("kesLoadQuests()"));
}

TEST(QuestLiteralTest, OnlyPlainSingleQuotedLiterals) {
    const std::pair<const char*, bool> cases[] = {
        {"'quests/a.lua'", true}, {"'a'", true},         {"''", false},
        {"'", false},             {"quests/a.lua", false}, {"'a'..'b'", false},
        {"'a\\'", false},         {"'a\nb'", false},     {"'a..b'", false},
        {"\"a\"", false},         {"'a' ", false},       {"'a\tb'", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, IsPlainQuestLiteral(c.first)) << c.first;
}

}  // namespace
