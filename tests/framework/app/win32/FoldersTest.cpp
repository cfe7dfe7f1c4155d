/*
 * Checks the shell folder helpers against the real file system and compares their results with
 * paths built separately from the Windows shell API. The shared fixture starts each test with
 * empty settings and a unique game folder name, and remembers the folders a test causes to be
 * made. Tests register a parent folder before its child, because clean-up walks that list
 * backwards and can remove only empty directories.
 */
#include "framework/app/win32/Folders.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/Settings.h"
#include "tests/framework/core/ScratchFiles.h"

namespace {

// Passing TRUE makes Windows create the folder if it is absent. A successful result ends in one
// backslash, even for a drive root, so callers can append a name directly or drop the last
// character; failure gives an empty string.
std::string ShellFolderPath(int csidl) {
    char path[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE)) return std::string();
    std::string s = path;
    if (!s.empty() && s.back() != '\\') s += '\\';
    return s;
}

// The C library's stat refuses a folder name that ends in a backslash.
std::string NoSlash(std::string s) {
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettings();
        game_ = scratch::UniqueName("VelmFolders");
    }
    void TearDown() override {
        // Children first; a publisher folder others still use stays.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryA(it->c_str());
        ClearSettings();
    }
    // Registering the same folder twice does no harm: the second removal fails and its result is
    // ignored.
    void WillRemove(const std::string& folder) { made_.push_back(folder); }

    std::string game_;
    std::vector<std::string> made_;
};

// The spaces and the length of the name rule it out as an 8.3 name, so a converted path must be
// shorter and free of spaces. This needs a volume that generates short names.
TEST_F(FoldersTest, ShortPathsReplaceLongNamesInPlaceOrLeaveThemAlone) {
    std::string longName = "Long Folder Name " + game_;
    ASSERT_TRUE(scratch::MakeFolder(longName));
    WillRemove(longName);
    std::string full = GetFullPath(longName.c_str()).CStr();

    char path[MAX_PATH];
    std::strcpy(path, full.c_str());
    GetShortPath(path, sizeof path);
    EXPECT_EQ(nullptr, std::strchr(path, ' ')) << path;
    EXPECT_LT(std::strlen(path), full.size());
    EXPECT_TRUE(scratch::IsFolder(path)) << path;

    // Too small for the short form, or no such path: unchanged.
    char small[MAX_PATH];
    std::strcpy(small, full.c_str());
    GetShortPath(small, 4);
    EXPECT_EQ(full, std::string(small));
    std::strcpy(small, "no such folder here");
    GetShortPath(small, sizeof small);
    EXPECT_STREQ("no such folder here", small);
}

TEST_F(FoldersTest, TheDesktopFolderComesWithoutATrailingBackslash) {
    std::string desktop = ShellFolderPath(CSIDL_DESKTOP);
    ASSERT_FALSE(desktop.empty());
    desktop.pop_back();

    char out[MAX_PATH];
    ASSERT_EQ(0, GetSpecialFolder(out, sizeof out));
    EXPECT_EQ(desktop, std::string(out));
    EXPECT_TRUE(scratch::IsFolder(out));

    // Exactly the room for the folder, its backslash and the NUL, and one less.
    const int32_t needed = static_cast<int32_t>(desktop.size()) + 2;
    // For an 18-character desktop path, needed is 20: a size of 20 succeeds, while 19 returns 20,
    // although the path without its backslash would fit.
    EXPECT_EQ(0, GetSpecialFolder(out, needed));
    EXPECT_EQ(needed, GetSpecialFolder(out, needed - 1));
    char tiny[8];
    EXPECT_EQ(needed, GetSpecialFolder(tiny, sizeof tiny));
    // A refused call still leaves a terminated prefix: eight bytes hold seven characters and the
    // NUL.
    EXPECT_EQ(desktop.substr(0, 7), std::string(tiny));
    EXPECT_EQ(-1, GetSpecialFolder(nullptr, 100));
}

TEST_F(FoldersTest, AppDataFoldersAreMadeUnderThePublisherFolder) {
    struct Case {
        bool allUsers;
        int csidl;
    };
    for (Case c : {Case{false, CSIDL_APPDATA}, Case{true, CSIDL_COMMON_APPDATA}}) {
        std::string base = ShellFolderPath(c.csidl);
        std::string expected = base + "Quorvane\\" + game_ + "\\";
        char out[MAX_PATH];
        ASSERT_EQ(0, GetAppDataFolder(c.allUsers, game_.c_str(), out, sizeof out));
        WillRemove(base + "Quorvane");
        WillRemove(expected);
        EXPECT_EQ(expected, std::string(out));
        EXPECT_TRUE(scratch::IsFolder(NoSlash(expected)));
    }
}

