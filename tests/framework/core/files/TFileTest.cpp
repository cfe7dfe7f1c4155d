#include "framework/core/files/TFile.h"

#include <gtest/gtest.h>

#include "framework/core/files/TFileMapHandler.h"
#include "framework/core/files/TMemoryFile.h"
#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

const char kDigits[] = "0123456789";

class TFileTest : public FileLayerTest {
protected:
    // The same ten bytes as a disk file, a memory block and a package entry;
    // the names that reach them.
    std::vector<std::string> TenByteFiles() {
        Put("assets/digits.txt", kDigits);
        Bytes package;
        package.Text("QVPK").U32(1).U8(6).Text("pk.txt").U32(8 + 1 + 6 + 8).U32(10).Text(kDigits);
        Put("assets/p.qvp", package);
        InitFileSystem();
        RegisterMemoryFile(str("Mem.TXT"), kDigits, 10);
        return {"digits.txt", "mem.txt", "pk.txt"};
    }
};

TEST_F(TFileTest, SeekOriginsAreCurrentStartEnd) {
    struct Step {
        int32_t offset;
        int32_t origin;
        int32_t expectedPosition;
    };
    // Each step reads one byte after seeking; the position is checked before
    // that read.
    const Step steps[] = {
        {3, kSeekStart, 3},     // origin 1: from the start
        {2, kSeekCurrent, 6},   // origin 0: from the current position (4 after the read)
        {-1, kSeekEnd, 9},      // origin 2: from the end
        {-10, kSeekEnd, 0},
    };
    for (const std::string& name : TenByteFiles()) {
        TFile file;
        ASSERT_TRUE(file.Open(str(name.c_str()), kFileReadBinary)) << name;
        EXPECT_EQ(file.Length(), 10) << name;
        for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
            file.Seek(steps[i].offset, steps[i].origin);
            EXPECT_EQ(file.Tell(), steps[i].expectedPosition) << name << " step " << i;
            char c = 0;
            EXPECT_EQ(file.Read(&c, 1), 1);
            EXPECT_EQ(c, kDigits[steps[i].expectedPosition]) << name << " step " << i;
        }
    }
}

TEST_F(TFileTest, GetCharAndUngetCharAtTheEnd) {
    for (const std::string& name : TenByteFiles()) {
        TFile* file = FileOpen(name.c_str(), kFileReadBinary);
        ASSERT_NE(file, nullptr) << name;
        FileSeek(file, 9, kSeekStart);
        EXPECT_EQ(FileGetChar(file), '9') << name;
        // The disk stream only knows its end after a read has met it.
        int32_t atEnd = FileGetChar(file);
        EXPECT_EQ(atEnd, -1) << name;
        EXPECT_TRUE(FileEof(file)) << name;
        FileSeek(file, 9, kSeekStart);
        EXPECT_EQ(FileGetChar(file), '9');
        FileUngetChar(file);
        EXPECT_FALSE(FileEof(file)) << name;
        EXPECT_EQ(FileGetChar(file), '9') << name;
        FileClose(file);
    }
}

TEST_F(TFileTest, DiskFilePushesBackOnlyTheLastByteOnce) {
    Put("assets/abc.txt", "abc");
    InitFileSystem();
    TFile* file = FileOpen("abc.txt", kFileReadBinary);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileGetChar(file), 'a');
    EXPECT_EQ(FileGetChar(file), 'b');
    FileUngetChar(file);
    FileUngetChar(file);  // nothing more to push back
    EXPECT_EQ(FileGetChar(file), 'b');
    EXPECT_EQ(FileGetChar(file), 'c');
    EXPECT_EQ(FileGetChar(file), -1);
    FileClose(file);
}

TEST_F(TFileTest, HandleWithoutBackendGivesNeutralValues) {
    TFile file;
    EXPECT_FALSE(file.Open(str("no/such/file"), kFileReadBinary));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Length(), 0);
    EXPECT_TRUE(file.Eof());
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0);
    EXPECT_EQ(file.Write("x", 1), 0);
    file.Seek(1, kSeekStart);
    file.UngetLastChar();
    EXPECT_EQ(FileOpen("no/such/file", kFileReadBinary), nullptr);
    EXPECT_TRUE(FileNotOpen(nullptr));
    FileClose(nullptr);
    EXPECT_EQ(FileTell(nullptr), -1);
    EXPECT_EQ(FileGetChar(nullptr), -1);
}

TEST_F(TFileTest, MemoryFiles) {
    static const char kText[] = "a\r\nb";
    RegisterMemoryFile(str("Text.Bin"), kText, 4);
    std::string location = "&" + std::to_string(reinterpret_cast<uintptr_t>(kText)) + ",4";
    EXPECT_EQ(std::string(ResolveFileName(str("text.bin"), true).CStr()), location);
    EXPECT_EQ(ReadVirtual("text.bin", kFileReadBinary), "a\r\nb");
    EXPECT_EQ(ReadVirtual("TEXT.BIN", kFileReadText), "a\nb");
    EXPECT_EQ(GetFileSource(str("text.bin")), str("memoryfile"));
    for (int32_t mode : {kFileWriteBinary, kFileWriteText, kFileAppendBinary, kFileAppendText}) {
        EXPECT_EQ(FileOpen("text.bin", mode), nullptr) << mode;
    }
    // The block is the registrant's; the file never writes into it.
    EXPECT_STREQ(kText, "a\r\nb");

    // A text read of 'a', CR, LF over a 3-byte block gives 2 bytes.
    RegisterMemoryFile(str("three.bin"), kText, 3);
    TFile file;
    ASSERT_TRUE(file.Open(str("three.bin"), kFileReadText));
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 3), 2);
    EXPECT_EQ(std::string(buffer, 2), "a\n");
    EXPECT_TRUE(file.Eof());
    file.UngetLastChar();
    EXPECT_FALSE(file.Eof());
    EXPECT_EQ(file.Read(buffer, 8), 1);
    EXPECT_EQ(buffer[0], '\n');
    // A position before the start counts as past the end.
    file.Seek(-20, kSeekCurrent);
    EXPECT_EQ(file.Tell(), 3);
    file.Close();

    // Null data removes the (lower-cased) name.
    RegisterMemoryFile(str("TEXT.bin"), nullptr, 0);
    EXPECT_FALSE(FileExists(str("text.bin")));

    // Locations without an address or without a size do not open.
    TMemoryFile memory;
    EXPECT_FALSE(memory.Open(str("&0,4"), kFileReadBinary));
    EXPECT_FALSE(memory.Open(MakeMemoryBlockName(kText, 4).Substring(0, 5), kFileReadBinary));
}

TEST_F(TFileTest, DiskModesOutsideTheTableReadAsText) {
    Put("assets/plain.txt", "text");
    InitFileSystem();
    EXPECT_EQ(ReadVirtual("plain.txt", 17), "text");
    EXPECT_EQ(FileLength(nullptr), 0);
    TFile* file = FileOpen("plain.txt", kFileReadBinary);
    ASSERT_NE(file, nullptr);
    FileSeek(file, 2, kSeekStart);
    EXPECT_EQ(FileLength(file), 4);
    EXPECT_EQ(FileTell(file), 2);  // the length leaves the position alone
    FileClose(file);
}

}  // namespace
