#include "control/GameCommandLine.h"

#include <gtest/gtest.h>

namespace {
const char kBrowser[] = "C:\\PROGRA~1\\BROWSER\\BROWSE~1.EXE";
const uint64_t kWindow = 0x1a2b;

TLaunchProperties Properties(const char16_t* url, const char16_t* options,
                             const char16_t* anonymous, const char16_t* hideLogos,
                             const char16_t* gameData, const char16_t* tpz) {
    TLaunchProperties p;
    p.downloadUrl = NarrowString(url);
    p.options = NarrowString(options);
    p.anonymousScores = NarrowString(anonymous);
    p.hideLogos = NarrowString(hideLogos);
    p.gameData = NarrowString(gameData);
    p.tpz = NarrowString(tpz);
    return p;
}

std::string Line(const TLaunchProperties& p) { return BuildGameCommandLine(p, kWindow, kBrowser); }
}  // namespace

TEST(GameCommandLineTest, AllEmptyIsProgramWindowAndHost) {
    EXPECT_EQ(Line(TLaunchProperties()),
              "velmtwoweb.exe -wnd=1a2b -host=C:\\PROGRA~1\\BROWSER\\BROWSE~1.EXE");
    EXPECT_EQ(BuildGameCommandLine(TLaunchProperties(), 0xABCDEF01u, "b"),
              "velmtwoweb.exe -wnd=abcdef01 -host=b");
}

TEST(GameCommandLineTest, BrowserPathWithBlanksIsQuoted) {
    // Without a short form the long path goes whole, in quotes.
    EXPECT_EQ(BuildGameCommandLine(TLaunchProperties(), 0x1a2b, "C:\\Program Files\\My Browser\\b.exe"),
              "velmtwoweb.exe -wnd=1a2b -host=\"C:\\Program Files\\My Browser\\b.exe\"");
    EXPECT_EQ(BuildGameCommandLine(TLaunchProperties(), 0x1a2b, "C:\\a\tb.exe"),
              "velmtwoweb.exe -wnd=1a2b -host=\"C:\\a\tb.exe\"");
}

TEST(GameCommandLineTest, EachPropertyAddsItsPieceInOrder) {
    struct Case {
        TLaunchProperties properties;
        std::string expected;
    };
    const std::string head = "velmtwoweb.exe -wnd=1a2b";
    const std::string host = std::string(" -host=") + kBrowser;
    const Case cases[] = {
        {Properties(u"http://example.test/get", nullptr, nullptr, nullptr, nullptr, nullptr),
         head + " -url=http://example.test/get" + host},
        {Properties(nullptr, u"music=0&sound=1", nullptr, nullptr, nullptr, nullptr),
         head + " -options=music=0&sound=1" + host},
        {Properties(nullptr, nullptr, u"1", nullptr, nullptr, nullptr), head + " -anon 1" + host},
        {Properties(nullptr, nullptr, nullptr, u"yes", nullptr, nullptr),
         head + " -hidelogo yes" + host},
        {Properties(nullptr, nullptr, nullptr, nullptr, u"-okr", nullptr), head + " -okr" + host},
        // TPZ: its value is not passed and the host piece goes.
        {Properties(nullptr, nullptr, nullptr, nullptr, nullptr, u"anything"), head + " -tpz"},
        {Properties(u"https://a.test/", u"o=1", u"2", u"h", u"extra", u"1"),
         head + " -url=https://a.test/ -options=o=1 -anon 2 -hidelogo h extra -tpz"},
    };
    for (const Case& c : cases) EXPECT_EQ(Line(c.properties), c.expected);
}

TEST(GameCommandLineTest, ValuesAreNarrowedBeforeTheyArePassed) {
    EXPECT_EQ(Line(Properties(nullptr, u"n\u0141me", nullptr, nullptr, nullptr, u"1")),
              "velmtwoweb.exe -wnd=1a2b -options=nAme -tpz");
}

