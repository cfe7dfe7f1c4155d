/*
 * Builds small spreadsheet-XML workbooks as strings, loads them into a TStringTable and checks
 * what comes back by label, either raw or with its %...% references filled in. Row and Workbook
 * make the text, Load feeds it from memory, and Text and Get turn the results into std::string for
 * comparing. The file tests take another way in: they write workbooks, plain or zlib-packed, into
 * the fixture's folders, call InitFileSystem and then load by name.
 */
#include "framework/core/files/TStringTable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

// One spreadsheet row as the workbook writes it.
std::string Row(const std::string& label, const std::string& text) {
    // Label and text go in unescaped, so a test can hand entities such as &amp; to the scan.
    return "<Row>\n<Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell>\n<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>\n</Row>\n";
}

std::string Workbook(const std::string& rows) {
    return "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Strings\"><Table>\n" + rows +
           "</Table></Worksheet></Workbook>\n";
}

class TStringTableTest : public FileLayerTest {
protected:
    void Load(const std::string& rows) {
        std::string text = Workbook(rows);
        table_.LoadFromBuffer(text.data(), int32_t(text.size()));
    }
    // An absent label gives "<missing>", which keeps it apart from a label whose text is empty.
    std::string Text(const char* label) {
        str text;
        return table_.Lookup(str(label), text) ? text.CStr() : "<missing>";
    }
    std::string Get(const char* label, const char* a1 = "", const char* a2 = "",
                    const char* a3 = "") {
        return table_.GetString(str(label), str(a1), str(a2), str(a3)).CStr();
    }
    TStringTable table_;
};

TEST_F(TStringTableTest, RowsAreScannedAsText) {
    Load(Row("hello", "A &amp; B") + Row("lines", "one&#10;two") +
         "<Row><Cell><Data>single</Data></Cell></Row>\n" +
         "<Row ss:Height=\"12\"><Cell></Cell></Row>\n" +  // no cell: skipped
         "<Row><Cell><Data>fmt</Data></Cell><Cell><ss:Data><B>Bold</B> rest</ss:Data>"
         "<Data>second</Data><Data>third</Data></Cell></Row>\n" +
         "<Row><Cell><Data>markup</Data></Cell><Cell><Data ss:Type=\"String\">before<Font>in</Font>"
         "</Data></Cell></Row>\n" +
         Row("hello", "again"));
    EXPECT_EQ(Text("hello"), "again");  // a later row replaces
    EXPECT_EQ(Text("lines"), "one\ntwo");
    // A row with a single cell still makes an entry, with empty text.
    EXPECT_EQ(Text("single"), "");
    // <ss:Data> does not count as <Data>, and of the two plain Data elements in the cell the first
    // one gives the text.
    EXPECT_EQ(Text("fmt"), "second");
    // The text ends at the first tag inside the Data element.
    EXPECT_EQ(Text("markup"), "before");
    // The five are hello, lines, single, fmt and markup: the second hello replaces the first, and
    // the row with an empty cell adds nothing.
    EXPECT_EQ(table_.GetCount(), 5);
    EXPECT_EQ(Text("Hello"), "<missing>");  // labels are case-sensitive
}

// Cells belong to their row: a row without cells, or whose cell tag is never
// closed, takes nothing from the rows after it. (The scan is linear in the
// text; bench/reader_bench --hostile times a megabyte of "<Row>".)
TEST_F(TStringTableTest, CellsAreFoundOnlyInsideTheirRow) {
    std::string empty;
    for (int i = 0; i < 1000; ++i) empty += "<Row>";
    Load(empty + "<Row><Cell><Data ss:Type=\"String\"" + empty + Row("after", "ok") +
         "<Row><Cell><Data>label</Data><Data ss:Type=\"String\"" + Row("next", "fine") +
         "<Row><Cell><Data>last</Data></Cell>");
    EXPECT_EQ(Text("after"), "ok");
    EXPECT_EQ(Text("label"), "");  // its text cell never closes inside the row
    EXPECT_EQ(Text("next"), "fine");
    EXPECT_EQ(Text("last"), "");
    EXPECT_EQ(Text(""), "");  // the unclosed label cell
    // Counted are after, label, next, last and the empty label.
    EXPECT_EQ(table_.GetCount(), 5);
}

TEST_F(TStringTableTest, Substitution) {
    Load(Row("sold", "Sold %1% for %2%") + Row("pct", "100%%") + Row("gametitle", "X") +
         Row("play", "Play %gametitle%!") + Row("arg", "[%1%]") + Row("three", "a%3%b") +
         Row("six", "%6%") + Row("zero", "%0%") + Row("nolabel", "%nope%") +
         Row("open", "a%1") + Row("trail", "50%") + Row("sale", "50% off") +
         Row("quote", "%play%") + Row("lead", "%01%"));
    struct Case {
        const char* label;
        const char* a1;
        const char* a2;
        const char* expected;
    };
    // References are filled in one level deep for labels: %play% brings in "Play %gametitle%!" as
    // it stands. An argument is itself substituted, so "[%1%]" with "%gametitle%" gives "[X]". The
    // digits are read as a number, which makes %01% the first argument. One reference that cannot
    // be resolved turns the whole result into "#####".
    const Case cases[] = {
        {"sold", "cocoa", "$12", "Sold cocoa for $12"},
        {"pct", "", "", "100%"},
        {"play", "", "", "Play X!"},
        {"arg", "%gametitle%", "", "[X]"},
        {"arg", "%%", "", "[%]"},
        {"arg", "%", "", "#####"},
        {"arg", "%gametitle", "", "#####"},
        {"arg", "%missing%", "", "#####"},
        {"three", "", "", "ab"},
        {"six", "", "", "#####"},
        {"zero", "", "", "#####"},
        {"nolabel", "", "", "#####"},
        {"open", "Q", "", "aQ1"},  // no closing '%': the walk goes on after the opening one
        {"trail", "", "", "50%"},
        {"sale", "", "", "#####"},
        {"quote", "", "", "Play %gametitle%!"},  // quoted texts are not substituted again
        {"lead", "L", "", "L"},
        {"absent", "", "", "#####"},
    };
    for (const Case& c : cases) {
        // The third argument stays at its default "", which is why "a%3%b" comes out as "ab".
        EXPECT_EQ(Get(c.label, c.a1, c.a2), c.expected) << c.label << " " << c.a1;
    }
}

