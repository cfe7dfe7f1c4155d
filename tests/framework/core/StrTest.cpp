/*
 * Pins down the reference-counted, copy-on-write text class str and the text helpers StartsWith,
 * CopyBounded and IsWhiteSpace. A str is one pointer, null or to a record; a copy shares the
 * record, and a mutating call on a shared record first moves to one of its own. Many checks are on
 * Capacity, which counts the terminating NUL and grows by different rules per operation. The
 * searches and ReplaceAll take integer flags that add up: 1 ignores case, 2 replaces every match,
 * 4 searches backwards with start counted from the end.
 */
#include "framework/core/str.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests rely on the sign of Compare and not on
// its size.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StrTest, EmptyFormsAreEqualAndReadAsEmptyText) {
    str byDefault;
    str fromNull(static_cast<const char*>(nullptr));
    str fromEmpty("");
    const str* all[] = {&byDefault, &fromNull, &fromEmpty};
    for (const str* a : all) {
        EXPECT_EQ(0, a->Length());
        EXPECT_STREQ("", a->CStr());
        EXPECT_EQ(0, a->CharAt(0));
        for (const str* b : all) EXPECT_TRUE(*a == *b);
    }
    EXPECT_EQ(0, byDefault.Capacity());  // the null handle: no record at all
    // A null pointer still gets a record of the minimum size, while the empty literal gets exactly
    // its length plus one, which is 1.
    EXPECT_EQ(16, fromNull.Capacity());
    EXPECT_EQ(1, fromEmpty.Capacity());
    EXPECT_EQ(sizeof(void*), sizeof(str));  // one pointer: copies stay cheap
}

// Capacity includes the NUL. Construction from text and Format are exact: "hello" takes 5 + 1 = 6.
// Pointer with count, Reserve, concatenation and Substring apply a minimum of 16: "he" needs 3 and
// gets 16, while 20 characters get 21. Copying a str into the table shares its record, so the
// capacity under test is carried along unchanged.
TEST(StrTest, CapacityOnCreation) {
    str twenty("abcdefghijklmnopqrst");
    str fifteen("abcdefghijklmno");
    str reserved5;
    reserved5.Reserve(5);
    str reserved40;
    reserved40.Reserve(40);
    str printed;
    printed.Printf("%d", 1234567);
    struct Case {
        const char* what;
        str s;
        int32_t capacity;
        const char* text;
    } cases[] = {
        {"from text", str("hello"), 6, "hello"},
        {"pointer and count, short", str("hello", 2), 16, "he"},
        {"pointer and count, long", str("abcdefghijklmnopqrstuvwxyz", 20), 21,
         "abcdefghijklmnopqrst"},
        {"reserve below minimum", reserved5, 16, ""},
        {"reserve", reserved40, 40, ""},
        {"concatenation, short", str("abc") + str("def"), 16, "abcdef"},
        {"concatenation, long", twenty + str("xy"), 23, "abcdefghijklmnopqrstxy"},
        {"plus char, short", str("ab") + 'c', 16, "abc"},
        {"plus char, long", fifteen + 'p', 17, "abcdefghijklmnop"},
        {"substring, short", twenty.Substring(1, 3), 16, "bcd"},
        {"substring, long", (twenty + twenty).Substring(2, 17), 18, "cdefghijklmnopqrs"},
        {"format", str::Format("x%dy", 42), 5, "x42y"},
        {"printf", printed, 8, "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.text, c.s.CStr());
        EXPECT_EQ(c.capacity, c.s.Capacity());
    }
}

TEST(StrTest, AssignmentFromTextHasExactCapacity) {
    str s("a much longer text than the next one");
    // The new text would fit in the old record, yet the capacity drops to 5 + 1: assignment from
    // text does not keep the larger room.
    s = "short";
    EXPECT_STREQ("short", s.CStr());
    EXPECT_EQ(6, s.Capacity());
    // Assigning a pointer into the string's own text must copy before freeing.
    s = s.CStr() + 2;
    EXPECT_STREQ("ort", s.CStr());
}

// Bytes compare as unsigned: "\xE9" is 233 and sorts after "z" at 122, though as a signed char it
// would be negative and sort first. When one text is a prefix of the other, the shorter one is
// less.
TEST(StrTest, CompareUsesUnsignedBytesAndPrefixFirst) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a", "b", -1}, {"", "a", -1},   {"\xE9", "z", 1}, {"ab", "abc", -1},
        {"abc", "abc", 0}, {"abd", "abc", 1}, {"Z", "a", -1}, {"\x80", "\x7F", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(c.sign, Sign(str(c.a).Compare(str(c.b))));
        EXPECT_EQ(c.sign < 0, str(c.a) < str(c.b));
        EXPECT_EQ(c.sign == 0, str(c.a) == str(c.b));
        // Swapping the operands must flip the sign, as an ordered map needs for a consistent
        // order.
        EXPECT_EQ(-c.sign, Sign(str(c.b).Compare(str(c.a))));
    }
    EXPECT_EQ(0, str().Compare(str("")));
    EXPECT_TRUE(str() < str("a"));
}

