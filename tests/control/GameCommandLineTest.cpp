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

namespace {
// The narrowed text of a UTF-16 literal as the launcher gets it.
std::u16string U16(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The line and trace made with one page value in one property (0 Options,
// 1 AnonymousScores, 2 HideLogos, 3 GameData), the others absent.
TGameCommandLineText MadeWithOne(int property, const char16_t* value) {
    const char16_t* v[4] = {nullptr, nullptr, nullptr, nullptr};
    v[property] = value;
    return MakeGameCommandLine(Properties(nullptr, v[0], v[1], v[2], v[3], nullptr), kWindow,
                               kBrowser);
}

const char* const kFreeProperties[] = {"Options", "AnonymousScores", "HideLogos", "GameData"};
const int kGameDataProperty = 3;

bool TracedLeftOff(const TGameCommandLineText& made, int property) {
    for (const std::string& line : made.trace) {
        if (line.find(std::string("page value ") + kFreeProperties[property] + " left off: ") == 0) {
            return true;
        }
    }
    return false;
}
}  // namespace

TEST(GameCommandLineTest, WindowAndProgramSwitchesAreRefusedAnywhereInEveryValue) {
    // The game finds these anywhere in its line: in any value, inside a word
    // too, they would choose its host program or its window. Each case in
    // each free property: its piece is left off with a trace line, the line
    // is as without it.
    const char16_t* const values[] = {
        u"-host=x",  u"a -HOST=b-host=c", u"x-host=C:\\evil.exe", u"-wnd=1",
        u"a&b-wnd=5", u"--axtest",        u"music=0&--axtest",    u"\u012Dwnd=5",  // '-' by narrowing
        u"-ho\"st=x",                                                              // a dropped quote
    };
    const std::string plain = std::string("velmtwoweb.exe -wnd=1a2b -host=") + kBrowser;
    for (const char16_t* value : values) {
        for (int property = 0; property < 4; ++property) {
            SCOPED_TRACE(kFreeProperties[property]);
            const TGameCommandLineText made = MadeWithOne(property, value);
            EXPECT_EQ(made.line, plain);
            EXPECT_TRUE(TracedLeftOff(made, property))
                << (made.trace.empty() ? "no trace" : made.trace.back());
        }
    }
    EXPECT_STREQ(WindowOrProgramSwitchIn("a=1&x-wnd=2"), "-wnd=");
    // The game reads its switches in their letter case only.
    EXPECT_EQ(WindowOrProgramSwitchIn("-HOST=x -Wnd=1 --AxTest"), nullptr);
}

TEST(GameCommandLineTest, SwitchValuesRefuseTheGamesSwitchesOnlyAsWords) {
    // Options, AnonymousScores and HideLogos are values of the control's own
    // switches: a word of them (the value's start, or after a blank or tab,
    // once narrowed and without quotes) must not begin with one of the
    // game's switches; inside a word the text is the page's.
    struct Case {
        const char16_t* value;
        bool refused;
    };
    const Case cases[] = {
        {u"-tpz", true},
        {u"music=0 -tpz", true},
        {u"music=0\" -tpz \"x y", true},         // a quote ending its argument
        {u"-t\"pz", true},                        // a dropped quote must not make one
        {u"music=0\u0122\u0120\u012Dtpz", true},  // '"', ' ', '-' by narrowing
        {u"\u0120-vantro\u0120\u012Dokr", true},
        {u"a=1\u0109\u012D\u012Dmultiple", true},  // a tab, "--multiple"
        {u"x --cheat 7", true},
        {u"x -pq=1", true},
        {u"x -wd=C:\\", true},
        {u"-anonymous", true},
        {u"x options=a=1", true},
        {u"x url=http://evil.test/", true},      // the game's download switch
        {u"x\u0120\u012Durl=http://evil.test/", true},
        {u"url=http://a.test/", true},
        // Inside a word, or not in the game's letter case: the page's text.
        {u"title=my-anonymous", false},
        {u"a&-okr", false},
        {u"name=x-tpz&music=0", false},
        {u"music=0&options=1", false},
        {u"return_url=javascript:alert(1)", false},
        {u"next?url=file:///C:/x", false},
        {u"-TPZ -Vantro", false},
        {u"publisher=p&cheatcode=7&activex=0", false},
    };
    for (const Case& c : cases) {
        for (int property = 0; property < kGameDataProperty; ++property) {
            SCOPED_TRACE(kFreeProperties[property]);
            const TGameCommandLineText made = MadeWithOne(property, c.value);
            SCOPED_TRACE(made.line);
            EXPECT_EQ(TracedLeftOff(made, property), c.refused);
            const bool onLine = made.line != std::string("velmtwoweb.exe -wnd=1a2b -host=") + kBrowser;
            EXPECT_EQ(onLine, !c.refused);
        }
    }
    // A value with a switch's text inside a word reaches the game whole.
    EXPECT_EQ(Line(Properties(nullptr, u"title=my-anonymous", nullptr, nullptr, nullptr, u"1")),
              "velmtwoweb.exe -wnd=1a2b -options=title=my-anonymous -tpz");
}

TEST(GameCommandLineTest, GameDataCarriesTheGamesSwitchesButNoAddressOrWindow) {
    // The game data is extra text for the game's line: it may hold the
    // game's own switches, but not the program, the window or the address
    // the game opens.
    struct Case {
        const char16_t* value;
        const char* onLine;  // null: left off
    };
    const Case cases[] = {
        {u"-vantro", " -vantro"},
        {u"-okr -tpz", " \"-okr -tpz\""},
        {u"--cheat 7", " \"--cheat 7\""},
        {u"-anon 1", " \"-anon 1\""},
        {u"options=music=0&sound=1", " options=music=0&sound=1"},
        {u"--multiple", " --multiple"},
        {u"-pq=1", " -pq=1"},
        {u"next?url=HTTPS://a.test/", " next?url=HTTPS://a.test/"},
        {u"return_url=javascript:x", " return_url=javascript:x"},
        {u"url=http://a.test/", nullptr},
        {u"-url=http://a.test/", nullptr},
        {u"x url=http://a.test/", nullptr},
        {u"x\u0109\u012Durl=y", nullptr},
        {u"-downloadurl=http://a.test/", nullptr},
        {u"x-downloadurl=y", nullptr},
        {u"-host=b", nullptr},
        {u"--axtest", nullptr},
    };
    for (const Case& c : cases) {
        const TGameCommandLineText made = MadeWithOne(kGameDataProperty, c.value);
        SCOPED_TRACE(made.line);
        const std::string expected = std::string("velmtwoweb.exe -wnd=1a2b") +
                                     (c.onLine != nullptr ? c.onLine : "") + " -host=" + kBrowser;
        EXPECT_EQ(made.line, expected);
        EXPECT_EQ(TracedLeftOff(made, kGameDataProperty), c.onLine == nullptr);
    }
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

TEST(GameCommandLineTest, DownloadAddressHoldingAWindowOrProgramSwitchIsLeftOff) {
    for (const char16_t* url : {u"http://a.test/-wnd=5", u"https://a.test/x-host=y",
                                u"http://a.test/?--axtest"}) {
        EXPECT_EQ(Line(Properties(url, nullptr, nullptr, nullptr, nullptr, u"1")),
                  "velmtwoweb.exe -wnd=1a2b -tpz");
    }
    // Other switch texts inside the one word are the address's.
    EXPECT_EQ(Line(Properties(u"http://a.test/?q=-tpz&x=--cheat", nullptr, nullptr, nullptr, nullptr,
                              u"1")),
              "velmtwoweb.exe -wnd=1a2b -url=http://a.test/?q=-tpz&x=--cheat -tpz");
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
        // url= inside a word is a value of the page.
        {u"return_url=https://shop.test/back?x=1&music=0", nullptr,
         " -options=return_url=https://shop.test/back?x=1&music=0", 0},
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
