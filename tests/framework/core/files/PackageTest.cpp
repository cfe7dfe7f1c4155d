/*
 * Exercises packages from their bytes up to reading through virtual names. Mounting reads a
 * directory of (name, offset, size) entries and maps each name to a location "@index:offset,size",
 * where index is the package's place in the package list. TFlatFileMap opens such a location and
 * reads that slice. A package must be mounted before its names resolve, and slice bounds are
 * checked when a slice is opened, not when its package is mounted.
 */
#include "framework/core/files/TFlatFileMap.h"

#include <gtest/gtest.h>

#include "framework/core/files/PackageDirectory.h"
#include "framework/core/files/TFileMapHandler.h"
#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

class PackageTest : public FileLayerTest {
protected:
    // Mounts assets/<file> as the file system's scan would.
    void Mount(const char* file) { MountPackage(GetFileNameMap(), str("::assets/") + str(file)); }

    // Gives the location behind a name instead of its contents, which shows the package that won.
    static std::string Location(const char* name) {
        return std::string(ResolveFileName(str(name), true).CStr());
    }
};

// Directory entry: name length, name, offset, size.
Bytes& Entry(Bytes& b, const std::string& name, uint32_t offset, uint32_t size) {
    return b.U8(uint32_t(name.size())).Text(name).U32(offset).U32(size);
}

TEST_F(PackageTest, DirectoryEntriesBecomeSliceLocations) {
    // Data after the directory (8 + 20 + 14 bytes): "hello" at 42, "WORLD" at 47.
    Bytes b;
    b.Text("QVPK").U32(2);
    Entry(b, "a/Hello.TXT", 42, 5);
    Entry(b, "world", 47, 5);
    ASSERT_EQ(b.Size(), 42u);
    b.Text("helloWORLD");
    Put("assets/one.qvp", b);
    Mount("one.qvp");

    EXPECT_EQ(Location("a/hello.txt"), "@0:42,5");
    EXPECT_EQ(Location("world"), "@0:47,5");
    EXPECT_EQ(ReadVirtual("A/HELLO.txt"), "hello");
    EXPECT_EQ(ReadVirtual("world"), "WORLD");
    // Just the index before the colon selects the package; the offset and size play no part. An
    // index beyond the list gives an empty path.
    EXPECT_EQ(GetPackagePath(str("@0:1,1")), str("::assets/one.qvp"));
    EXPECT_EQ(GetPackagePath(str("@1:1,1")), str());
    // Packages are read-only.
    TFile file;
    // Opening for writing is not refused. It is Write that reports 0 bytes, so callers have to
    // check its result.
    ASSERT_TRUE(file.Open(str("world"), kFileWriteBinary));
    EXPECT_EQ(file.Write("x", 1), 0);
}

TEST_F(PackageTest, MountingEdgeCases) {
    Bytes empty;
    empty.Text("QVPK").U32(0);
    Put("assets/empty.qvp", empty);

    Bytes negative;
    // Read as a signed number this count is -1. The package mounts without entries and still takes
    // a place in the list.
    negative.Text("QVPK").U32(0xFFFFFFFF);
    Put("assets/negative.qvp", negative);

    Bytes duplicate;  // the later entry of a name wins, whatever its case
    duplicate.Text("QVPK").U32(2);
    // The data starts at 8 + 2 * (1 + 3 + 8) = 32, so "dup" points at '1' and "DUP" at '2'.
    Entry(duplicate, "dup", 32, 1);
    Entry(duplicate, "DUP", 33, 1);
    duplicate.Text("12");
    Put("assets/dup.qvp", duplicate);

    Bytes badMagic;
    badMagic.Text("QVPX").U32(1);
    Entry(badMagic, "bad", 0, 1);
    Put("assets/badmagic.qvp", badMagic);
    Put("assets/short.qvp", "QVP");

    Bytes truncated;  // the second entry's size is cut off
    // The header promises three entries, but the bytes end inside the second. Reading stops there
    // and keeps the complete first entry, whose slice 0,4 covers the magic itself.
    truncated.Text("QVPK").U32(3);
    Entry(truncated, "first", 0, 4);
    truncated.U8(6).Text("second").U32(0).U16(1);
    Put("assets/truncated.qvp", truncated);

    for (const char* file : {"empty.qvp", "negative.qvp", "dup.qvp", "badmagic.qvp", "short.qvp",
                             "truncated.qvp", "missing.qvp"}) {
        Mount(file);
    }
    EXPECT_EQ(ReadVirtual("dup"), "2");
    EXPECT_FALSE(FileExists(str("bad")));
    EXPECT_EQ(ReadVirtual("first"), "QVPK");
    EXPECT_FALSE(FileExists(str("second")));
    std::map<str, str>& names = GetFileNameMap();
    EXPECT_EQ(names.size(), 2u);
    // Only packages that mounted take a place in the list.
    std::vector<TFileMapHandler>& packages = GetPackageList();
    // The four are empty, negative, dup and truncated. A wrong magic, a file too short for it and
    // a missing file add nothing, and none of them is logged.
    ASSERT_EQ(packages.size(), 4u);
    EXPECT_EQ(packages[3].GetPath(), str("::assets/truncated.qvp"));
    EXPECT_EQ(LogText(), "");
}