TEST(StrTest, KeysStdMapAndUnorderedMap) {
    std::map<str, int> ordered;
    ordered[str("b")] = 1;
    ordered[str("\xE9t\xE9")] = 2;
    ordered[str("a")] = 3;
    ordered[str()] = 4;
    ordered[str("ab")] = 5;
    std::vector<std::string> keys;
    for (const auto& entry : ordered) keys.push_back(entry.first.CStr());
    EXPECT_EQ((std::vector<std::string>{"", "a", "ab", "b", "\xE9t\xE9"}), keys);
    // An empty record and the null handle are one key.
    EXPECT_EQ(4, ordered[str("")]);

    std::unordered_map<str, int> hashed;
    hashed[str("settings")] = 7;
    std::string built = "sett";
    built += "ings";
    // The lookup key has a record of its own, so finding it shows that hashing and equality go by
    // the text and not by the record's address.
    EXPECT_EQ(1u, hashed.count(str(built.c_str())));
    // These two compare equal, so they must hash alike, or an unordered map could hold the empty
    // key twice.
    EXPECT_EQ(std::hash<str>()(str()), std::hash<str>()(str("")));
}

TEST(StrTest, CopiesShareUntilOneChanges) {
    str original("Hello World");
    str copy = original;
    EXPECT_TRUE(copy.SharesWith(original));
    EXPECT_EQ(2, original.RefCount());

    // ToLower finds two holders, so it moves copy to a private record before changing a byte; both
    // counts are then 1.
    copy.ToLower();
    EXPECT_STREQ("Hello World", original.CStr());
    EXPECT_STREQ("hello world", copy.CStr());
    EXPECT_FALSE(copy.SharesWith(original));
    EXPECT_EQ(1, original.RefCount());
    EXPECT_EQ(1, copy.RefCount());
    // The private copy is made from the text: capacity length + 1.
    EXPECT_EQ(12, copy.Capacity());

    {
        str third = original;
        EXPECT_EQ(2, original.RefCount());
    }
    EXPECT_EQ(1, original.RefCount());

    str& alias = original;
    // Assignment must cope with source and target being the same: releasing the only reference
    // first would free the text about to be shared.
    original = alias;  // assignment to itself changes nothing
    EXPECT_EQ(1, original.RefCount());
    EXPECT_STREQ("Hello World", original.CStr());
}

