/*
 * Checks that GetFullPath resolves against the process's current folder, with backslashes and ".."
 * folded away.
 */
#include "framework/core/files/win32/FullPath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

TEST(FullPathTest, FullPathsResolveAgainstTheCurrentFolder) {
    char current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    EXPECT_EQ(std::string(current) + "\\some\\file.txt",
              std::string(GetFullPath("some/file.txt").CStr()));
    EXPECT_EQ(std::string(current) + "\\b", std::string(GetFullPath("a\\..\\b").CStr()));
    EXPECT_STREQ("", GetFullPath(nullptr).CStr());
    // 400 characters are more than MAX_PATH (260), which gives an empty string, as null does.
    EXPECT_STREQ("", GetFullPath(std::string(400, 'n').c_str()).CStr());
}

}  // namespace
