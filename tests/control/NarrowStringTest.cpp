#include "control/NarrowString.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NarrowStringTest, KeepsTheLowByteOfEachUnit) {
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"caf\u00e9", "caf\xe9"},
        // Outside the single-byte range only the low byte passes.
        {u"\u0141\u20ac\uffff", std::string("\x41\xac\xff", 3)},
        // A unit whose low byte is 0 ends the narrowed text: it is a C
        // string, never one with a 0x00 inside.
        {u"a\u0100b", "a"},
        {u"player=\u4e00\u90ce", "player="},
        {u"\u3000tail", ""},
        {u"x\u01ff\u0200y", "x\xff"},
    };
    for (const Case& c : cases) {
        const NarrowString narrow(c.text.c_str());
        EXPECT_EQ(narrow.Get(), c.expected);
        EXPECT_EQ(narrow.Get().find('\0'), std::string::npos);
        EXPECT_EQ(std::char_traits<char>::length(narrow.c_str()), narrow.Get().size());
    }
}

TEST(NarrowStringTest, StopsAtTheFirstNul) {
    const char16_t text[] = {u'a', u'b', 0, u'c', 0};
    EXPECT_EQ(NarrowString(text).Get(), "ab");
}

TEST(NarrowStringTest, AbsentAndOverlongTextsAreEmpty) {
    EXPECT_TRUE(NarrowString(nullptr).IsEmpty());
    std::vector<char16_t> longest(kNarrowStringMaxUnits, u'x');
    longest[kNarrowStringMaxUnits - 1] = 0;  // 0xFFFFF units: still taken
    EXPECT_EQ(NarrowString(longest.data()).Get().size(), kNarrowStringMaxUnits - 1);
    std::vector<char16_t> tooLong(kNarrowStringMaxUnits + 1, u'x');
    tooLong[kNarrowStringMaxUnits] = 0;  // 0x100000 units: absent
    EXPECT_TRUE(NarrowString(tooLong.data()).IsEmpty());
}
