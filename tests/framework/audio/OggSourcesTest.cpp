// The decoder's data sources over memory and over a framework file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "framework/audio/OggSources.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TMemoryFile.h"

namespace {

TSoundMemorySource* MakeSource(int32_t size) {
    TSoundMemorySource* source = new TSoundMemorySource;
    source->bytes = new uint8_t[size];
    for (int32_t i = 0; i < size; ++i) source->bytes[i] = static_cast<uint8_t>(i);
    source->size = size;
    return source;
}

TEST(MemorySource, ReadAnswersWholeItemsAndStopsAtTheEnd) {
    TSoundMemorySource* source = MakeSource(10);
    uint8_t out[16] = {};
    EXPECT_EQ(3u, MemorySourceRead(out, 1, 3, source));
    EXPECT_EQ(3, source->position);
    // 7 bytes left: two items of 3, the odd byte stays unread.
    EXPECT_EQ(2u, MemorySourceRead(out, 3, 5, source));
    EXPECT_EQ(9, source->position);
    EXPECT_EQ(8, out[5]);
    EXPECT_EQ(1u, MemorySourceRead(out, 1, 16, source));
    EXPECT_EQ(0u, MemorySourceRead(out, 1, 16, source));
    EXPECT_EQ(0u, MemorySourceRead(out, 0, 16, source));
    MemorySourceClose(source);
}

TEST(MemorySource, SeekOriginsClampAndRefuseUnknownOrigins) {
    TSoundMemorySource* source = MakeSource(100);
    struct Case {
        int32_t start;
        ogg_int64_t offset;
        int whence;
        int result;
        int32_t position;
    } cases[] = {
        {0, 40, SEEK_SET, 0, 40},       {40, 5, SEEK_CUR, 0, 45},
        {40, -50, SEEK_CUR, 0, 0},      {0, -10, SEEK_END, 0, 90},
        {0, 10, SEEK_END, 0, 100},      {0, 1000, SEEK_SET, 0, 100},
        {30, 5, 7, -1, 30},
        // Only the low 32 bits of the offset count.
        {0, (ogg_int64_t(1) << 32) + 20, SEEK_SET, 0, 20},
    };
    for (const Case& c : cases) {
        source->position = c.start;
        EXPECT_EQ(c.result, MemorySourceSeek(source, c.offset, c.whence));
        EXPECT_EQ(c.position, source->position);
        EXPECT_EQ(c.position, MemorySourceTell(source));
    }
    MemorySourceClose(source);
}

class FileSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i) mBytes[i] = static_cast<uint8_t>(i + 1);
        RegisterMemoryFile("filesource.bin", mBytes, sizeof(mBytes));
        mFile = FileOpen("filesource.bin", kFileReadBinary);
        ASSERT_NE(nullptr, mFile);
    }
    void TearDown() override {
        if (mFile != nullptr) FileSourceClose(mFile);
        RegisterMemoryFile("filesource.bin", nullptr, 0);
    }
    uint8_t mBytes[10];
    TFile* mFile = nullptr;
};

TEST_F(FileSourceTest, ReadStepsBackOverAPartialItem) {
    uint8_t out[16] = {};
    EXPECT_EQ(2u, FileSourceRead(out, 4, 3, mFile));
    // Two bytes of a third item were read and given back.
    EXPECT_EQ(8, FileSourceTell(mFile));
    EXPECT_EQ(2u, FileSourceRead(out, 1, 5, mFile));
    EXPECT_EQ(9, out[0]);
    EXPECT_EQ(0u, FileSourceRead(out, 1, 5, mFile));
}

// Any origin other than the current position and the end counts from the
// start, and every seek answers 0.
TEST_F(FileSourceTest, SeekMapsOriginsAndTakesUnknownOnesFromTheStart) {
    EXPECT_EQ(0, FileSourceSeek(mFile, 6, SEEK_SET));
    EXPECT_EQ(6, FileSourceTell(mFile));
    EXPECT_EQ(0, FileSourceSeek(mFile, -2, SEEK_CUR));
    EXPECT_EQ(4, FileSourceTell(mFile));
    EXPECT_EQ(0, FileSourceSeek(mFile, -3, SEEK_END));
    EXPECT_EQ(7, FileSourceTell(mFile));
    for (const int unknown : {9, -1, 3}) {
        FileSourceSeek(mFile, 0, SEEK_END);
        EXPECT_EQ(0, FileSourceSeek(mFile, 1, unknown)) << unknown;
        EXPECT_EQ(1, FileSourceTell(mFile)) << unknown;
    }
}

TEST_F(FileSourceTest, MemoryCopyHoldsTheWholeFileAndClosesIt) {
    FileSeek(mFile, 3, kSeekStart);
    TSoundMemorySource* copy = ReadMemorySource(mFile);
    mFile = nullptr;  // closed by the copy
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(10, copy->size);
    EXPECT_EQ(0, copy->position);
    EXPECT_EQ(0, std::memcmp(mBytes, copy->bytes, 10));
    FreeMemorySource(copy);
}

TEST(MemorySource, ShortReadOfTheWholeFileGivesNoCopy) {
    // Text mode drops carriage returns, so the file yields fewer bytes than
    // its length: the copy would not be the file.
    static const char kBytes[] = "Ogg\r\nS\r\n";
    RegisterMemoryFile("shortread.bin", kBytes, sizeof(kBytes) - 1);
    TFile* file = FileOpen("shortread.bin", kFileReadText);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(nullptr, ReadMemorySource(file));
    RegisterMemoryFile("shortread.bin", nullptr, 0);
}

}  // namespace
