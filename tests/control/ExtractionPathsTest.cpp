#include "control/ExtractionPaths.h"

#include <gtest/gtest.h>

TEST(ExtractionPathsTest, FolderNameCarriesProcessAndSerial) {
    EXPECT_EQ(ExtractFolderName(1234, 1), "qv_Velmora2Web.1.0.0.10-1234-1");
    EXPECT_EQ(ExtractFolderName(4294967295u, 17), "qv_Velmora2Web.1.0.0.10-4294967295-17");
}

TEST(ExtractionPathsTest, ArchiveNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"velmtwoweb.exe", true},
        {"assets\\settings.xml", true},
        {"assets\\sub\\deep.bin", true},
        {"a..b.txt", true},
        {".hidden", true},
        {"", false},
        {"..", false},
        {"..\\evil.exe", false},
        {"assets\\..\\..\\evil.exe", false},
        {"assets/../evil.exe", false},
        {"assets\\..", false},
        {"\\Windows\\evil.dll", false},
        {"/etc/evil", false},
        {"C:\\evil.exe", false},
        {"C:evil.exe", false},
        {"file.txt:stream", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeArchiveName(c.name), c.safe) << c.name;
    }
}

TEST(ExtractionPathsTest, JoinedPathsMustFitWithTheirNul) {
    const std::string folder = "C:\\t\\";
    std::string path;
    ASSERT_TRUE(JoinExtractPath(folder, "a.txt", &path));
    EXPECT_EQ(path, "C:\\t\\a.txt");
    const std::string fits(kMaxPathBytes - 1 - folder.size(), 'n');
    EXPECT_TRUE(JoinExtractPath(folder, fits, &path));
    EXPECT_EQ(path.size(), kMaxPathBytes - 1);
    EXPECT_FALSE(JoinExtractPath(folder, fits + "n", &path));
}
