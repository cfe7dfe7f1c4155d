// The game string table: workbooks (plain and ZXML), lookups with reference
// expansion, the framework table behind it, the limits on self-reference,
// and the three script functions.
#include "game/services/TGameStringTable.h"

#include <zlib.h>

#include "framework/core/files/TStringTable.h"
#include "tests/game/GameTestSupport.h"

namespace {

// An XML spreadsheet of rows; each row is its cells' Data texts (nullptr:
// no cell).
std::string Workbook(const std::vector<std::vector<const char*>>& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"s\"><Table>\n";
    for (const auto& row : rows) {
        xml += "<Row>";
        for (const char* cell : row) {
            xml += cell ? std::string("<Cell><Data ss:Type=\"String\">") + cell + "</Data></Cell>" : "<Cell/>";
        }
        xml += "</Row>\n";
    }
    return xml + "</Table></Worksheet></Workbook>\n";
}

std::string Zxml(const std::string& text) {
    uLongf packedSize = compressBound(text.size());
    std::vector<Bytef> packed(packedSize);
    EXPECT_EQ(Z_OK, compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                              text.size(), 9));
    std::string block = "ZXML";
    auto u32 = [&block](uint32_t v) {
        for (int i = 0; i < 4; ++i) block += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    u32(static_cast<uint32_t>(packedSize));
    u32(static_cast<uint32_t>(text.size()));
    block.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    return block;
}

class TGameStringTableTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        const std::string strings = Workbook({{"fw_only", "framework text"}});
        framework.LoadFromBuffer(strings.data(), static_cast<int32_t>(strings.size()));
        framework.SetQuiet(true);
        host.strings = &framework;
        table = new TGameStringTable();
    }
    void TearDown() override {
        delete table;
        GameFolderTest::TearDown();
    }
    std::string Get(const char* label) { return table->GetString(label).CStr(); }

    RecordingGameHost host;
    TStringTable framework;
    TGameStringTable* table = nullptr;
};

TEST_F(TGameStringTableTest, WorkbooksPlainAndZxmlLaterRowsWin) {
    PutAsset("a.xml", Workbook({{"greeting", "Hello"},
                           {nullptr, "heading without label"},
                           {"", "empty label"},
                           {"only_label"},
                           {"twice", "first"},
                           {"twice", "second"}}));
    PutAsset("b.xml", Zxml(Workbook({{"greeting", "Hi again"}, {"packed", "from ZXML"}})));
    table->LoadWorkbook("a.xml");
    EXPECT_EQ("Hello", Get("greeting"));
    EXPECT_TRUE(table->StringExists("only_label"));
    EXPECT_EQ("", Get("only_label"));
    EXPECT_EQ("second", Get("twice"));
    EXPECT_FALSE(table->StringExists(""));
    table->LoadWorkbook("b.xml");
    EXPECT_EQ("Hi again", Get("greeting"));
    EXPECT_EQ("from ZXML", Get("packed"));
    // Missing and misshapen files add nothing.
    PutAsset("c.xml", "<Workbook><Table><Row><Cell><Data>x</Data></Cell><Cell><Data>y</Data></Cell></Row>"
                 "</Table></Workbook>");
    table->LoadWorkbook("c.xml");
    table->LoadWorkbook("missing.xml");
    EXPECT_FALSE(table->StringExists("x"));
}

