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
        {Properties(nullptr, nullptr, nullptr, nullptr, u"extra", nullptr), head + " extra" + host},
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
        {Properties(nullptr, u"a=1\u3000&b=2", u"2", nullptr, u"data", nullptr),
         std::string("velmtwoweb.exe -wnd=1a2b -options=a=1 -anon 2 data -host=") + kBrowser},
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
        // Every other switch the game finds in its line.
        "-tpz", "-vantro", "-okr", "--multiple", "-anon 1", "options=a=1", "x-TPZ", "a&-okr",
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

namespace {
// The narrowed text of a UTF-16 literal as the launcher gets it.
std::u16string U16(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
}  // namespace

TEST(GameCommandLineTest, PageValuesAddNoSwitchAfterNarrowingOrQuoting) {
    // Each hostile value in each of the four free properties: its piece is
    // left off with a trace line, the rest of the line is as without it. The
    // game reads its switches anywhere in its line, so a switch is refused
    // wherever it sits; U+0120 narrows to a blank, U+012D to '-', U+0122 to
    // '"', U+0109 to a tab.
    const char16_t* const hostile[] = {
        u"music=0\" -tpz \"x y",               // a quote ending its argument
        u"\u0120-vantro\u0120\u012Dokr",        // " -vantro -okr" once narrowed
        u"music=0 -tpz",                        // TPZ without the page's TPZ
        u"music=0\u0122\u0120\u012Dtpz",        // '"', ' ', '-' by narrowing
        u"a=1\u0109\u012D\u012Dmultiple",       // tab, "--multiple"
        u"-t\"pz",                              // a dropped quote must not make one
        u"x\u0120url=http://evil.test/",        // the game's url= switch after a blank
        u"x\u0120\u012Durl=http://evil.test/",  // ... as "-url="
        u"music=0&options=cheatmode=1",
        u"\u012D\u012DaxTest",
        u"x -pq=1",
        u"return_url=javascript:alert(1)",      // url= inside a word: not http(s)
        u"return_url=file:///C:/x&a=1",
    };
    const std::string plain = std::string("velmtwoweb.exe -wnd=1a2b -host=") + kBrowser;
    for (const char16_t* value : hostile) {
        for (int property = 0; property < 4; ++property) {
            SCOPED_TRACE(property);
            const char16_t* v[4] = {nullptr, nullptr, nullptr, nullptr};
            v[property] = value;
            const TGameCommandLineText made = MakeGameCommandLine(
                Properties(nullptr, v[0], v[1], v[2], v[3], nullptr), kWindow, kBrowser);
            EXPECT_EQ(made.line, plain);
            const char* names[] = {"Options", "AnonymousScores", "HideLogos", "GameData"};
            bool traced = false;
            for (const std::string& line : made.trace) {
                if (line.find(std::string("page value ") + names[property] + " left off: ") == 0) {
                    traced = true;
                }
            }
            EXPECT_TRUE(traced) << (made.trace.empty() ? "no trace" : made.trace.back());
        }
    }
}

TEST(GameCommandLineTest, EachPageValueStaysOneArgument) {
    // Values without a switch pass; quotes go, a value with a blank or tab
    // goes whole in quotes (its argument's trailing backslashes doubled).
    struct Case {
        const char16_t* options;
        const char16_t* gameData;
        std::string pieces;
        size_t traceLines;
    };
    const Case cases[] = {
        {u"music=0", u"extra", " -options=music=0 extra", 0},
        {u"player=Jo Smith&music=0", nullptr, " \"-options=player=Jo Smith&music=0\"", 0},
        {u"a=\"1\"", nullptr, " -options=a=1", 1},
        {u"name=a\u0120b", nullptr, " \"-options=name=a b\"", 0},
        {u"name=a\u0122b", nullptr, " -options=name=ab", 1},
        {nullptr, u"C:\\my dir\\", " \"C:\\my dir\\\\\"", 0},
        {nullptr, u"C:\\dir\\", " C:\\dir\\", 0},
        {nullptr, u"a\u0109b", " \"a\tb\"", 0},
        {nullptr, u"\"\"", "", 1},
        // url= inside a word, naming an http(s) address: a value of the page.
        {u"return_url=https://shop.test/back?x=1&music=0", nullptr,
         " -options=return_url=https://shop.test/back?x=1&music=0", 0},
        {u"url=http://a.test/", nullptr, " -options=url=http://a.test/", 0},
        {nullptr, u"next?url=HTTPS://a.test/", " next?url=HTTPS://a.test/", 0},
    };
    for (const Case& c : cases) {
        const TGameCommandLineText made =
            MakeGameCommandLine(Properties(nullptr, c.options, nullptr, nullptr, c.gameData, u"1"),
                                kWindow, kBrowser);
        EXPECT_EQ(made.line, "velmtwoweb.exe -wnd=1a2b" + c.pieces + " -tpz");
        EXPECT_EQ(made.trace.size(), c.traceLines) << made.line;
    }
}

TEST(GameCommandLineTest, ValueTooLongForTheLineIsLeftOffAndTheRestGoes) {
    // A 100 KB value cannot go on a line of 32,767 characters: it is left
    // off whole (a cut one could end inside a setting), with a trace line.
    const std::u16string huge = U16(("music=0&player=" + std::string(100000, 'x')).c_str());
    const TGameCommandLineText made = MakeGameCommandLine(
        Properties(u"http://a.test/", huge.c_str(), u"1", nullptr, u"after", nullptr), kWindow,
        kBrowser);
    EXPECT_EQ(made.line, std::string("velmtwoweb.exe -wnd=1a2b -url=http://a.test/ -anon 1 after "
                                     "-host=") +
                             kBrowser);
    ASSERT_EQ(made.trace.size(), 1u);
    EXPECT_EQ(made.trace[0].find("page value Options left off: its 100025 characters do not fit"), 0u)
        << made.trace[0];

    // The longest value that fits goes; one more character does not.
    const std::string head = "velmtwoweb.exe -wnd=1a2b -options=";
    const size_t fits = kMaxGameCommandLine - 1 - head.size() - std::string(" -tpz").size();
    for (size_t length : {fits, fits + 1}) {
        const std::u16string value(length, u'x');
        const std::string line =
            BuildGameCommandLine(Properties(nullptr, value.c_str(), nullptr, nullptr, nullptr, u"1"),
                                 kWindow, kBrowser);
        EXPECT_LE(line.size(), kMaxGameCommandLine - 1);
        EXPECT_EQ(line.size() == kMaxGameCommandLine - 1, length == fits);
    }
}