TEST_F(PackageTest, LaterPackageWinsAndRemountKeepsItsIndex) {
    Bytes first;
    first.Text("QVPK").U32(1);
    Entry(first, "x", 18, 1);
    first.Text("1");
    Put("assets/a.qvp", first);
    Bytes second;
    second.Text("QVPK").U32(1);
    Entry(second, "x", 18, 1);
    second.Text("2");
    Put("assets/b.qvp", second);

    Mount("a.qvp");
    Mount("b.qvp");
    EXPECT_EQ(Location("x"), "@1:18,1");
    EXPECT_EQ(ReadVirtual("x"), "2");

    // A slice opened before its package is mounted again keeps reading the
    // bytes it was opened on.
    TFile open;
    ASSERT_TRUE(open.Open(str("x"), kFileReadBinary));
    // Mounting a.qvp again reuses index 0 instead of adding a third package, and its entries go
    // into the map anew, so "x" moves from b.qvp back to a.qvp. The open slice of b.qvp must not
    // follow.
    Mount("a.qvp");
    EXPECT_EQ(GetPackageList().size(), 2u);
    EXPECT_EQ(Location("x"), "@0:18,1");
    char c = 0;
    EXPECT_EQ(open.Read(&c, 1), 1);
    EXPECT_EQ(c, '2');
}

TEST_F(PackageTest, SlicesMustLieInsideThePackage) {
    Bytes b;
    b.Text("QVPK").U32(5);
    Entry(b, "ok", 0, 4);
    // The package is 87 bytes long, so 60 + 100 runs past its end. In the next entry the sum is
    // 0xFFFFFFFE, which is -2 as a signed 32-bit number and would pass a simple comparison with
    // the size. The offset of "negative" is -5 when read as signed.
    Entry(b, "pastend", 60, 100);
    Entry(b, "overflow", 0x7FFFFFFF, 0x7FFFFFFF);
    Entry(b, "negative", 0xFFFFFFFB, 4);
    Entry(b, "wholefile", 0, 0);  // size patched below
    std::string bytes = b;
    uint32_t total = uint32_t(bytes.size());
    // The last four bytes are the size field of "wholefile", lowest byte first. Patching one byte
    // is enough because the total, 87, is below 256.
    bytes[bytes.size() - 4] = char(total & 0xFF);
    Put("assets/p.qvp", bytes);
    Mount("p.qvp");

    EXPECT_EQ(ReadVirtual("ok"), "QVPK");
    EXPECT_EQ(ReadVirtual("pastend"), "<none>");
    EXPECT_EQ(ReadVirtual("overflow"), "<none>");
    EXPECT_EQ(ReadVirtual("negative"), "<none>");
    EXPECT_EQ(ReadVirtual("wholefile"), bytes);

    TFlatFileMap slice;
    EXPECT_FALSE(slice.Open(str("@0:0"), kFileReadBinary));    // no size
    EXPECT_FALSE(slice.Open(str("@0,4"), kFileReadBinary));    // no offset
    EXPECT_FALSE(slice.Open(str("@7:0,4"), kFileReadBinary));  // no such package
    EXPECT_TRUE(slice.Open(str("@0:4,4"), kFileReadBinary));
}

