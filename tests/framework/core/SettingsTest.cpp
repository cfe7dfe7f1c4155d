/*
 * Tests the process-wide settings store: lookup with a default, flag reading, the change hook, and
 * the cheat mode derived from three other settings. The fixture clears the store and removes the
 * hook before and after each test, because both outlive a test. Cheat codes are not hard-coded:
 * the fixture enciphers a computer id with TBlowfish, and the store must arrive at that same id
 * again before it turns the mode on.
 */
#include "framework/core/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/TBlowfish.h"

namespace {

std::vector<std::string> gHookCalls;
std::string gCheatModeSeenByHook;

// The hook is a plain function without state of its own, so it records into the two globals;
// reading a setting from inside it shows what the store holds at that moment.
void RecordingHook(const str& key, const str& value) {
    gHookCalls.push_back(std::string(key.CStr()) + "=" + value.CStr());
    gCheatModeSeenByHook = GetSetting(str("cheatmode"), str("<absent>")).CStr();
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettings();
        SetSettingChangedHook(nullptr);
        gHookCalls.clear();
        gCheatModeSeenByHook.clear();
    }
    void TearDown() override {
        SetSettingChangedHook(nullptr);
        ClearSettings();
    }

    // The base64 cheat code that unlocks the computer id under key.
    static std::string CheatCodeFor(const char* computerId, const char* key) {
        TBlowfish cipher{str(key)};
        const uint8_t* plain = reinterpret_cast<const uint8_t*>(computerId);
        int32_t n = static_cast<int32_t>(std::string(computerId).size());
        // The first call, with no output buffer, asks for the size; the second fills the buffer.
        // The result is read up to its NUL, so that size has to count the terminator.
        std::vector<uint8_t> text(static_cast<size_t>(cipher.Encrypt(plain, n, nullptr, 0, true)));
        cipher.Encrypt(plain, n, text.data(), static_cast<int32_t>(text.size()), true);
        return reinterpret_cast<const char*>(text.data());
    }

    static std::string Get(const char* key) {
        return GetSetting(str(key), str("<absent>")).CStr();
    }
};

TEST_F(SettingsTest, LaterValuesReplaceEarlierOnesAndReadsNeverInsert) {
    EXPECT_EQ("fallback", std::string(GetSetting(str("locale"), str("fallback")).CStr()));
    EXPECT_EQ(0u, GetAllSettings().count(str("locale")));

    SetSetting(str("locale"), str("en"));
    SetSetting(str("locale"), str("de"));
    EXPECT_EQ("de", Get("locale"));
    EXPECT_EQ(1u, GetAllSettings().size());

    ClearSettings();
    EXPECT_EQ("<absent>", Get("locale"));
}

TEST_F(SettingsTest, FlagsReadTheValueAsADecimalInteger) {
    struct Case {
        const char* value;
        bool flag;
    };
    // Leading blanks are skipped and reading stops at the first non-digit: " 2x" gives 2 and is
    // true, "0x1" stops at the x with 0 and is false.
    const Case cases[] = {
        {"1", true}, {"0", false}, {"", false}, {"abc", false},
        {" 2x", true}, {"-1", true}, {"00", false}, {"0x1", false},
    };
    for (const Case& c : cases) {
        SetSetting(str("firstpeek"), str(c.value));
        EXPECT_EQ(c.flag, GetSettingFlag(str("firstpeek"))) << "'" << c.value << "'";
    }
    EXPECT_FALSE(GetSettingFlag(str("never set")));
}

TEST_F(SettingsTest, TheHookSeesEveryChangeAfterTheCheatModeIsDerived) {
    SetSetting(str("computerid"), str("QmXoPbNcWdRaYeTf"));
    SetSetting(str("cheatcode"), str(CheatCodeFor("QmXoPbNcWdRaYeTf", "Kx4pLm8nQr2s").c_str()));
    SetSettingChangedHook(RecordingHook);
    SetSetting(str("encryptionkey"), str("Kx4pLm8nQr2s"));
    SetSetting(str("vsync"), str("1"));
    // Setting the key also changes cheatmode, but that derived change makes no hook call of its
    // own, hence two calls and not three.
    ASSERT_EQ(2u, gHookCalls.size());
    EXPECT_EQ("encryptionkey=Kx4pLm8nQr2s", gHookCalls[0]);
    EXPECT_EQ("vsync=1", gHookCalls[1]);
    EXPECT_EQ("1", gCheatModeSeenByHook);

    SetSettingChangedHook(nullptr);
    SetSetting(str("vsync"), str("0"));
    EXPECT_EQ(2u, gHookCalls.size());
}

TEST_F(SettingsTest, CheatModeFollowsTheCodeTheKeyAndTheComputer) {
    const char* kId = "QmXoPbNcWdRaYeTf";
    const char* kKey = "Kx4pLm8nQr2s";
    const std::string code = CheatCodeFor(kId, kKey);
    SetSetting(str("computerid"), str(kId));
    SetSetting(str("cheatmode"), str("0"));  // as "settings.xml" ships it

    // The code alone changes nothing until the game sets the key.
    SetSetting(str("cheatcode"), str(code.c_str()));
    EXPECT_EQ("0", Get("cheatmode"));
    SetSetting(str("encryptionkey"), str(kKey));
    EXPECT_EQ("1", Get("cheatmode"));

    struct Case {
        std::string cheatCode;
        const char* key;
        const char* cheatMode;
    };
    const Case cases[] = {
        {code, kKey, "1"},
        {code, "Zz9yXw8vUt7s", "0"},                             // another key
        {CheatCodeFor("AnotherComputerX", kKey), kKey, "0"},     // another computer
        {"!!not base64 at all!!", kKey, "0"},
    };
    // Each case starts from the state the one before left. In the third, restoring the key matches
    // the old code again and gives 1, so the final 0 comes from the new code.
    for (const Case& c : cases) {
        SetSetting(str("encryptionkey"), str(c.key));
        SetSetting(str("cheatcode"), str(c.cheatCode.c_str()));
        EXPECT_EQ(c.cheatMode, Get("cheatmode")) << c.cheatCode << " / " << c.key;
    }

    // With the code or the key empty, the mode keeps its last value.
    SetSetting(str("cheatcode"), str(code.c_str()));
    SetSetting(str("encryptionkey"), str(kKey));
    SetSetting(str("cheatcode"), str(""));
    EXPECT_EQ("1", Get("cheatmode"));
}

TEST_F(SettingsTest, ACodeThatDeciphersToNothingNeverMatchesAMissingComputerId) {
    const char* kKey = "Kx4pLm8nQr2s";
    // Starting from 1, the final 0 can only come from a check that ran and refused the code.
    SetSetting(str("cheatmode"), str("1"));
    // An empty plain text enciphers to one block of padding: it deciphers to "".
    SetSetting(str("cheatcode"), str(CheatCodeFor("", kKey).c_str()));
    SetSetting(str("encryptionkey"), str(kKey));
    EXPECT_EQ("<absent>", Get("computerid"));
    EXPECT_EQ("0", Get("cheatmode"));
}

// The flag outlives ClearSettings, so TearDown leaves it set for tests that run later in the same
// process.
TEST_F(SettingsTest, LegacyLineWrapIsSetByAnyValueAndSurvivesClearing) {
    SetSetting(str("legacylinewrap"), str("0"));
    EXPECT_TRUE(IsLegacyLineWrap());
    ClearSettings();
    EXPECT_TRUE(IsLegacyLineWrap());
}

}  // namespace
