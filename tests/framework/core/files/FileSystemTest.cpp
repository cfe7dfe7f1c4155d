/*
 * Exercises the path from a virtual file name to its bytes: InitFileSystem fills a map of names
 * from the disk folders and packages, ResolveFileName turns a name into a location, and FileOpen
 * reads or writes there. The tests put their files in place before calling InitFileSystem, since
 * the scan records what exists at that moment. Names with a "user:", "common:", "desktop:" or "::"
 * prefix can also be reached without a scan. The fixture resets the map, settings, platform and
 * working folder around each test, so nothing carries over.
 */
#include "framework/core/files/FileSystem.h"

#include <gtest/gtest.h>

#include "framework/core/files/TFile.h"
#include "framework/core/files/TMemoryFile.h"
#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

class FileSystemTest : public FileLayerTest {};

// A package with the given (name, bytes) entries, data behind the directory.
std::string Package(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The directory size must be known first, because the stored offsets count from the start of
    // the package. It is 8 bytes for the magic and count, plus 1 + name length + 8 per entry. For
    // "x.png" and "Y.png" that makes 8 + 14 + 14 = 36, so the first data starts at 36 and, being 8
    // bytes long, puts the second at 44.
    size_t directory = 8;
    for (const auto& e : entries) directory += 1 + e.first.size() + 8;
    Bytes b;
    b.Text("QVPK").U32(uint32_t(entries.size()));
    size_t offset = directory;
    for (const auto& e : entries) {
        // The name length is a single byte, so a name here must be shorter than 256 bytes. The
        // offset advances in the same order in which the data is appended below.
        b.U8(uint32_t(e.first.size())).Text(e.first).U32(uint32_t(offset)).U32(uint32_t(e.second.size()));
        offset += e.second.size();
    }
    for (const auto& e : entries) b.Text(e.second);
    return b;
}

TEST_F(FileSystemTest, NamesAreCaseInsensitiveAndTakeTheAssetsPrefix) {
    Put("assets/ui/mainloop.lua", "loop");
    InitFileSystem();

    for (const char* name : {"ui/mainloop.lua", "UI/MainLoop.lua", "assets/ui/mainloop.lua",
                             "Assets\\UI/MAINLOOP.lua", "assets/assets/ui/mainloop.lua"}) {
        EXPECT_EQ(ReadVirtual(name), "loop") << name;
    }
    // Only the prefix's separator may be a backslash: map keys use "/".
    EXPECT_EQ(ReadVirtual("ui\\mainloop.lua"), "<none>");
    // Plain names resolve only through the map.
    EXPECT_EQ(ReadVirtual("mainloop.lua"), "<none>");
    // The resolved location keeps the "assets/" folder that map keys leave out.
    EXPECT_EQ(ResolveFileName(str("UI/MAINLOOP.LUA"), true), str("assets/ui/mainloop.lua"));
    EXPECT_EQ(GetFileSource(str("ui/mainloop.lua")), str("filesystem"));
    EXPECT_EQ(GetFileSource(str("ui/missing.lua")), str());
}

TEST_F(FileSystemTest, ExclusionListLeavesNamesOut) {
    UseFolders();
    Put("assets/keep.txt", "k");
    Put("assets/ui/secret.lua", "s");
    Put("assets/hidden/deep/file.txt", "d");
    Put("assets/dropped.txt", "x");
    Put("user/private.txt", "p");
    // Tokens are split at blanks, lower-cased; "-*" forgets what came before.
    Put("final.txt", "dropped.txt\n-*\r\n UI/Secret.lua\thidden  user:private.txt\n");
    // After "-*" drops the first token, the list in effect is ui/secret.lua, hidden and
    // user:private.txt. That is why dropped.txt can be read below.
    InitFileSystem();

    EXPECT_EQ(ReadVirtual("keep.txt"), "k");
    EXPECT_EQ(ReadVirtual("dropped.txt"), "x");
    EXPECT_EQ(ReadVirtual("ui/secret.lua"), "<none>");
    EXPECT_EQ(ReadVirtual("hidden/deep/file.txt"), "<none>");  // a folder takes its contents
    EXPECT_TRUE(IsExcludedFileName(str("UI/SECRET.LUA")));
    // Excluded names do not resolve for reading under a prefix either...
    EXPECT_FALSE(FileExists(str("user:private.txt")));
    EXPECT_EQ(ReadVirtual("user:private.txt"), "<none>");
    // ...but may still be written.
    TFile* file = FileOpen("user:private.txt", kFileWriteBinary);
    ASSERT_NE(file, nullptr);
    FileClose(file);
}

