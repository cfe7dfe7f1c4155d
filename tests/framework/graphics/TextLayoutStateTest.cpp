// The mark-up interpreter: tag extraction, prefix matching, attributes,
// colours, the two stacks and UTF-8 decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/TTextLayoutState.h"

namespace {

// The results of one ParseTag call.
struct Parsed {
    bool tag = false;
    uint32_t consumed = 0;
    bool lineBreak = false;
    uint32_t pad = 0;
    bool cursor = false;
    bool alignChanged = false;
    int32_t tabPos = -1;
};

Parsed Parse(TTextLayoutState& state, const char* text) {
    Parsed p;
    p.tag = state.ParseTag(text, p.consumed, p.lineBreak, p.pad, p.cursor, p.alignChanged, p.tabPos);
    return p;
}

void ExpectColour(const TVec4& c, int r, int g, int b, int a, const char* what) {
    EXPECT_FLOAT_EQ(r / 255.0f, c.x) << what;
    EXPECT_FLOAT_EQ(g / 255.0f, c.y) << what;
    EXPECT_FLOAT_EQ(b / 255.0f, c.z) << what;
    EXPECT_FLOAT_EQ(a / 255.0f, c.w) << what;
}

TEST(TextLayoutStateTest, TagExtentAndReports) {
    struct Case {
        const char* text;
        bool tag;
        uint32_t consumed;
        bool lineBreak;
        uint32_t pad;
        bool cursor;
        bool alignChanged;
        int32_t tabPos;
    };
    const std::vector<Case> cases = {
        {"<br>rest", true, 4, true, 0, false, false, 0},
        {"<BR pad='6'>", true, 12, true, 6, false, false, 0},
        {"<Br  PAD=\"-3\">", true, 14, true, 0, false, false, 0},  // a negative pad adds nothing
        {"</p>", true, 4, true, 0, false, false, 0},
        {"</pre>", true, 6, true, 0, false, false, 0},  // a prefix of the name
        {"<cursor>", true, 8, false, 0, true, false, 0},
        {"<center>", true, 8, false, 0, false, true, 0},
        {"</right>", true, 8, false, 0, false, true, 0},
        {"<tab pos='200'>", true, 15, false, 0, false, false, 800},
        {"<tab pos=200>", true, 13, false, 0, false, false, 0},  // unquoted: not found
        {"<tab>", true, 5, false, 0, false, false, 0},
        {"<xyz a='1'>x", true, 11, false, 0, false, false, 0},
        {"<>", true, 2, false, 0, false, false, 0},
        {"< b>", true, 4, false, 0, false, false, 0},
        {"<br", false, 0, false, 0, false, false, 0},  // no ">": text
        {"a<br>", false, 0, false, 0, false, false, 0},
        {"", false, 0, false, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        TTextLayoutState state;
        const Parsed p = Parse(state, c.text);
        EXPECT_EQ(c.tag, p.tag) << c.text;
        EXPECT_EQ(c.tabPos, p.tabPos) << c.text;  // set to 0 even without a tag
        if (!c.tag) continue;
        EXPECT_EQ(c.consumed, p.consumed) << c.text;
        EXPECT_EQ(c.lineBreak, p.lineBreak) << c.text;
        EXPECT_EQ(c.pad, p.pad) << c.text;
        EXPECT_EQ(c.cursor, p.cursor) << c.text;
        EXPECT_EQ(c.alignChanged, p.alignChanged) << c.text;
    }
}

TEST(TextLayoutStateTest, LongTagEndsAfter128CopiedCharacters) {
    // Spaces outside quotes are dropped and do not count.
    std::string text = "<" + std::string(10, ' ') + std::string(200, 'x');
    TTextLayoutState state;
    Parsed p = Parse(state, text.c_str());
    EXPECT_TRUE(p.tag);
    EXPECT_EQ(10u + 128u, p.consumed);
    // Without 128 characters and without ">" there is no tag.
    text = "<" + std::string(100, 'x');
    EXPECT_FALSE(Parse(state, text.c_str()).tag);
}

TEST(TextLayoutStateTest, PrefixesMatchInTableOrder) {
    struct Case {
        const char* text;
        bool bold, italic, underline;
        const char* link;
    };
    const std::vector<Case> cases = {
        {"<b>", true, false, false, ""},
        {"<BIG>", true, false, false, ""},
        {"<i>", false, true, false, ""},
        {"<image src='x'>", false, true, false, ""},
        {"<ul>", false, false, true, ""},
        {"<abbr id='t'>", false, false, false, "t"},
        {"<a id=\"Go Home\">", false, false, false, "Go home"},  // lower case after the space
    };
    for (const Case& c : cases) {
        TTextLayoutState state;
        ASSERT_TRUE(Parse(state, c.text).tag) << c.text;
        EXPECT_EQ(c.bold, state.IsBold()) << c.text;
        EXPECT_EQ(c.italic, state.IsItalic()) << c.text;
        EXPECT_EQ(c.underline, state.IsUnderline()) << c.text;
        EXPECT_STREQ(c.link, state.GetLinkId().CStr()) << c.text;
    }
    TTextLayoutState state;
    Parse(state, "<b>");
    Parse(state, "<i>");
    Parse(state, "<u>");
    Parse(state, "</B>");
    Parse(state, "</i>");
    EXPECT_FALSE(state.IsBold());
    EXPECT_FALSE(state.IsItalic());
    EXPECT_TRUE(state.IsUnderline());
    Parse(state, "</u>");
    EXPECT_FALSE(state.IsUnderline());
}

TEST(TextLayoutStateTest, FontTagsPushCopiesWithTheirAttributes) {
    TTextLayoutState state;
    state.StyleEntry(0).face = str("__DEFAULT");
    state.StyleEntry(0).size = 20;
    ColourFromBytes(state.StyleEntry(0).colour, 1, 2, 3, 255);
    // Unquoted: nothing changes, but a copy is pushed.
    Parse(state, "<font size=30>");
    EXPECT_EQ(1, state.GetStyleDepth());
    EXPECT_EQ(20, state.GetStyle().size);
    EXPECT_STREQ("__DEFAULT", state.GetStyle().face.CStr());
    // Face values keep their case up to the first space.
    Parse(state, "<FONT Face=\"Times New\" SIZE='12' color='#102030'>");
    EXPECT_EQ(2, state.GetStyleDepth());
    EXPECT_EQ(12, state.GetStyle().size);
    EXPECT_STREQ("Times new", state.GetStyle().face.CStr());
    ExpectColour(state.GetStyle().colour, 0x10, 0x20, 0x30, 255, "#rrggbb");
    Parse(state, "</font>");
    Parse(state, "</font>");
    Parse(state, "</font>");  // not below 0
    EXPECT_EQ(0, state.GetStyleDepth());
    EXPECT_EQ(20, state.GetStyle().size);
}

TEST(TextLayoutStateTest, ColourForms) {
    struct Case {
        const char* tag;
        int r, g, b, a;
    };
    const std::vector<Case> fontCases = {
        {"<font color='#11223344'>", 0x22, 0x33, 0x44, 255},  // 9 characters: no alpha
        {"<font color='11223344'>", 0x11, 0x22, 0x33, 0x44},  // 8: alpha last
        {"<font color='0x112233'>", 0x00, 0x11, 0x22, 0x33},  // 8 characters with the "0x"
        {"<font color='0x1122'>", 0x00, 0x11, 0x22, 255},
        {"<font color='red'>", 0, 0, 0, 255},  // no digit at the start
        {"<font color='#FfEeDd'>", 0xFF, 0xEE, 0xDD, 255},
    };
    for (const Case& c : fontCases) {
        TTextLayoutState state;
        Parse(state, c.tag);
        ExpectColour(state.GetStyle().colour, c.r, c.g, c.b, c.a, c.tag);
    }
    // Link and outline colours never carry an alpha.
    TTextLayoutState state;
    Parse(state, "<a id='x' color='11223344'>");
    ExpectColour(state.GetLinkColour(), 0x22, 0x33, 0x44, 255, "link");
    EXPECT_STREQ("x", state.GetLinkId().CStr());
    Parse(state, "<outline color='#0000ff'>");
    ExpectColour(state.GetOutlineColour(), 0, 0, 255, 255, "outline");
    EXPECT_EQ(2.0f, state.GetOutlineSize());
    Parse(state, "<outline size='5'>");
    EXPECT_EQ(5.0f, state.GetOutlineSize());
    ExpectColour(state.GetOutlineColour(), 0, 0, 255, 255, "outline kept");
    Parse(state, "</outline>");
    EXPECT_EQ(0.0f, state.GetOutlineSize());
    ExpectColour(state.GetOutlineColour(), 0, 0, 0, 0, "outline cleared");
    // A link without colour takes the style's; closing clears the id.
    ColourFromBytes(state.StyleEntry(0).colour, 9, 8, 7, 6);
    Parse(state, "<a id='y'>");
    ExpectColour(state.GetLinkColour(), 9, 8, 7, 6, "style colour");
    Parse(state, "</a>");
    EXPECT_TRUE(state.GetLinkId().IsEmpty());
}

TEST(TextLayoutStateTest, AlignmentStackPopsWhateverWasPushed) {
    TTextLayoutState state;
    EXPECT_EQ(kAlignBlock, state.GetAlignment());
    Parse(state, "<right>");
    EXPECT_EQ(kAlignRight, state.GetAlignment());
    Parse(state, "<left>");
    EXPECT_EQ(kAlignLeft, state.GetAlignment());
    Parse(state, "</center>");
    EXPECT_EQ(kAlignRight, state.GetAlignment());
    Parse(state, "</center>");
    Parse(state, "</left>");  // not below 0
    EXPECT_EQ(0, state.GetAlignDepth());
    EXPECT_EQ(kAlignBlock, state.GetAlignment());
}

TEST(TextLayoutStateTest, DeepStacksKeepCountingAndReadTheLastEntry) {
    TTextLayoutState state;
    state.StyleEntry(0).size = 10;
    for (int i = 1; i <= 40; ++i) {
        const std::string tag = "<font size='" + std::to_string(10 + i) + "'>";
        Parse(state, tag.c_str());
        Parse(state, i % 2 ? "<center>" : "<right>");
    }
    EXPECT_EQ(40, state.GetStyleDepth());
    EXPECT_EQ(40, state.GetAlignDepth());
    EXPECT_EQ(41, state.GetStyle().size);  // entry 31, written at depth 31
    EXPECT_EQ(kAlignCentre, state.GetAlignment());
    for (int i = 0; i < 9; ++i) {
        Parse(state, "</font>");
        Parse(state, "</center>");
    }
    EXPECT_EQ(41, state.GetStyle().size);  // depth 31
    Parse(state, "</font>");
    Parse(state, "</right>");
    EXPECT_EQ(40, state.GetStyle().size);
    EXPECT_EQ(kAlignRight, state.GetAlignment());
    // Reset leaves the entries but the depths and flags go back.
    Parse(state, "<b>");
    state.Reset();
    EXPECT_EQ(0, state.GetStyleDepth());
    EXPECT_EQ(10, state.GetStyle().size);
    EXPECT_FALSE(state.IsBold());
    EXPECT_EQ(kAlignBlock, state.GetAlignment());
}

TEST(TextLayoutStateTest, Utf8Decoding) {
    struct Case {
        const char* text;
        uint32_t code;
        uint32_t last;  // index after decoding
    };
    const std::vector<Case> cases = {
        {"A", 'A', 0},
        {"\xC3\xA9", 0xE9, 1},
        {"\xE2\x82\xAC", 0x20AC, 2},
        {"\xF0\x9F\x98\x80", 0x1F600, 3},
        {"\x80", 0x80, 0},          // stray continuation byte
        {"\xC3\x29", 0xE9, 1},     // top bits of the next byte ignored
        {"\xE2\x82", 0xE2, 0},      // cut off by the end: first byte alone
        {"\xF0\x9F", 0xF0, 0},
        {"\xC3", 0xC3, 0},
    };
    for (const Case& c : cases) {
        uint32_t index = 0;
        EXPECT_EQ(c.code, DecodeUtf8(c.text, index)) << c.text;
        EXPECT_EQ(c.last, index) << c.text;
    }
}

}  // namespace
