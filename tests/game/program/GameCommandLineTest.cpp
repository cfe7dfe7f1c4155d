// The game's own switches: the high-score settings, gTPZFlag, gOKRFlag and
// gDownloadURL from whole command lines.
#include "game/program/GameCommandLine.h"

#include "framework/core/CommandLine.h"

#include "tests/game/GameTestSupport.h"

namespace {

struct LineCase {
    const char* line;
    const char* anon;   // "hiscoreanon"
    const char* local;  // "hiscorelocal"
    const char* tpz;    // gTPZFlag
    const char* okr;    // gOKRFlag
    const char* url;    // gDownloadURL
};

TEST(GameCommandLineTest, SwitchesTable) {
    const LineCase cases[] = {
        {"", "0", "0", "nil", "nil", "http://default/"},
        {"-anon1", "1", "0", "nil", "nil", "http://default/"},
        {"-anon 1", "1", "0", "nil", "nil", "http://default/"},
        {"-anon    1 -tpz", "1", "0", "1", "nil", "http://default/"},
        {"-anon  2", "0", "1", "nil", "nil", "http://default/"},
        {"-anon", "0", "0", "nil", "nil", "http://default/"},
        {"-anon3", "0", "0", "nil", "nil", "http://default/"},
        {"-anon\t1", "0", "0", "nil", "nil", "http://default/"},  // a tab is not skipped
        {"-TPZ -OKR", "0", "0", "nil", "nil", "http://default/"},  // case-sensitive
        {"-tpz -okr", "0", "0", "1", "1", "http://default/"},
        {"game.exe url=http://a/b", "0", "0", "nil", "nil", "http://a/b"},
        {"url= -tpz", "0", "0", "1", "nil", "http://default/"},  // empty address keeps the default
        {"-wnd=1F -url=http://page/full.html -tpz", "0", "0", "1", "nil", "http://page/full.html"},
        {"-url=http://x/y\t-okr", "0", "0", "nil", "1", "http://x/y"},
        // Only a switch of its own: never the "url=" inside another word.
        {"-options=downloadurl=javascript:x -tpz", "0", "0", "1", "nil", "http://default/"},
        {"-options=a=1&downloadurl=file:x -url=http://own/", "0", "0", "nil", "nil", "http://own/"},
        {"-url=http://a/go?url=http://b/ -tpz", "0", "0", "1", "nil", "http://a/go?url=http://b/"},
        {"xurl=http://x/ --url=http://y/", "0", "0", "nil", "nil", "http://default/"},
        {"-tpz\turl=http://tab/", "0", "0", "1", "nil", "http://tab/"},
    };
    for (const LineCase& c : cases) {
        ClearSettings();
        SetSetting("downloadurl", "http://default/");
        SetSetting("hiscoreanon", "1");   // as a settings file or "options=" may give
        SetSetting("hiscorelocal", "1");
        RecordingGameHost host;
        ParseGameCommandLine(c.line, host.script);
        EXPECT_EQ(c.anon, std::string(GetSetting("hiscoreanon", "?").CStr())) << c.line;
        EXPECT_EQ(c.local, std::string(GetSetting("hiscorelocal", "?").CStr())) << c.line;
        EXPECT_EQ(c.tpz, host.Eval("gTPZFlag")) << c.line;
        EXPECT_EQ(c.okr, host.Eval("gOKRFlag")) << c.line;
        EXPECT_EQ(c.url, host.Eval("gDownloadURL")) << c.line;
    }
    ClearSettings();
}

// As the program starts: the options pairs go to the settings, then the
// game reads its switches. A page's options never give the address.
TEST(GameCommandLineTest, OptionsPairsDoNotGiveTheDownloadAddress) {
    const char* const lines[] = {
        "velmtwoweb.exe -wnd=1 -options=downloadurl=javascript:alert(1) -tpz",
        "velmtwoweb.exe -wnd=1 -options=music=0&downloadurl=file:///C:/x -tpz",
    };
    for (const char* line : lines) {
        ClearSettings();
        SetSetting("downloadurl", "http://default/");
        StoreCommandLineSettings(line);
        RecordingGameHost host;
        ParseGameCommandLine(line, host.script);
        EXPECT_EQ("http://default/", host.Eval("gDownloadURL")) << line;
    }
    ClearSettings();
}

TEST(GameCommandLineTest, WithoutADownloadSettingTheAddressIsEmpty) {
    ClearSettings();
    RecordingGameHost host;
    ParseGameCommandLine("-tpz", host.script);
    EXPECT_EQ("", host.Eval("gDownloadURL"));
    EXPECT_EQ("string", host.Eval("type(gDownloadURL)"));
    ParseGameCommandLine(nullptr, host.script);
    EXPECT_EQ("0", std::string(GetSetting("hiscoreanon", "?").CStr()));
}

}  // namespace