TEST_F(FileSystemTest, FirstPeekReadsItsOwnListAndOversizedListsAreIgnored) {
    Put("assets/a.txt", "a");
    Put("assets/b.txt", "b");
    Put("final.txt", "a.txt");
    // The blanks alone fill the allowed size, so the five characters of "b.txt" push the list over
    // it. The whole list is then ignored, not cut short.
    Put("firstpeek.txt", std::string(kExclusionListMaxSize, ' ') + "b.txt");
    SetFirstPeekFlag(true);
    InitFileSystem();
    EXPECT_EQ(ReadVirtual("a.txt"), "a");  // final.txt is not read
    EXPECT_EQ(ReadVirtual("b.txt"), "b");  // firstpeek.txt is too large

    ResetFileSystem();
    Put("firstpeek.txt", "b.txt");
    // Setting the flag again means this half does not depend on whether a reset keeps it.
    SetFirstPeekFlag(true);
    InitFileSystem();
    EXPECT_EQ(ReadVirtual("a.txt"), "a");
    EXPECT_EQ(ReadVirtual("b.txt"), "<none>");
}

TEST_F(FileSystemTest, LooseFileReplacesPackageEntry) {
    // "Y.png" is stored with a capital and read as "y.png" below: package names are matched
    // without regard to case, like those of loose files.
    Put("assets/data.qvp", Package({{"x.png", "packed-x"}, {"Y.png", "packed-y"}}));
    Put("assets/x.png", "loose-x");
    InitFileSystem();

    EXPECT_EQ(ReadVirtual("x.png"), "loose-x");
    EXPECT_EQ(ReadVirtual("y.png"), "packed-y");
    EXPECT_EQ(GetFileSource(str("x.png")), str("filesystem"));
    EXPECT_EQ(GetFileSource(str("y.png")), str("::assets/data.qvp"));
    // A leading '@' marks a slice of a package; a loose file resolves to a plain path.
    EXPECT_EQ(ResolveFileName(str("y.png"), true).CharAt(0), '@');
}

TEST_F(FileSystemTest, UserAndCommonFoldersAreScannedUnlessEmbedded) {
    UseFolders();
    Put("user/prefs.dat", "p");
    Put("user/saves/one.sav", "1");
    Put("common/quests/q1.keq", "q");
    InitFileSystem();
    std::map<str, str>& names = GetFileNameMap();
    EXPECT_EQ(names.count(str("user:prefs.dat")), 1u);
    EXPECT_EQ(names.count(str("user:saves/one.sav")), 1u);
    EXPECT_EQ(names.count(str("common:quests/q1.keq")), 1u);

    ResetFileSystem();
    UseFolders();
    // With this setting the scan adds no names, although user/prefs.dat is still on disk from the
    // first half.
    SetSetting(str("activex"), str("1"));
    InitFileSystem();
    EXPECT_TRUE(GetFileNameMap().empty());
    // The prefixes still reach the folders directly.
    EXPECT_EQ(ReadVirtual("user:prefs.dat"), "p");
}