TEST_F(TStringTableTest, MissingLabelsAreLoggedUnlessQuiet) {
    Load(Row("six", "%6%"));
    EXPECT_FALSE(table_.IsQuiet());
    EXPECT_EQ(Get("nope"), "#####");
    // This label exists, but %6% cannot be filled in; the log names the label that was asked for,
    // just as for an absent one.
    EXPECT_EQ(Get("six"), "#####");
    table_.SetQuiet(true);
    EXPECT_EQ(Get("quiet"), "#####");
    // Two lines for three failed lookups: the one made after SetQuiet(true) still returns "#####"
    // but logs nothing.
    EXPECT_EQ(LogText(),
              " ##### : Missing string for label 'nope'\n"
              " ##### : Missing string for label 'six'\n");
}

TEST_F(TStringTableTest, FilesPlainAndPacked) {
    UseFolders();
    std::string text = Workbook(Row("a", "plain a") + Row("b", "plain b"));
    Put("assets/strings.xml", text);
    uLongf packedLength = compressBound(uLong(text.size()));
    std::vector<uint8_t> packed(packedLength);
    std::string other = Workbook(Row("b", "packed b") + Row("c", "packed c"));
    compress(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(other.data()), uLong(other.size()));
    // compress has set packedLength to the bytes it wrote; without the cut the unused tail would
    // be counted in the packed size below.
    packed.resize(packedLength);
    // A packed file is the four letters ZXML, the packed size, the unpacked size and then the zlib
    // stream.
    Put("assets/more.xml", Bytes().Text("ZXML").U32(uint32_t(packed.size())).U32(uint32_t(other.size())).Raw(packed));
    InitFileSystem();

    EXPECT_TRUE(table_.Load(str("strings.xml")));
    // LoadFile adds to the table: a keeps its plain text, b is replaced and c is new, three labels
    // in all.
    EXPECT_TRUE(table_.LoadFile(str("more.xml")));
    EXPECT_EQ(Text("a"), "plain a");
    EXPECT_EQ(Text("b"), "packed b");
    EXPECT_EQ(Text("c"), "packed c");
    EXPECT_FALSE(table_.LoadFile(str("missing.xml")));
    EXPECT_EQ(table_.GetCount(), 3);
    EXPECT_TRUE(table_.Load(str("strings.xml")));  // Load empties first
    EXPECT_EQ(Text("c"), "<missing>");
    EXPECT_FALSE(table_.Load(str("missing.xml")));
    // Load empties the table even when the file is missing, whereas the failed LoadFile above left
    // the three labels in place.
    EXPECT_EQ(table_.GetCount(), 0);
}

TEST_F(TStringTableTest, ExtraFilesFromUserThenCommon) {
    UseFolders();
    Put("assets/strings.xml", Workbook(Row("t", "base") + Row("u", "base")));
    Put("user/strings_extra.xml", Workbook(Row("t", "user") + Row("u", "user")));
    Put("user/stringsmore.xml", Workbook(Row("m", "more")));
    Put("user/other.xml", Workbook(Row("o", "other")));
    Put("user/string.txt", Workbook(Row("x", "txt")));
    Put("user/strings/deep.xml", Workbook(Row("d", "deep")));
    Put("common/strings_c.xml", Workbook(Row("u", "common")));
    InitFileSystem();
    ASSERT_TRUE(table_.Load(str("strings.xml")));
    // Later rows replace earlier ones, so u goes from base to user to common, while t, absent from
    // the common file, stays at user.
    table_.LoadExtraFiles();
    EXPECT_EQ(Text("t"), "user");
    EXPECT_EQ(Text("u"), "common");
    EXPECT_EQ(Text("m"), "more");
    // None of the next three is loaded: other.xml lacks the "strings" prefix, string.txt lacks
    // both prefix and .xml ending, and deep.xml lies in a subfolder.
    EXPECT_EQ(Text("o"), "<missing>");
    EXPECT_EQ(Text("x"), "<missing>");
    EXPECT_EQ(Text("d"), "<missing>");
}

TEST_F(TStringTableTest, FlashLabels) {
    Load(Row("FLASH_intro", "") + Row("flash01_02", "") + Row("flash3", "") + Row("flashy", "") +
         Row("Flash01_01", "") + Row("FLASH_a", "") + Row("flash 7", ""));
    std::list<str> labels;
    labels.push_back(str("kept"));
    table_.CollectFlashLabels(labels);
    std::string seen;
    for (const str& label : labels) seen += std::string(label.CStr()) + ";";
    // New labels follow those already in the list, in byte order: capitals before small letters,
    // and the space of "flash 7" before the digits. "flashy" and "Flash01_01" are not taken.
    EXPECT_EQ(seen, "kept;FLASH_a;FLASH_intro;flash 7;flash01_02;flash3;");
}

}  // namespace