// Every mutating operation applied to a copy must leave the original alone.
TEST(StrTest, EveryMutationLeavesOtherHoldersAlone) {
    // The lambdas capture nothing, so they convert to plain function pointers. A new mutating
    // method of str belongs in this table.
    struct Op {
        const char* what;
        void (*apply)(str&);
        const char* expected;
    } ops[] = {
        {"ToLower", [](str& s) { s.ToLower(); }, "abc/def"},
        {"+=", [](str& s) { s += str("!"); }, "ABC/def!"},
        {"ReplaceAll", [](str& s) { s.ReplaceAll(str("/"), str("\\"), 2, 0); }, "ABC\\def"},
        {"Erase", [](str& s) { s.Erase(0, 4); }, "def"},
        {"WriteAt", [](str& s) { s.WriteAt(0, "x", 1, false); }, "xBC/def"},
        {"Reserve", [](str& s) { s.Reserve(64); }, "ABC/def"},
        {"Printf", [](str& s) { s.Printf("%d", 5); }, "5"},
        {"assign", [](str& s) { s = "other"; }, "other"},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        str original("ABC/def");
        str copy = original;
        op.apply(copy);
        EXPECT_STREQ("ABC/def", original.CStr());
        EXPECT_STREQ(op.expected, copy.CStr());
        // A count of 1 shows that the copy let go of the shared record, even for Reserve, which
        // leaves the text itself unchanged.
        EXPECT_EQ(1, original.RefCount());
    }
}

// An index outside the text reads as 0, the same as the NUL at index 3, so a scan can stop on 0
// without checking the length first.
TEST(StrTest, CharAt) {
    str s("abc");
    EXPECT_EQ('a', s.CharAt(0));
    EXPECT_EQ('c', s.CharAt(2));
    EXPECT_EQ(0, s.CharAt(3));
    EXPECT_EQ(0, s.CharAt(-1));
    EXPECT_EQ(0, s.CharAt(INT32_MIN));
    EXPECT_EQ(0, str().CharAt(0));
}

TEST(StrTest, EmbeddedNulEndsTheText) {
    // The count says 5, but the length is taken up to the first NUL and becomes 2; the bytes after
    // it are out of reach for searches too.
    str s("ab\0cd", 5);
    EXPECT_EQ(2, s.Length());
    EXPECT_TRUE(s == str("ab"));
    EXPECT_EQ(-1, s.FindChar('c', 0, 0));
}

// Reads blanks, one optional sign, then digits up to the first other character. The sign must
// touch the digits, so "- 5" gives 0. Values out of range stop at the nearest limit and do not
// wrap: 2147483648 becomes INT32_MAX.
TEST(StrTest, ToInt) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {" -42x", -42},         {"x", 0},
        {"", 0},                {"+17", 17},
        {"\t\n\r 12 3", 12},    {"- 5", 0},
        {"007", 7},             {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX}, {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, str(c.text).ToInt());
    }
    EXPECT_EQ(0, str().ToInt());
}

// With flag 4 the search starts at length - 1 - start and runs down. In "abcabc" with start 2 that
// is index 5 - 2 = 3, an 'a', and the next step down finds the 'c' at 2. A start outside the text
// gives -1 in either direction.
TEST(StrTest, FindChar) {
    struct Case {
        const char* text;
        char c;
        int32_t flags;
        int32_t start;
        int32_t result;
    } cases[] = {
        {"xay", 'A', 1, 0, 1},   {"xay", 'A', 0, 0, -1},  {"xAy", 'a', 1, 0, 1},
        {"xax", 'x', 4, 0, 2},   {"xax", 'x', 4, 1, 0},   {"xax", 'x', 4, 3, -1},
        {"xax", 'x', 0, 1, 2},   {"xax", 'x', 0, 3, -1},  {"xax", 'x', 0, -1, -1},
        {"abcabc", 'c', 5, 2, 2}, {"abcabc", 'C', 5, 0, 5}, {"abc", 'z', 4, 0, -1},
        {"", 'a', 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " '" << c.c << "' flags " << c.flags
                                          << " start " << c.start);
        EXPECT_EQ(c.result, str(c.text).FindChar(c.c, c.flags, c.start));
    }
    EXPECT_EQ(-1, str().FindChar('a', 0, 0));
}