TEST_F(PackageTest, ReadingASlice) {
    Bytes b;
    b.Text("QVPK").U32(2);
    // The directory takes 8 + 13 + 12 = 33 bytes, so "text" lies at 33 and the ten digits at 37.
    Entry(b, "text", 33, 4);
    Entry(b, "ten", 37, 10);
    b.Text("a\r\nb").Text("0123456789");
    Put("assets/p.qvp", b);
    Mount("p.qvp");

    // Text mode drops carriage returns and may return less than asked.
    EXPECT_EQ(ReadVirtual("text", kFileReadText), "a\nb");
    TFlatFileMap slice;
    ASSERT_TRUE(slice.Open(ResolveFileName(str("text"), true), kFileReadText));
    char buffer[16];
    // Four bytes are consumed and three returned, as the '\r' is dropped. A short count in text
    // mode is therefore no sign of the end.
    EXPECT_EQ(slice.Read(buffer, 4), 3);
    EXPECT_EQ(std::string(buffer, 3), "a\nb");

    ASSERT_TRUE(slice.Open(ResolveFileName(str("ten"), true), kFileReadBinary));
    EXPECT_FALSE(slice.Eof());
    slice.Seek(6, kSeekStart);
    EXPECT_EQ(slice.Read(buffer, 10), 4);  // a short read sets the end flag
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_TRUE(slice.Eof());
    slice.Seek(-5, kSeekStart);  // before the start: the position becomes the size
    EXPECT_EQ(slice.Tell(), 10);
    EXPECT_TRUE(slice.Eof());    // and the end flag stays
    slice.Seek(0, kSeekStart);
    EXPECT_FALSE(slice.Eof());
    slice.Seek(-1, kSeekEnd);
    EXPECT_EQ(slice.Read(buffer, 1), 1);  // reaching the end exactly is no short read
    EXPECT_FALSE(slice.Eof());
    EXPECT_EQ(slice.Read(buffer, 1), 0);
    EXPECT_TRUE(slice.Eof());
    // Steps back from 10 to 9 and clears the end flag, so the last digit can be read once more.
    slice.UngetLastChar();
    EXPECT_FALSE(slice.Eof());
    EXPECT_EQ(slice.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '9');
    slice.Close();
    // A closed slice reports its end and reads nothing, so a loop that waits for either one stops.
    EXPECT_TRUE(slice.Eof());
    EXPECT_EQ(slice.Read(buffer, 1), 0);
}

// A platform that cannot map files.
void* NoMapping(const char*, const uint8_t** view, uint32_t* size) {
    *view = nullptr;
    *size = 0;
    return nullptr;
}

TEST_F(PackageTest, UnmappablePackageIsLoggedAndItsEntriesFail) {
    Bytes b;
    b.Text("QVPK").U32(1);
    Entry(b, "x", 18, 1);
    b.Text("!");
    Put("assets/p.qvp", b);
    TFilePlatform platform = GetFilePlatform();
    platform.mapFile = NoMapping;
    SetFilePlatform(&platform);
    // Mounting reads the directory without mapFile, so it succeeds here. The mapping is missed
    // when a slice is read.
    Mount("p.qvp");

    EXPECT_TRUE(FileExists(str("x")));  // the entries stay in the map
    EXPECT_EQ(ReadVirtual("x"), "<none>");
    EXPECT_EQ(LogText(),
              "Failed to open flat file ::assets/p.qvp\n"
              "error reading @0:18,1 from flat file\n");
}

TEST_F(PackageTest, DirectoryReaderOnBytes) {
    std::vector<TPackageEntry> entries;
    EXPECT_FALSE(ReadPackageDirectory(nullptr, 0, entries));
    const uint8_t magicOnly[] = {'Q', 'V', 'P', 'K', 1, 0};
    // The magic is complete, but two of the four count bytes are missing. That counts as a package
    // without entries, not as a failure.
    EXPECT_TRUE(ReadPackageDirectory(magicOnly, sizeof magicOnly, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(MakePackageSliceName(3, 12, 0), str("@3:12,0"));
    EXPECT_TRUE(IsSliceWithin(10, 0, 10));
    EXPECT_FALSE(IsSliceWithin(10, 1, 10));
    // Here and in the next line the 64-bit sum would wrap round to 1 and seem to fit into 10, so
    // the check cannot simply add offset and size.
    EXPECT_FALSE(IsSliceWithin(UINT64_MAX, 2, 10));
    EXPECT_FALSE(IsSliceWithin(2, UINT64_MAX, 10));
}

}  // namespace
