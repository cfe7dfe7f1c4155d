// The unpacking callback: names from the archive become paths inside the
// extraction folder, or are skipped.
#include <windows.h>
#include <setupapi.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ControlTestSupport.h"

using controltest::PathExists;
using controltest::UniqueName;
using controltest::WorkPath;

TEST(CabinetFileCallbackTest, NamesInTheArchive) {
    const std::string folder = WorkPath(UniqueName("unpack")) + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    struct Case {
        std::string name;
        UINT expected;
    };
    const Case cases[] = {
        {"velmtwoweb.exe", FILEOP_DOIT},
        {"assets\\settings.xml", FILEOP_DOIT},
        {"assets\\deep\\er\\file.bin", FILEOP_DOIT},
        {"..\\evil.exe", FILEOP_SKIP},
        {"assets\\..\\..\\evil.exe", FILEOP_SKIP},
        {"\\evil.exe", FILEOP_SKIP},
        {"C:\\evil.exe", FILEOP_SKIP},
        {"C:evil.exe", FILEOP_SKIP},
        {"a:b", FILEOP_SKIP},
        {"", FILEOP_SKIP},
        {std::string(MAX_PATH, 'n'), FILEOP_SKIP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        FILE_IN_CABINET_INFO_A info;
        std::memset(&info, 0, sizeof info);
        info.NameInCabinet = c.name.c_str();
        strcpy(info.FullTargetName, "untouched");
        const UINT result = CabinetFileCallback(const_cast<char*>(folder.c_str()),
                                                SPFILENOTIFY_FILEINCABINET,
                                                reinterpret_cast<UINT_PTR>(&info), 0);
        EXPECT_EQ(result, c.expected);
        if (c.expected == FILEOP_DOIT) {
            EXPECT_EQ(std::string(info.FullTargetName), folder + c.name);
            // The folders on the way exist; the file itself is not made.
            const std::string target = info.FullTargetName;
            EXPECT_TRUE(PathExists(target.substr(0, target.rfind('\\') + 1)));
            EXPECT_FALSE(PathExists(target));
        } else {
            EXPECT_STREQ(info.FullTargetName, "untouched");
        }
    }
    // Other notifications are answered with NO_ERROR.
    EXPECT_EQ(CabinetFileCallback(const_cast<char*>(folder.c_str()), SPFILENOTIFY_FILEEXTRACTED, 0, 0),
              static_cast<UINT>(NO_ERROR));
    EXPECT_EQ(CabinetFileCallback(const_cast<char*>(folder.c_str()), SPFILENOTIFY_NEEDNEWCABINET, 0, 0),
              static_cast<UINT>(NO_ERROR));
    EXPECT_FALSE(PathExists(WorkPath("evil.exe")));
    EXPECT_TRUE(RemoveExtractFolder(folder));
    EXPECT_FALSE(PathExists(folder));
}

TEST(CabinetFileCallbackTest, ExtractFoldersAreFreshPerCall) {
    const std::string temp = WorkPath(UniqueName("fresh")) + "\\";
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    const std::string a = CreateExtractFolder(temp);
    const std::string b = CreateExtractFolder(temp);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(PathExists(b));
    // A temporary folder too deep for the name gives no folder.
    EXPECT_EQ(CreateExtractFolder(temp + std::string(250, 'd') + "\\"), "");
    EXPECT_TRUE(RemoveExtractFolder(a));
    EXPECT_TRUE(RemoveExtractFolder(b));
    EXPECT_TRUE(RemoveExtractFolder(temp));
}
