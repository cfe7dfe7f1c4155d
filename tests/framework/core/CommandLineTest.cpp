/*
 * Checks how the program reads its command line: switches found as substrings, the values behind
 * them, and the key and value pairs after "options=". Tables pair a line with its expected result,
 * and the line is printed when a case fails. Stored options go into program-wide settings, so the
 * test that uses them clears them before and after.
 */
#include "framework/core/CommandLine.h"

#include "framework/core/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Writes the pairs as "[key=value]" in the order parsed, so one string comparison covers their
// number, order and exact split.
std::string Pairs(const char* commandLine) {
    std::string out;
    for (const TSettingPair& pair : ParseOptionPairs(commandLine)) {
        out += "[" + std::string(pair.key.CStr()) + "=" + pair.value.CStr() + "]";
    }
    return out;
}
}  // namespace

TEST(CommandLineTest, SwitchesAreCaseSensitiveSubstrings) {
    EXPECT_TRUE(HasSwitch("game.exe -tpz", kSwitchTpz));
    EXPECT_TRUE(HasSwitch("x-tpzy", kSwitchTpz));
    EXPECT_FALSE(HasSwitch("game.exe -TPZ", kSwitchTpz));
    EXPECT_FALSE(HasSwitch(nullptr, kSwitchTpz));
    EXPECT_FALSE(HasSwitch("", kSwitchMultiple));
}

TEST(CommandLineTest, ParentHostModeReadsTheProgramCommandLine) {
    SetProgramCommandLine("a -pq=1 b");
    EXPECT_TRUE(IsParentHostMode());
    SetProgramCommandLine("a -pq b");
    EXPECT_FALSE(IsParentHostMode());
    // Null reads back as an empty line, which also leaves no switch behind for later tests.
    SetProgramCommandLine(nullptr);
    EXPECT_STREQ("", GetProgramCommandLine());
    EXPECT_FALSE(IsParentHostMode());
}