// The last place a match can begin is the text length minus the length of sub, and backward
// searches count start from there. For "bc" in "abcabc" that is 6 - 2 = 4: start 1 tries 3, 2, 1
// and matches at 1, while start 4 tries just 0 and fails. An empty sub matches where the search
// starts, except in an empty text, which gives -1.
TEST(StrTest, Find) {
    struct Case {
        const char* text;
        const char* sub;
        int32_t flags;
        int32_t start;
        int32_t result;
    } cases[] = {
        {"abcd", "", 0, 2, 2},        {"abcd", "cd", 0, 3, -1},     {"abc", "B", 1, 0, 1},
        {"abc", "B", 0, 0, -1},       {"abcabc", "bc", 0, 0, 1},    {"abcabc", "bc", 0, 2, 4},
        {"abcabc", "bc", 4, 0, 4},    {"abcabc", "bc", 4, 1, 1},    {"abcabc", "bc", 4, 3, 1},
        {"abcabc", "bc", 4, 4, -1},   {"aXa", "xA", 5, 0, 1},       {"abcd", "abcde", 0, 0, -1},
        {"abcd", "abcd", 0, 0, 0},    {"abcd", "", 4, 1, 3},        {"abcd", "a", 0, 4, -1},
        {"abcd", "a", 0, -2, -1},     {"", "", 0, 0, -1},           {"aaab", "aab", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " / " << c.sub << " flags " << c.flags
                                          << " start " << c.start);
        EXPECT_EQ(c.result, str(c.text).Find(str(c.sub), c.flags, c.start));
    }
}

// Unlike Find, a miss returns the text length and not -1, so the result can serve directly as the
// end of the last segment. An empty set and a start outside the text, such as 9 or -1 for five
// characters, count as misses.
TEST(StrTest, FindFirstOf) {
    EXPECT_EQ(2, str("ab/c").FindFirstOf(str("/\\"), 0));
    EXPECT_EQ(3, str("abc").FindFirstOf(str("/\\"), 0));
    EXPECT_EQ(1, str("a\\b/c").FindFirstOf(str("/\\"), 0));
    EXPECT_EQ(3, str("a\\b/c").FindFirstOf(str("/\\"), 2));
    EXPECT_EQ(5, str("a\\b/c").FindFirstOf(str("/\\"), 4));
    EXPECT_EQ(5, str("a\\b/c").FindFirstOf(str("/\\"), 9));
    EXPECT_EQ(5, str("a\\b/c").FindFirstOf(str("/\\"), -1));
    EXPECT_EQ(3, str("abc").FindFirstOf(str(), 0));
    EXPECT_EQ(0, str().FindFirstOf(str("a"), 0));
}

// A negative count means up to the end, so {4, -7} gives "o", and a count that is too large is
// cut. A negative start is not moved to 0 but gives an empty result.
TEST(StrTest, Substring) {
    struct Case {
        int32_t start;
        int32_t count;
        const char* result;
    } cases[] = {
        {2, -1, "llo"}, {2, 100, "llo"}, {9, 1, ""}, {5, 1, ""}, {0, 0, ""},
        {-1, 2, ""},    {1, 3, "ell"},   {4, -7, "o"}, {0, 5, "hello"},
    };
    str hello("hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << ", " << c.count);
        str part = hello.Substring(c.start, c.count);
        EXPECT_STREQ(c.result, part.CStr());
        EXPECT_GE(part.Capacity(), 16);  // always a record of its own
    }
    EXPECT_STREQ("hello", hello.CStr());
}

