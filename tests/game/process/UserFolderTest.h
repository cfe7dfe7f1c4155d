// The fixture of the tour tests: the program's user folder, where a run
// writes its record and screenshots, and the screenshots read back.
#ifndef VELM_TESTS_GAME_PROCESS_USERFOLDERTEST_H
#define VELM_TESTS_GAME_PROCESS_USERFOLDERTEST_H

#include <gtest/gtest.h>

#include <string>

#include "tests/game/process/GameProcess.h"

class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        mUserFolder = gameprocess::UserFolder();
        ASSERT_FALSE(mUserFolder.empty());
    }

    std::string UserFile(const std::string& name) const { return mUserFolder + "\\" + name; }
    // Removes what an earlier run left under the name.
    void DeleteUserFile(const std::string& name) const { DeleteFileA(UserFile(name).c_str()); }

    // Reads a screenshot the run left, of the screen's size.
    void Shot(const std::string& name, gameprocess::Picture* picture) const {
        ASSERT_TRUE(gameprocess::ReadBmp(UserFile(name), picture)) << name;
        ASSERT_EQ(gameprocess::kScreenWidth, picture->width);
        ASSERT_EQ(gameprocess::kScreenHeight, picture->height);
    }

    std::string mUserFolder;
};

#endif  // VELM_TESTS_GAME_PROCESS_USERFOLDERTEST_H