TEST_F(TGameStringTableTest, ExpansionTable) {
    PutAsset("w.xml", Workbook({{"name", "Ada"},
                           {"title", "Dr. %name%"},
                           {"line", "Hello %title%, and %name% again: %name%"},
                           {"percent", "100%% sure %name%"},
                           {"percent_next", "50%%name% left"},
                           {"unknown", "keep %nosuch% here, then %name%"},
                           {"hashref", "#%name%"},
                           {"fw", "from %fw_only%"}}));
    table->LoadWorkbook("w.xml");
    const std::pair<const char*, const char*> cases[] = {
        {"title", "Dr. Ada"},
        {"line", "Hello Dr. Ada, and Ada again: Ada"},
        {"percent", "100% sure Ada"},
        {"percent_next", "50%name% left"},  // the character after "%%" starts no token
        {"unknown", "keep %nosuch% here, then Ada"},
        {"#word", "word"},
        {"##", "#"},
        {"#%name%", "%name%"},
        {"hashref", "#Ada"},
        {"fw", "from framework text"},
        {"fw_only", "framework text"},
        {"nowhere", "#####"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, Get(c.first)) << c.first;
    EXPECT_FALSE(table->StringExists("fw_only"));
}

TEST_F(TGameStringTableTest, SelfReferenceStopsAtTheDepthAndSizeLimits) {
    PutAsset("w.xml", Workbook({{"self", "a%self%"},
                           {"ping", "[%pong%]"},
                           {"pong", "(%ping%)"},
                           {"double", "%double%%double%"},
                           {"fine", "ok"}}));
    table->LoadWorkbook("w.xml");
    // Each inserted text is scanned again, so only the caps end a text that
    // names itself: a run of 'a' and the reference left as it is.
    const std::string self = Get("self");
    ASSERT_GT(self.size(), 6u);
    EXPECT_EQ("%self%", self.substr(self.size() - 6));
    EXPECT_EQ(std::string::npos, self.substr(0, self.size() - 6).find_first_not_of('a'));
    EXPECT_LE(self.size() - 6, static_cast<size_t>(TGameStringTable::kMaxReplacements + TGameStringTable::kMaxDepth + 1));
    const std::string pingPong = Get("ping");
    EXPECT_EQ(0u, pingPong.find("[([("));
    EXPECT_NE(std::string::npos, pingPong.find("%p"));
    // A doubling reference would grow to 2^16 copies: the caps end it.
    const std::string doubled = Get("double");
    EXPECT_LE(doubled.size(), static_cast<size_t>(TGameStringTable::kMaxTextLength));
    // Nothing is left behind: the next lookup is ordinary.
    EXPECT_EQ("ok", Get("fine"));
}

// Every step of an expansion is charged: a doubled '%' and a reference to a
// missing label cost as much as a replacement, so a text made of thousands
// of them ends its expansion after the budget and leaves the rest (here the
// reference at its end) as it stands.
TEST_F(TGameStringTableTest, EveryStepIsChargedToTheBudget) {
    const int32_t steps = TGameStringTable::kMaxReplacements;
    std::string doubled, missing, withinBudget;
    for (int32_t i = 0; i < steps + 10; ++i) doubled += "%%-";
    for (int32_t i = 0; i < steps + 10; ++i) missing += "%nosuch%-";
    for (int32_t i = 0; i < steps - 10; ++i) withinBudget += "%%-";
    PutAsset("w.xml", Workbook({{"name", "Ada"},
                                {"doubled", (doubled + "%name%").c_str()},
                                {"missing", (missing + "%name%").c_str()},
                                {"within", (withinBudget + "%name%").c_str()}}));
    table->LoadWorkbook("w.xml");
    std::string single;
    for (int32_t i = 0; i < steps; ++i) single += "%-";
    EXPECT_EQ(single + doubled.substr(3 * steps) + "%name%", Get("doubled"));
    EXPECT_EQ(missing + "%name%", Get("missing"));
    EXPECT_EQ(single.substr(0, 2 * (steps - 10)) + "Ada", Get("within"));
}

// A packed workbook of 1 KB whose text is a megabyte of '%': the lookup
// takes its budget of steps and hands back the rest unchanged.
TEST_F(TGameStringTableTest, AMegabyteOfPercentSignsCostsOneBudget) {
    const size_t size = 1 << 20;
    const std::string percents(size, '%');
    const std::string packed = Zxml(Workbook({{"percent", percents.c_str()}}));
    ASSERT_LT(packed.size(), 4096u);
    PutAsset("w.xml", packed);
    table->LoadWorkbook("w.xml");
    // Each step turns three signs ("%%" and the one after it) into two.
    EXPECT_EQ(size - TGameStringTable::kMaxReplacements, Get("percent").size());
}

TEST_F(TGameStringTableTest, ScriptFunctionsAndTheirRemoval) {
    PutAsset("w.xml", Workbook({{"label", "text of %other%"}, {"other", "other"}}));
    ASSERT_TRUE(host.Run("kesLoadStringFile('w.xml')"));
    EXPECT_EQ("true", host.Eval("kesStringExists('label')"));
    EXPECT_EQ("false", host.Eval("kesStringExists('fw_only')"));
    EXPECT_EQ("text of other", host.Eval("kesGetString('label')"));
    EXPECT_EQ("framework text", host.Eval("kesGetString('fw_only')"));
    EXPECT_EQ(table, TGameStringTable::Instance());
    delete table;
    table = nullptr;
    EXPECT_EQ(nullptr, TGameStringTable::Instance());
    EXPECT_EQ("nil nil nil", host.Eval("tostring(kesLoadStringFile) .. ' ' .. tostring(kesStringExists) .. ' ' "
                                       ".. tostring(kesGetString)"));
}

}  // namespace