// Count follows the rules of Substring: negative erases to the end and too large is cut, so {3,
// 99} leaves "hel". A start that is negative or at or past the end leaves the text as it was.
TEST(StrTest, Erase) {
    struct Case {
        int32_t start;
        int32_t count;
        const char* result;
    } cases[] = {
        {1, 2, "hlo"}, {1, -1, "h"}, {7, 1, "hello"}, {5, 1, "hello"}, {0, 5, ""},
        {4, 1, "hell"}, {-1, 1, "hello"}, {3, 99, "hel"}, {0, 0, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << ", " << c.count);
        str s("hello");
        s.Erase(c.start, c.count);
        EXPECT_STREQ(c.result, s.CStr());
    }
    str empty;
    empty.Erase(0, 1);
    EXPECT_EQ(0, empty.Length());
}

// Without flag 2 one match is replaced. With it, a forward search goes on after the inserted text,
// so "aaa" with "a" to "aa" ends at six letters and does not match its own output forever. An
// empty find text changes nothing.
TEST(StrTest, ReplaceAll) {
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        int32_t flags;
        int32_t start;
        const char* result;
    } cases[] = {
        {"a\\b\\c", "\\", "/", 2, 0, "a/b/c"},
        {"aaa", "a", "aa", 2, 0, "aaaaaa"},
        {"aaa", "a", "aa", 0, 0, "aaaa"},
        {"abc", "", "x", 2, 0, "abc"},
        {"abcbcd", "bc", "", 2, 0, "ad"},
        {"xabyabz", "ab", "-", 2, 0, "x-y-z"},
        {"aAa", "A", "z", 3, 0, "zzz"},
        {"aaaa", "a", "b", 2, 2, "aabb"},
        {"C:\\Games\\x", ":", "", 2, 0, "C\\Games\\x"},
        {"", "a", "b", 2, 0, ""},
        {"abc", "abcd", "x", 2, 0, "abc"},
        {"abab", "ab", "ba", 2, 0, "baba"},
        // Backwards: start counts from the end; with flag 2 the search goes
        // on before each replacement, so it ends.
        {"aXa", "a", "b", 4, 0, "aXb"},
        {"aXa", "a", "b", 6, 0, "bXb"},
        {"aaa", "a", "aa", 6, 0, "aaaaaa"},
        // last = 4; from start 1 the candidates are 3, 2, 1: the match at 1,
        // then nothing before it.
        {"abcabc", "bc", "Q", 6, 1, "aQabc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " " << c.find << " -> " << c.with
                                          << " flags " << c.flags << " start " << c.start);
        str s(c.text);
        s.ReplaceAll(str(c.find), str(c.with), c.flags, c.start);
        EXPECT_STREQ(c.result, s.CStr());
    }
}

// A result that no longer fits gets its length plus one, but at least 16: 21 characters give 22,
// while "aaab" needs 5 and gets 16.
TEST(StrTest, ReplaceAllGrowsToExactSize) {
    str s("xxxxxxxxxxxxxxxxxxxx");  // 20 characters, capacity 21
    s.ReplaceAll(str("x"), str("yy"), 0, 0);
    EXPECT_STREQ("yyxxxxxxxxxxxxxxxxxxx", s.CStr());
    EXPECT_EQ(22, s.Capacity());
    str small("ab");  // capacity 3
    small.ReplaceAll(str("a"), str("aaa"), 0, 0);
    EXPECT_STREQ("aaab", small.CStr());
    EXPECT_EQ(16, small.Capacity());
    // The arguments may share the string's own record.
    str self("abab");
    str same = self;
    // The find text shares its record with self, so it must stay readable while self is rewritten.
    // After the first replacement the search stands at the end of the text, which leaves eight
    // characters.
    self.ReplaceAll(same, same + same, 2, 0);
    EXPECT_STREQ("abababab", self.CStr());
    EXPECT_STREQ("abab", same.CStr());
}

