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

TEST(ExtractionPathsTest, FolderNamesGiveBackTheirProcess) {
    struct Case {
        std::string name;
        bool parsed;
        uint32_t processId;
    };
    const Case cases[] = {
        {ExtractFolderName(1234, 7), true, 1234},
        {ExtractFolderName(0xFFFFFFFFu, 0xFFFFFFFFu), true, 0xFFFFFFFFu},
        {"qv_Velmora2Web.1.0.0.10-0-0", true, 0},
        {"qv_Velmora2Web.1.0.0.10", false, 0},          // the stem alone
        {"qv_Velmora2Web.1.0.0.10-12", false, 0},       // no serial
        {"qv_Velmora2Web.1.0.0.10-12-", false, 0},
        {"qv_Velmora2Web.1.0.0.10--3", false, 0},
        {"qv_Velmora2Web.1.0.0.10-12-3x", false, 0},    // text after the serial
        {"qv_Velmora2Web.1.0.0.10-4294967296-1", false, 0},  // beyond 32 bits
        {"qv_Velmora2Web.1.0.0.10-99999999999-1", false, 0},
        {"qv_Velmora2Web.1.0.0.9-12-3", false, 0},      // another version's folder
        {"qv_Velmora2Web.1.0.0.10-+12-3", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t processId = 0xDEADu;
        EXPECT_EQ(ParseExtractFolderName(c.name, &processId), c.parsed) << c.name;
        if (c.parsed) {
            EXPECT_EQ(processId, c.processId) << c.name;
        }
    }
}
