/*
 * Runs the iterator over real folders and files on disk and compares what it reports with what was
 * made. Each test builds its tree under root_ through Folder and File, which note every path in
 * made_, and TearDown deletes those paths again. A folder must therefore be made before its
 * contents, because removal runs in reverse. List gathers a listing into a map, so the
 * expectations do not depend on the order of the entries.
 */
#include "framework/core/files/TDirectoryIterator.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

#include "tests/framework/core/ScratchFiles.h"

namespace {

class TDirectoryIteratorTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = scratch::UniqueName("diriter"); }

    void TearDown() override {
        // Newest first, so a folder is empty when its turn comes: sub1/deeper.txt goes before
        // sub1, and root_ goes last.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            // made_ does not tell files from folders, so what RemoveFolder cannot remove is tried
            // as a file.
            if (!scratch::RemoveFolder(*it)) std::remove(it->c_str());
        }
    }

    void Folder(const std::string& path) {
        // A failed ASSERT leaves only this helper, before the push_back; the test itself goes on.
        ASSERT_TRUE(scratch::MakeFolder(path)) << path;
        made_.push_back(path);
    }
    void File(const std::string& path) {
        ASSERT_TRUE(scratch::WriteAll(path, "x")) << path;
        made_.push_back(path);
    }

    // Every entry the iterator reports, name -> is folder.
    static std::map<std::string, bool> List(TDirectoryIterator& it, bool withFolders) {
        std::map<std::string, bool> entries;
        str name;
        bool isFolder = false;
        while (it.Next(&name, withFolders ? &isFolder : nullptr)) {
            // Checked before the store below, because the map would silently merge a repeated
            // name.
            EXPECT_EQ(0u, entries.count(name.CStr())) << "reported twice: " << name.CStr();
            entries[name.CStr()] = withFolders ? isFolder : false;
        }
        return entries;
    }

    std::string root_;
    std::vector<std::string> made_;
};

TEST_F(TDirectoryIteratorTest, ListsFilesAndFoldersButNeverTheDotEntries) {
    Folder(root_);
    File(root_ + "/a.txt");
    File(root_ + "/b.dat");
    Folder(root_ + "/sub1");
    Folder(root_ + "/sub2");
    // Missing from the expected map on purpose: a listing does not descend into subfolders.
    File(root_ + "/sub1/deeper.txt");

    const std::map<std::string, bool> all = {
        {"a.txt", false}, {"b.dat", false}, {"sub1", true}, {"sub2", true}};
    // The folder must list the same with and without a trailing slash.
    for (const std::string& folder : {root_, root_ + "/"}) {
        TDirectoryIterator it(folder.c_str());
        EXPECT_EQ(all, List(it, true)) << folder;
        str name;
        bool isFolder;
        EXPECT_FALSE(it.Next(&name, &isFolder));  // ended, and stays ended
    }

    // Without isFolder, folders are skipped.
    TDirectoryIterator files(root_.c_str());
    const std::map<std::string, bool> onlyFiles = {{"a.txt", false}, {"b.dat", false}};
    EXPECT_EQ(onlyFiles, List(files, false));

    // Open starts over; Open(null) ends the listing.
    files.Open(root_.c_str());
    EXPECT_EQ(onlyFiles, List(files, false));
    files.Open(root_.c_str());
    files.Open(nullptr);
    EXPECT_FALSE(files.Next(nullptr, nullptr));
}

TEST_F(TDirectoryIteratorTest, ListsNothingForMissingEmptyOrFolderOnlyListings) {
    Folder(root_);
    Folder(root_ + "/only");
    Folder(root_ + "/folders");
    Folder(root_ + "/only/empty");

    str name;
    TDirectoryIterator onlyFolders(root_.c_str());
    // Four folders and no file: with a null isFolder the first call must already report the end.
    EXPECT_FALSE(onlyFolders.Next(&name, nullptr));

    TDirectoryIterator empty((root_ + "/only/empty").c_str());
    bool isFolder;
    EXPECT_FALSE(empty.Next(&name, &isFolder));

    TDirectoryIterator missing((root_ + "/no such folder").c_str());
    EXPECT_FALSE(missing.Next(&name, &isFolder));
}

TEST_F(TDirectoryIteratorTest, ANameTooLongToUseWholeListsNothing) {
    Folder(root_);
    File(root_ + "/a.txt");
    // Names the same folder, but is longer than 255 characters: cutting it
    // would name another folder, so it lists nothing at all.
    std::string longName = root_;
    while (longName.size() <= 255) longName += "/.";
    str name;
    bool isFolder;
    TDirectoryIterator it(longName.c_str());
    EXPECT_FALSE(it.Next(&name, &isFolder));
}

}  // namespace