TEST(StrTest, AppendGrowsToExactSizeAndToItself) {
    str s("0123456789abcdef");  // capacity 17
    s += str("xyz");
    EXPECT_STREQ("0123456789abcdefxyz", s.CStr());
    // Length 16 + 3 = 19, plus the NUL: += grows to the exact need, where WriteAt doubles.
    // Appending nothing must not grow the record.
    EXPECT_EQ(20, s.Capacity());
    s += str();
    EXPECT_EQ(20, s.Capacity());
    s += str("0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz");  // 91 characters
    EXPECT_EQ(92, s.Capacity());
    // Room left by a Reserve is used before any growth.
    s.Reserve(200);
    s += str("tail");
    EXPECT_EQ(200, s.Capacity());
    EXPECT_EQ(95, s.Length());

    str empty;
    empty += str("abc");
    EXPECT_STREQ("abc", empty.CStr());
    EXPECT_EQ(16, empty.Capacity());
    str small("ab");  // capacity 3
    small += str("c");
    EXPECT_EQ(16, small.Capacity());  // never below 16

    str twice("ab");
    // The source is the record being outgrown: capacity 3 cannot hold "abab", so the old text has
    // to be copied twice before it is released.
    twice += twice;
    EXPECT_STREQ("abab", twice.CStr());
    str big("0123456789abcdefghij");
    big += big;
    EXPECT_STREQ("0123456789abcdefghij0123456789abcdefghij", big.CStr());
    EXPECT_EQ(41, big.Capacity());
}

// Each append that does not fit regrows to the exact size, so a loop that
// builds a long text reserves first; then its appends never regrow.
TEST(StrTest, ManyAppendsRegrowRarely) {
    str s("x");
    const str one("y");
    int32_t regrowths = 0;
    for (int32_t i = 0; i < 100; ++i) {
        const int32_t before = s.Capacity();
        s += one;
        if (s.Capacity() != before) ++regrowths;
    }
    EXPECT_EQ(101, s.Length());
    EXPECT_EQ(102, s.Capacity());
    // The start capacity is 2, so the first append grows it to 16. Lengths up to 15 then fit, and
    // lengths 16 to 101 regrow once each: 1 + 86 = 87.
    EXPECT_EQ(87, regrowths);  // the first (to 16), then every one past 15 characters

    // Room for 100001 characters and the NUL, exactly what the loop ends with: 101 + 99900 =
    // 100001.
    s.Reserve(100002);
    regrowths = 0;
    for (int32_t i = 0; i < 99900; ++i) {
        const int32_t before = s.Capacity();
        s += one;
        if (s.Capacity() != before) ++regrowths;
    }
    EXPECT_EQ(100001, s.Length());
    EXPECT_EQ(100002, s.Capacity());
    EXPECT_LE(regrowths, 17);
    EXPECT_EQ(0, regrowths);
}

// WriteAt returns the position after the bytes it wrote, to be passed to the next call: 3, 7, then
// 11. The last argument, when true, ends the text there; position -1 means append, so two more
// characters return 13.
TEST(StrTest, WriteAtAsAppendCursor) {
    str s;
    int32_t at = s.WriteAt(0, "<a>", 3, false);
    EXPECT_EQ(3, at);
    at = s.WriteAt(at, "text", 4, false);
    at = s.WriteAt(at, "</a>", 4, true);
    EXPECT_EQ(11, at);
    EXPECT_STREQ("<a>text</a>", s.CStr());
    EXPECT_EQ(16, s.Capacity());
    EXPECT_EQ(13, s.WriteAt(-1, "!!", 2, true));
    EXPECT_STREQ("<a>text</a>!!", s.CStr());
}

// A record with text doubles its capacity until the result and its NUL fit: 15 + 2 + 1 = 18 does
// not fit 16 and leads to 32. This makes repeated WriteAt calls cheaper than +=, which grows to
// the exact need each time.
TEST(StrTest, WriteAtGrowsByDoubling) {
    struct Case {
        const char* start;
        int32_t count;
        int32_t capacity;
    } cases[] = {
        {"0123456789abcde", 2, 32},  // capacity 16, needs 18
        {"abc", 100, 128},           // 4 -> 8 -> ... -> 128 for 104
        {"abc", 0, 4},               // fits: no growth
        {"", 20, 21},                // an empty string gets exactly the size
        {"", 3, 16},                 // but at least 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " + " << c.count);
        str s(c.start);
        std::string data(static_cast<size_t>(c.count), 'z');
        int32_t length = s.Length();
        EXPECT_EQ(length + c.count, s.WriteAt(-1, data.c_str(), c.count, true));
        EXPECT_EQ(c.capacity, s.Capacity());
        EXPECT_EQ(std::string(c.start) + data, s.CStr());
    }
}

