// Files of the script library in the user folder: writing and reading by
// name, names that try to leave the folder, and the save-file listing.
#include <gtest/gtest.h>

#include "game/program/UserFiles.h"
#include "game/script/KesLibrary.h"
#include "tests/game/GameLibraryTestSupport.h"

namespace {

class UserFilesTest : public GameLibraryTest {
protected:
    void SetUp() override {
        GameLibraryTest::SetUp();
        MakeFolders();
        RegisterKesLibrary();
    }

    std::string ReadDisk(const std::string& path) {
        std::string text;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            char block[256];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
            std::fclose(file);
        }
        return text;
    }
};

TEST_F(UserFilesTest, WritesAndReadsWholeTextFiles) {
    Run("kesWriteToFile('notes.txt', 'first\\nsecond')");
    EXPECT_EQ("first\nsecond", Eval("kesReadFromFile('notes.txt')"));
    EXPECT_NE(std::string::npos, ReadDisk(userFolder + "/notes.txt").find("second"));
    Run("kesWriteToFile('notes.txt', 'short')");  // truncates
    EXPECT_EQ("short", Eval("kesReadFromFile('notes.txt')"));
    EXPECT_EQ("", Eval("kesReadFromFile('missing.txt')"));

    // Longer than one read block, and a NUL byte ends the text of its block.
    const std::string longText(3000, 'x');
    ASSERT_TRUE(WriteUserFile("long.txt", longText.c_str()));
    EXPECT_EQ(longText, std::string(ReadUserFile("long.txt").CStr()));
    MakeFile(userFolder + "/zero.txt", std::string("abc\0def", 7));
    EXPECT_EQ("abc", Eval("kesReadFromFile('zero.txt')"));
}

TEST_F(UserFilesTest, NamesOutsideTheUserFolderAreRefused) {
    // A file beside the user folder that a climbing name would reach.
    const std::string outside = scratch::UniqueName("outside");
    folders.push_back(outside);
    scratch::MakeFolder(outside);
    MakeFile(outside + "/secret.txt", "secret");
    const std::string climb = "../" + outside + "/secret.txt";
    const std::string absolute = std::filesystem::absolute(outside + "/secret.txt").string();
    for (const std::string& name : {climb, absolute, std::string("sub/../../") + outside + "/secret.txt",
                                    std::string("C:/windows/win.ini"), std::string("..\\") + outside + "\\secret.txt"}) {
        EXPECT_FALSE(WriteUserFile(name.c_str(), "overwritten")) << name;
        EXPECT_STREQ("", ReadUserFile(name.c_str()).CStr()) << name;
    }
    EXPECT_EQ("secret", ReadDisk(outside + "/secret.txt"));
    EXPECT_FALSE(scratch::Exists("C:/windows/win.ini") && ReadDisk("C:/windows/win.ini") == "overwritten");
    // A sub-folder of the user folder is fine.
    EXPECT_TRUE(WriteUserFile("saves/inner.txt", "inner"));
    EXPECT_STREQ("inner", ReadUserFile("saves/inner.txt").CStr());
}

// The listing's cursor lasts for the whole run, so one test walks it.
TEST_F(UserFilesTest, SaveListingNamesEachSaveFileOnceThenNothing) {
    MakeFile(userFolder + "/alpha.velm2", "a");
    MakeFile(userFolder + "/beta.txt", "b");
    MakeFile(userFolder + "/gamma.velm2", "c");
    MakeFile(userFolder + "/gamma.velm2.bak", "c");
    MakeFile(userFolder + "/deep/delta.velm2", "d");  // sub-folders are not listed
    Scan();
    EXPECT_EQ("alpha", Eval("kesNextSaveFileName()"));
    EXPECT_EQ("gamma", Eval("kesNextSaveFileName()"));
    EXPECT_EQ("", Eval("kesNextSaveFileName()"));
    EXPECT_EQ("", Eval("kesNextSaveFileName()"));
    // A name that sorts after the cursor appears later.
    MakeFile(userFolder + "/zeta.velm2", "z");
    Scan();
    EXPECT_EQ("zeta", Eval("kesNextSaveFileName()"));
    EXPECT_EQ("", Eval("kesNextSaveFileName()"));
}

}  // namespace