TEST_F(FileSystemTest, FolderNamesMustStayInsideTheirFolder) {
    UseFolders();
    Put("outside.txt", "secret");
    Put("user/inside.txt", "fine");
    struct Case {
        const char* name;
        bool resolves;
    };
    // The check works on path segments, not on the text "..": "a..b.txt" and ".hidden" are
    // ordinary names and a lone "." is harmless. Segments such as "..", "...", ". ." and ".. " are
    // refused, even in "desktop:a/..", which would end up inside the folder again. A leading slash
    // or backslash, and a further colon as in a drive or stream name, are refused too.
    const Case cases[] = {
        {"user:inside.txt", true},
        {"user:a..b.txt", true},
        {"user:.hidden", true},
        {"user:sub/./x.txt", true},
        {"user:../outside.txt", false},
        {"user:..\\outside.txt", false},
        {"user:sub/../../outside.txt", false},
        {"common:..", false},
        {"desktop:a/..", false},
        {"user:.../x", false},
        {"user:. ./x", false},
        {"user:.. /x", false},
        {"user:/etc/passwd", false},
        {"user:\\windows\\win.ini", false},
        {"user:\\\\server\\share\\x", false},
        {"user:c:/outside.txt", false},
        {"user:c:outside.txt", false},
        {"user:inside.txt:stream", false},
    };
    for (const Case& c : cases) {
        // An empty result means that the name was refused. Resolving and opening for writing must
        // agree, so no name can be written that does not resolve.
        EXPECT_EQ(!ResolveFileName(str(c.name), false).IsEmpty(), c.resolves) << c.name;
        TFile* file = FileOpen(c.name, kFileWriteBinary);
        EXPECT_EQ(file != nullptr, c.resolves) << c.name;
        if (file) FileWrite(file, "w", 1);
        // For refused names this passes null, so FileClose has to accept it.
        FileClose(file);
    }
    EXPECT_EQ(Get("outside.txt"), "secret");
    EXPECT_EQ(Get("user/a..b.txt"), "w");

    // A prefix whose folder is not set reaches nothing.
    SetFileFolders(str("user"), str(), str());
    EXPECT_EQ(ResolveFileName(str("common:x.txt"), false), str());
    EXPECT_EQ(FileOpen("desktop:x.txt", kFileWriteBinary), nullptr);
}

TEST_F(FileSystemTest, WriteModesCreateFoldersAndCacheTheName) {
    UseFolders();
    EXPECT_EQ(FileOpen("user:new.txt", kFileReadBinary), nullptr);
    // The failed read above must not have put the name into the map, or this would be true.
    EXPECT_FALSE(FileExists(str("user:new.txt")));

    TFile* file = FileOpen("user:a/b/c.txt", kFileWriteBinary);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileWrite(file, "abc", 3), 3);
    FileClose(file);
    EXPECT_TRUE(scratch::IsFolder("user/a"));
    EXPECT_TRUE(scratch::IsFolder("user/a/b"));
    EXPECT_EQ(Get("user/a/b/c.txt"), "abc");

    // Append adds; a once-resolved name stays in the map after deletion.
    file = FileOpen("USER:A/B/C.TXT", kFileAppendBinary);
    ASSERT_NE(file, nullptr);
    FileWrite(file, "d", 1);
    FileClose(file);
    EXPECT_EQ(ReadVirtual("user:a/b/c.txt"), "abcd");
    std::remove("user/a/b/c.txt");
    // FileExists answers from the map here, so true does not promise that the disk file is still
    // there. Code that needs the contents must check the result of opening it.
    EXPECT_TRUE(FileExists(str("user:a/b/c.txt")));
    EXPECT_EQ(ReadVirtual("user:a/b/c.txt"), "<none>");

    // Folders are made only below the user and common folders.
    Put("elsewhere/keep.txt", "");
    // The missing folder is not created for a "::" path, so the open fails.
    file = FileOpen("::elsewhere/new/x.txt", kFileWriteBinary);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(Exists("elsewhere/new"));
}