TEST(StrTest, WriteAtOverwritesAndMayCopyFromItself) {
    str s("hello");
    // With false the tail "lo" survives the overwrite; with true in the next write the text is cut
    // right after the written byte, at length 2.
    EXPECT_EQ(3, s.WriteAt(1, "EL", 2, false));
    EXPECT_STREQ("hELlo", s.CStr());
    EXPECT_EQ(2, s.WriteAt(1, "i", 1, true));
    EXPECT_STREQ("hi", s.CStr());

    str own("abcd");  // capacity 5: the write must grow while reading itself
    // Source and target are one buffer and 4 + 4 + 1 = 9 exceeds capacity 5, so the old bytes must
    // stay valid until they have been copied.
    own.WriteAt(-1, own.CStr(), own.Length(), true);
    EXPECT_STREQ("abcdabcd", own.CStr());
}

TEST(StrTest, ReserveKeepsTextAndNeverShrinksBelowIt) {
    str s("hello");
    s.Reserve(100);
    EXPECT_EQ(100, s.Capacity());
    EXPECT_STREQ("hello", s.CStr());
    str text("a text of twenty-six chars");
    // Reserve counts the NUL as well, so 26 characters need 27; asking for 2 must not cut them.
    text.Reserve(2);
    EXPECT_STREQ("a text of twenty-six chars", text.CStr());
    EXPECT_EQ(27, text.Capacity());
}

TEST(StrTest, FormatAndPrintf) {
    EXPECT_STREQ("7-x-ff", str::Format("%d-%s-%x", 7, "x", 255).CStr());
    EXPECT_STREQ("", str::Format("%s", "").CStr());
    str s("old");
    s.Printf("%s:%d", "key", -3);
    EXPECT_STREQ("key:-3", s.CStr());
}

TEST(StrTest, FormatCutsLongOutputAt4095Characters) {
    std::string big(5000, 'q');
    // A repeating alphabet, unlike one repeated letter, lets memcmp notice text that was shifted
    // or taken from the wrong place.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    struct Case {
        size_t length;
        size_t expected;
    } cases[] = {{5000, 4095}, {4096, 4095}, {4095, 4095}, {4094, 4094}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text = big.substr(0, c.length);
        str formatted = str::Format("%s", text.c_str());
        ASSERT_EQ(static_cast<int32_t>(c.expected), formatted.Length());
        EXPECT_EQ(0, std::memcmp(formatted.CStr(), big.data(), c.expected));
        EXPECT_EQ(static_cast<int32_t>(c.expected) + 1, formatted.Capacity());
    }
    // A field width alone can overflow the buffer too.
    str wide = str::Format("%5000d", 1);
    EXPECT_EQ(4095, wide.Length());
    // The digit would stand at index 4999, beyond the cut, so the last character kept is still
    // padding.
    EXPECT_EQ(' ', wide.CharAt(4094));
}

// Turns a variable argument list into the va_list that FormatV takes. The list is closed with
// va_end before returning, which the language requires in the function that called va_start.
str FormatThroughList(const char* format, ...) {
    va_list args;
    va_start(args, format);
    str s = str::FormatV(format, args);
    va_end(args);
    return s;
}

TEST(StrTest, FormatVTakesAnArgumentList) {
    EXPECT_STREQ("3 apples", FormatThroughList("%d %s", 3, "apples").CStr());
}