// The worked examples of the "options=" grammar, and its edges.
TEST(CommandLineTest, OptionPairs) {
    // The first "=" splits key from value, so "key=x=y" keeps "x=y". A value runs to the next "&",
    // even across blanks: in "a=1 b=2&c=3" the first value is "1 b=2". With no "&" left, a blank
    // ends it, and the rest is still read as a pair if it holds a "=". That lets "-x=5" in, while
    // "c" and "--cheat X" drop out.
    struct Case {
        const char* line;
        const char* pairs;
    } cases[] = {
        {"options=a=1&b=2 --cheat X", "[a=1][b=2]"},
        {"options=a=1 b=2 c", "[a=1][b=2]"},
        {"options=a=1 -x=5", "[a=1][-x=5]"},
        {"options=a=1 b=2&c=3", "[a=1 b=2][c=3]"},
        {"game.exe options= a=1", ""},
        {"game.exe options=", ""},
        {"game.exe", ""},
        {"options=vsync=1", "[vsync=1]"},
        {"options=a=&b=2", "[a=][b=2]"},
        {"options=a=1&", "[a=1]"},
        {"options=key=x=y", "[key=x=y]"},
        {"-wnd=1 options=legacylinewrap=0 url=x", "[legacylinewrap=0][url=x]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.pairs, Pairs(c.line)) << c.line;
    // A quoted argument (a value with a blank, as the browser control passes
    // it) is read up to its closing quote: no quote in the last value, and
    // nothing after the argument read as a pair.
    struct Case quoted[] = {
        {"game.exe \"-options=player=Jo Smith&music=0\" -host=x", "[player=Jo Smith][music=0]"},
        {"game.exe \"options=name=A B\" -tpz", "[name=A]"},  // a blank still ends a last value
        {"game.exe \"-options=a=1 b=2\" c=3", "[a=1][b=2]"},
        {"game.exe \"-options=a=1", "[a=1]"},
        {"game.exe -options=a=\"1\" b=2", "[a=\"1\"][b=2]"},
    };
    // Only a quote that opens before "options=" bounds the argument. In the last case the quotes
    // come later, so they stay in the value and reading goes on to b.
    for (const Case& c : quoted) EXPECT_EQ(c.pairs, Pairs(c.line)) << c.line;
    // After "a=1&" the rest is "&b=2": the key is everything before its "=".
    EXPECT_EQ("[a=1][&b=2]", Pairs("options=a=1&&b=2"));
}

TEST(CommandLineTest, DerivedKeysAreRecognised) {
    EXPECT_TRUE(IsDerivedSettingKey("cheatmode"));
    EXPECT_TRUE(IsDerivedSettingKey("computerid"));
    EXPECT_FALSE(IsDerivedSettingKey("cheatcode"));
    EXPECT_FALSE(IsDerivedSettingKey("CheatMode"));
}

// The pairs become settings; derived keys and the download address are
// refused and keep what the settings file gave.
TEST(CommandLineTest, StoredOptionsRefuseDerivedKeysAndTheDownloadAddress) {
    ClearSettings();
    // Two of the refused keys get a value first, to show that a refusal keeps the old value.
    // "cheatmode" has none and must stay unset.
    SetSetting("downloadurl", "http://file.test/");
    SetSetting("computerid", "42");
    StoreCommandLineSettings(
        "game.exe -options=music=0&downloadurl=javascript:x&computerid=7&cheatmode=1&"
        "sound=1 --cheat CODE");
    // The second argument comes back when the key is absent, so "?" tells a missing key from an
    // empty value.
    EXPECT_STREQ("0", GetSetting("music", "?").CStr());
    EXPECT_STREQ("1", GetSetting("sound", "?").CStr());
    EXPECT_STREQ("http://file.test/", GetSetting("downloadurl", "?").CStr());
    EXPECT_STREQ("42", GetSetting("computerid", "?").CStr());
    EXPECT_STREQ("?", GetSetting("cheatmode", "?").CStr());
    EXPECT_STREQ("CODE", GetSetting("cheatcode", "?").CStr());
    ClearSettings();
    StoreCommandLineSettings("game.exe -tpz");
    EXPECT_STREQ("?", GetSetting("cheatcode", "?").CStr());
    ClearSettings();
}

TEST(CommandLineTest, CheatCodeStartsEightCharactersAfterTheSwitch) {
    // The switch has seven characters, and the eighth is skipped whatever it is: a space, "=" and
    // "X" all lead to "ABC". With two spaces the code would start on the second, which ends it at
    // once.
    struct Case {
        const char* line;
        const char* code;
    } cases[] = {
        {"game.exe --cheat ABC", "ABC"},
        {"game.exe --cheat ABC -tpz", "ABC"},
        {"game.exe --cheat=ABC", "ABC"},
        {"--cheatXABC", "ABC"},
        {"game.exe --cheat", ""},      // nothing after the switch
        {"game.exe --cheat ", ""},     // only the separator
        {"game.exe --cheat  X", ""},   // the code ends at the first space
        {"game.exe", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.code, GetCheatCode(c.line).CStr()) << c.line;
}

TEST(CommandLineTest, HostWindowHandleIsHexadecimal) {
    // Presence and value are separate answers: "-wnd=zz" counts as present with handle 0, and so
    // do nine digits, which overflow 32 bits.
    struct Case {
        const char* line;
        bool present;
        uint32_t handle;
    } cases[] = {
        {"game.exe -wnd=1A2B", true, 0x1A2B},
        {"game.exe -wnd=0x1a2b -tpz", true, 0x1A2B},
        {"game.exe -wnd=0", true, 0},
        {"game.exe -wnd=", true, 0},
        {"game.exe -wnd=zz", true, 0},
        {"game.exe -wnd=FFFFFFFF", true, 0xFFFFFFFFu},
        {"game.exe -wnd=123456789", true, 0},  // more than 32 bits
        {"game.exe", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects this value, so a present switch that leaves the handle unwritten shows
        // as a mismatch.
        uint32_t handle = 0xDEAD;
        EXPECT_EQ(c.present, ParseHostWindowSwitch(c.line, &handle)) << c.line;
        if (c.present) {
            EXPECT_EQ(c.handle, handle) << c.line;
        }
    }
}

TEST(CommandLineTest, WorkingFolderSwitch) {
    char folder[16];
    EXPECT_EQ(kSwitchCopied, GetWorkingFolderSwitch("a -wd=\"C:\\my dir\" b", folder, sizeof(folder)));
    EXPECT_STREQ("C:\\my dir", folder);
    // Without quotes the value ends at the first blank, so " dir" is left out.
    EXPECT_EQ(kSwitchCopied, GetWorkingFolderSwitch("a -wd=C:\\my dir", folder, sizeof(folder)));
    EXPECT_STREQ("C:\\my", folder);
    // With no closing quote the value runs to the end of the line; its 15 characters and the
    // terminator just fill the buffer.
    EXPECT_EQ(kSwitchCopied, GetWorkingFolderSwitch("-wd=\"unclosed to end", folder, sizeof(folder)));
    EXPECT_STREQ("unclosed to end", folder);
    EXPECT_EQ(kSwitchAbsent, GetWorkingFolderSwitch("a b", folder, sizeof(folder)));
    // 15 characters fit a 16-byte buffer, 16 do not; nothing is cut.
    EXPECT_EQ(kSwitchCopied, GetWorkingFolderSwitch("-wd=123456789012345", folder, sizeof(folder)));
    EXPECT_STREQ("123456789012345", folder);
    EXPECT_EQ(kSwitchTooLong, GetWorkingFolderSwitch("-wd=1234567890123456", folder, sizeof(folder)));
    // A value that is too long empties the buffer, so the previous call's text can't pass for a
    // result.
    EXPECT_STREQ("", folder);
}

TEST(CommandLineTest, HostProgramSwitch) {
    // Room for 11 characters and the terminator, so the 12 of "abcdefghijkl" are one too many.
    char program[12];
    EXPECT_EQ(kSwitchCopied, GetHostProgramSwitch("-wnd=1 -host=rec.exe x", program, sizeof(program)));
    EXPECT_STREQ("rec.exe", program);
    // A quoted path (a browser without a short path) is read whole.
    EXPECT_EQ(kSwitchCopied, GetHostProgramSwitch("-host=\"C:\\a b\\c\" -x", program, sizeof(program)));
    EXPECT_STREQ("C:\\a b\\c", program);
    EXPECT_EQ(kSwitchCopied, GetHostProgramSwitch("-tpz -host=\"a b", program, sizeof(program)));
    EXPECT_STREQ("a b", program);
    // An empty value, quoted or not, answers as absent here, whereas "-wnd=" with nothing behind
    // it counts as present.
    EXPECT_EQ(kSwitchAbsent, GetHostProgramSwitch("-host=\"\" x", program, sizeof(program)));
    EXPECT_EQ(kSwitchTooLong, GetHostProgramSwitch("-host=\"abc defghijkl\"", program, sizeof(program)));
    EXPECT_EQ(kSwitchAbsent, GetHostProgramSwitch("-host= x", program, sizeof(program)));
    EXPECT_EQ(kSwitchAbsent, GetHostProgramSwitch("-wnd=1", program, sizeof(program)));
    EXPECT_EQ(kSwitchTooLong, GetHostProgramSwitch("-host=abcdefghijkl", program, sizeof(program)));
    EXPECT_STREQ("", program);
}