TEST_F(FileSystemTest, FindNextFileNameWalksKeysInOrder) {
    UseFolders();
    Put("user/prefs.dat", "");
    Put("user/b.sav", "");
    Put("user/sub/file.txt", "");
    Put("common/z.txt", "");
    Put("assets/user.txt", "");
    InitFileSystem();

    // Starting from an empty name, each call moves name on to the next key with the prefix, in map
    // order. Without recursive, keys with a further "/" are skipped, such as user:sub/file.txt.
    // The key user.txt from the assets folder lacks the colon and never matches "user:".
    auto walk = [](const char* prefix, bool recursive) {
        std::string seen;
        str name;
        while (FindNextFileName(str(prefix), name, recursive)) seen += std::string(name.CStr()) + ";";
        return seen;
    };
    EXPECT_EQ(walk("user:", false), "user:b.sav;user:prefs.dat;");
    EXPECT_EQ(walk("USER:", true), "user:b.sav;user:prefs.dat;user:sub/file.txt;");
    EXPECT_EQ(walk("common:", false), "common:z.txt;");
    EXPECT_EQ(walk("desktop:", true), "");
    // The cursor is left alone at the end.
    str cursor("user:prefs.dat");
    EXPECT_FALSE(FindNextFileName(str("user:"), cursor, false));
    EXPECT_EQ(cursor, str("user:prefs.dat"));
}

TEST_F(FileSystemTest, DiskPrefixReachesTheWorkingFolderButNeverMemory) {
    Put("assets/settings.xml", "<settings/>");
    EXPECT_EQ(ReadVirtual("::assets/settings.xml"), "<settings/>");
    EXPECT_EQ(ReadVirtual("::assets/nothing.xml"), "<none>");

    // A disk file whose name looks like a memory block or slice location is
    // still that disk file.
    static const char kBlock[] = "in memory";
    // The location is used purely as a file name here. The two different texts show which source
    // was read: "on disk" must win over "in memory".
    str location = MakeMemoryBlockName(kBlock, sizeof kBlock - 1);
    std::string fileName(location.CStr());
    Put(fileName, "on disk");
    EXPECT_EQ(ReadVirtual(("::" + fileName).c_str()), "on disk");
}

TEST_F(FileSystemTest, WriteFileReplacingLeavesNoTemporaryFile) {
    UseFolders();
    Put("user/state.dat", "old");
    // The new contents go to a ".tmp" file beside the target, which then takes the target's place.
    // A failure before that last step leaves the old file whole.
    ASSERT_TRUE(WriteFileReplacing(str("user:state.dat"), "new!", 4));
    EXPECT_EQ(Get("user/state.dat"), "new!");
    EXPECT_FALSE(Exists("user/state.dat.tmp"));
    ASSERT_TRUE(WriteFileReplacing(str("user:deep/er/state.dat"), "x", 1));
    EXPECT_EQ(Get("user/deep/er/state.dat"), "x");

    // Names that do not reach a disk file are refused.
    EXPECT_FALSE(WriteFileReplacing(str("nothing.dat"), "x", 1));
    static const char kBlock[] = "abc";
    RegisterMemoryFile(str("block.bin"), kBlock, 3);
    EXPECT_FALSE(WriteFileReplacing(str("block.bin"), "x", 1));
    EXPECT_EQ(std::string(kBlock), "abc");
}

// A platform whose replace step always fails.
bool FailingReplace(const char*, const char*) {
    return false;
}

TEST_F(FileSystemTest, FailedWriteKeepsTheOldFile) {
    UseFolders();
    Put("user/state.dat", "old");
    // The temporary file cannot be made: a folder has its name.
    std::filesystem::create_directories("user/state.dat.tmp");
    EXPECT_FALSE(WriteFileReplacing(str("user:state.dat"), "new", 3));
    EXPECT_EQ(Get("user/state.dat"), "old");
    // The name must be free again, so that the next attempt gets past the temporary file and fails
    // at the replace step instead.
    std::filesystem::remove("user/state.dat.tmp");

    // Copying the current platform and changing one function keeps the other steps working. The
    // temporary file is therefore really written, and has to be removed when the replace fails.
    TFilePlatform failing = GetFilePlatform();
    failing.replaceFile = FailingReplace;
    SetFilePlatform(&failing);
    EXPECT_FALSE(WriteFileReplacing(str("user:state.dat"), "new", 3));
    EXPECT_EQ(Get("user/state.dat"), "old");
    EXPECT_FALSE(Exists("user/state.dat.tmp"));
}

}  // namespace