TEST(StrTest, ConcatenationMakesNewStrings) {
    str a("abc");
    str b("de");
    str sum = a + b;
    EXPECT_STREQ("abcde", sum.CStr());
    EXPECT_STREQ("abc", a.CStr());
    EXPECT_STREQ("abcf", (a + 'f').CStr());
    // Even two null handles concatenate into a real record of the minimum size, so the sum is not
    // a null handle.
    str nothing = str() + str();
    EXPECT_EQ(0, nothing.Length());
    EXPECT_EQ(16, nothing.Capacity());
    EXPECT_STREQ("xabc", ("x" + a).CStr());
}

// '@' and '[' are the direct neighbours of 'A' and 'Z', so they catch a range that is off by one.
// The byte 0xC9 must stay as it is, whatever the locale.
TEST(StrTest, ToLowerOnlyAsciiLetters) {
    str s("AbC-Z@[\xC9]");
    s.ToLower();
    EXPECT_STREQ("abc-z@[\xC9]", s.CStr());
}

TEST(TextHelpersTest, StartsWith) {
    struct Case {
        const char* text;
        const char* prefix;
        int32_t flags;
        bool expected;
    };
    // '[' and '{' differ by 0x20, just like a capital and its small letter, and so do 0xC9 and
    // 0xE9. Folding by that bit alone would make them match wrongly. A null text or prefix counts
    // as empty.
    const Case cases[] = {
        {"assets/ui", "assets", 0, true},
        {"assets", "assets/", 0, false},          // the text ends first
        {"Assets", "assets", 0, false},
        {"HTTP://x", "http://", str::kIgnoreCase, true},
        {"C:\\Game\\x", "c:\\game", str::kIgnoreCase, true},
        {"[x", "{x", str::kIgnoreCase, false},    // only letters fold
        {"\xC9t\xE9", "\xE9", str::kIgnoreCase, false},
        {"", "", 0, true},
        {"abc", "", 0, true},
        {nullptr, "", 0, true},
        {nullptr, "a", 0, false},
        {"abc", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, StartsWith(c.text, c.prefix, c.flags))
            << (c.text ? c.text : "(null)") << " / " << (c.prefix ? c.prefix : "(null)");
    }
    EXPECT_TRUE(StartsWith(str("!-- note"), "!--"));
}

// The size is that of the whole buffer with its NUL, so 6 keeps five characters and 1 leaves just
// the NUL. A null source copies as empty text.
TEST(TextHelpersTest, CopyBoundedCutsAndAlwaysEndsTheText) {
    char buffer[6] = "zzzzz";
    CopyBounded(buffer, 6, "abcdefgh");
    EXPECT_STREQ("abcde", buffer);
    CopyBounded(buffer, 6, "ab");
    // The "de" left by the first copy is still there: the rest is not filled with zeros, as
    // strncpy would do.
    EXPECT_EQ(0, std::memcmp(buffer, "ab\0de\0", 6));  // nothing past the NUL is touched
    CopyBounded(buffer, 1, "abc");
    EXPECT_STREQ("", buffer);
    CopyBounded(buffer, 6, nullptr);
    EXPECT_STREQ("", buffer);
    char keep[3] = "ab";
    // With a size of zero or less there is no room even for a NUL, so nothing may be written; a
    // null target is ignored too.
    CopyBounded(keep, 0, "x");
    CopyBounded(keep, -4, "x");
    CopyBounded(nullptr, 5, "x");
    EXPECT_STREQ("ab", keep);
}

TEST(TextHelpersTest, WhiteSpaceIsTheCLocalesSix) {
    std::string found;
    // Covers the values of both signed and unsigned chars. Hits are gathered in rising order,
    // codes 9 to 13 and then 32, and a wrongly accepted negative value would show up as an extra
    // character.
    for (int c = -128; c < 256; ++c) {
        if (IsWhiteSpace(c)) found += static_cast<char>(c);
    }
    EXPECT_EQ(std::string("\t\n\v\f\r "), found);
}

}  // namespace