TEST_F(FoldersTest, APlainPublisherSettingNamesTheFolderAndAnythingElseIsIgnored) {
    std::string base = ShellFolderPath(CSIDL_APPDATA);
    std::string publisher = scratch::UniqueName("VelmPublisher");
    struct Case {
        std::string setting;
        std::string folder;
    };
    // Only a single plain folder name is accepted; dots, separators, a drive or an empty setting
    // fall back to the default. The last five cases share one path, so the call must also succeed
    // when the folder already exists.
    const Case cases[] = {
        {publisher, publisher},
        {"..", "Quorvane"},
        {"..\\..\\Escaped", "Quorvane"},
        {"C:\\Elsewhere", "Quorvane"},
        {"a/b", "Quorvane"},
        {"", "Quorvane"},
    };
    for (const Case& c : cases) {
        SetSetting(str("publisher"), str(c.setting.c_str()));
        char out[MAX_PATH];
        ASSERT_EQ(0, GetAppDataFolder(false, game_.c_str(), out, sizeof out)) << c.setting;
        std::string expected = base + c.folder + "\\" + game_ + "\\";
        EXPECT_EQ(expected, std::string(out)) << c.setting;
        WillRemove(base + c.folder);
        WillRemove(expected);
    }
}

TEST_F(FoldersTest, AppDataRefusesBadGameFoldersAndTooSmallBuffers) {
    char out[MAX_PATH];
    for (const char* bad : {"", ".", "..", "a\\b", "../up", "C:x"}) {
        EXPECT_EQ(-1, GetAppDataFolder(false, bad, out, sizeof out)) << bad;
    }
    EXPECT_EQ(-1, GetAppDataFolder(false, nullptr, out, sizeof out));
    EXPECT_EQ(-1, GetAppDataFolder(false, game_.c_str(), nullptr, 100));

    std::string expected = ShellFolderPath(CSIDL_APPDATA) + "Quorvane\\" + game_ + "\\";
    // Here the trailing backslash is part of the result, so only the NUL is added to the length.
    const int32_t needed = static_cast<int32_t>(expected.size()) + 1;
    EXPECT_EQ(needed, GetAppDataFolder(false, game_.c_str(), out, needed - 1));
    // The game name is unique, so a folder found here could only come from the refused call: the
    // size has to be checked before anything is created.
    EXPECT_FALSE(scratch::Exists(NoSlash(expected)));
    EXPECT_EQ(needed, GetAppDataFolder(false, game_.c_str(), out, 10));
    EXPECT_FALSE(scratch::Exists(NoSlash(expected)));
}

TEST_F(FoldersTest, GetFolderPicksTheFolderById) {
    char out[MAX_PATH];
    // Id 0 is CSIDL_DESKTOP, whose result carries no trailing backslash, unlike the two
    // application data folders below.
    ASSERT_TRUE(GetFolder(0, out, game_.c_str(), sizeof out));
    std::string desktop = ShellFolderPath(CSIDL_DESKTOP);
    desktop.pop_back();
    EXPECT_EQ(desktop, std::string(out));

    std::string user = ShellFolderPath(CSIDL_APPDATA) + "Quorvane\\" + game_ + "\\";
    std::string common = ShellFolderPath(CSIDL_COMMON_APPDATA) + "Quorvane\\" + game_ + "\\";
    ASSERT_TRUE(GetFolder(CSIDL_APPDATA, out, game_.c_str(), sizeof out));
    WillRemove(ShellFolderPath(CSIDL_APPDATA) + "Quorvane");
    WillRemove(user);
    EXPECT_EQ(user, std::string(out));
    ASSERT_TRUE(GetFolder(CSIDL_COMMON_APPDATA, out, game_.c_str(), sizeof out));
    WillRemove(ShellFolderPath(CSIDL_COMMON_APPDATA) + "Quorvane");
    WillRemove(common);
    EXPECT_EQ(common, std::string(out));
    // A buffer that is too small gives plain false here, not the size needed.
    EXPECT_FALSE(GetFolder(CSIDL_APPDATA, out, game_.c_str(), 5));
}

}  // namespace