TEST(GameCommandLineTest, CharactersNarrowingToZeroEndTheirValueOnly) {
    // U+4E00, U+3000 and U+0100 narrow to 0x00: each value ends there and
    // the later pieces stay; the line holds no 0x00 the program would stop at.
    struct Case {
        TLaunchProperties properties;
        std::string expected;
    };
    const Case cases[] = {
        {Properties(nullptr, u"player=\u4e00\u90ce", nullptr, nullptr, nullptr, u"1"),
         "velmtwoweb.exe -wnd=1a2b -options=player= -tpz"},
        {Properties(nullptr, u"a=1\u3000&b=2", u"2", nullptr, u"-okr", nullptr),
         std::string("velmtwoweb.exe -wnd=1a2b -options=a=1 -anon 2 -okr -host=") + kBrowser},
        {Properties(u"http://a.test/\u0100x", nullptr, nullptr, u"\u0100", nullptr, u"1"),
         "velmtwoweb.exe -wnd=1a2b -url=http://a.test/ -tpz"},
    };
    for (const Case& c : cases) {
        const std::string line = Line(c.properties);
        EXPECT_EQ(line, c.expected);
        EXPECT_EQ(line.find('\0'), std::string::npos) << c.expected;
    }
}

TEST(GameCommandLineTest, ReservedSwitchesLeaveTheirPieceOff) {
    const char* const reserved[] = {
        "-host=x",  "-wnd=1",     "-wd=C:\\",   "-pq=1",      "--axtest",  "--cheat x",
        "activex=1", "firstpeek=1", "publisher=1", "cheatmode=1", "cheatcode=1",
        "a -HOST=b", "--Cheat",    "CheatCode=7",
        // The download address has its own checked piece only.
        "url=javascript:x", "a -url=file:///C:/x", "downloadurl=ftp://x", "x&DownloadURL=y",
        "DOWNLOADURL",
    };
    for (const char* value : reserved) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(HoldsReservedSwitch(value));
        std::u16string wide(value, value + std::char_traits<char>::length(value));
        const TLaunchProperties p =
            Properties(nullptr, wide.c_str(), wide.c_str(), wide.c_str(), wide.c_str(), nullptr);
        EXPECT_EQ(Line(p), std::string("velmtwoweb.exe -wnd=1a2b -host=") + kBrowser);
    }
    // The others keep their pieces.
    const TLaunchProperties p = Properties(nullptr, u"-host=evil", u"1", nullptr, nullptr, nullptr);
    EXPECT_EQ(Line(p), std::string("velmtwoweb.exe -wnd=1a2b -anon 1 -host=") + kBrowser);
    EXPECT_FALSE(HoldsReservedSwitch("music=0&hosting=1"));
    EXPECT_FALSE(HoldsReservedSwitch(""));
}

TEST(GameCommandLineTest, ReservedSwitchFoundOnlyAfterNarrowing) {
    // U+012D narrows to '-': the filter sees what the game would see.
    const TLaunchProperties p =
        Properties(nullptr, nullptr, nullptr, nullptr, u"\u012Dwnd=5", nullptr);
    EXPECT_EQ(Line(p), std::string("velmtwoweb.exe -wnd=1a2b -host=") + kBrowser);
}

TEST(GameCommandLineTest, DownloadAddressMustBeHttpWithoutBlanksOrQuotes) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"http://a.test/x", true},         {"https://a.test/x?y=1&z=2", true},
        {"HTTP://A.TEST/", true},          {"HtTpS://a.test", true},
        {"ftp://a.test/", false},          {"file:///C:/x", false},
        {"javascript:alert(1)", false},    {"http://", false},
        {"http:/a.test", false},           {"a.test/http://", false},
        {"http://a.test/x y", false},      {"http://a.test/\"x", false},
        {"http://a.test/'x", false},       {"http://a.test/\tx", false},
        {"http://a.test/\x7f", false},     {"", false},
        // A query naming an address stays part of the one word the game reads.
        {"http://a.test/go?url=http://b.test/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsAcceptedDownloadUrl(c.url), c.accepted);
        std::u16string wide(c.url, c.url + std::char_traits<char>::length(c.url));
        const std::string line =
            Line(Properties(wide.c_str(), nullptr, nullptr, nullptr, nullptr, u"1"));
        EXPECT_EQ(line, c.accepted ? std::string("velmtwoweb.exe -wnd=1a2b -url=") + c.url + " -tpz"
                                   : std::string("velmtwoweb.exe -wnd=1a2b -tpz"));
    }
}

TEST(GameCommandLineTest, DownloadAddressHoldingAControlSwitchIsLeftOff) {
    for (const char16_t* url : {u"http://a.test/-wnd=5", u"https://a.test/x-host=y",
                                u"http://a.test/--cheat"}) {
        EXPECT_EQ(Line(Properties(url, nullptr, nullptr, nullptr, nullptr, u"1")),
                  "velmtwoweb.exe -wnd=1a2b -tpz");
    }
}
