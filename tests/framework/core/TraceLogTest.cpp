#include "framework/core/TraceLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/core/ScratchFiles.h"

namespace {

// Wed Jan 2 02:03:55 1980, the time every line of these tests carries.
bool FixedTime(std::tm* out) {
    std::memset(out, 0, sizeof *out);
    out->tm_year = 80;
    out->tm_mon = 0;
    out->tm_mday = 2;
    out->tm_wday = 3;
    out->tm_hour = 2;
    out->tm_min = 3;
    out->tm_sec = 55;
    return true;
}

const std::string kStamp = "Wed Jan 02 02:03:55 1980: ";

std::tm MakeTm(int year, int month, int day, int weekday, int hour, int minute, int second) {
    std::tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_wday = weekday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class TraceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch::UniqueName("tracelog");
        logFile_ = folder_ + "/logfile.txt";
        fallback_ = scratch::UniqueName("tracelog_fallback") + ".log";
        SetLogLocalTimeSource(FixedTime);
        SetLogFallbackPath(fallback_.c_str());
    }

    void TearDown() override {
        SetLogFolder(nullptr);
        SetLogLocalTimeSource(nullptr);
        SetLogFallbackPath(nullptr);
        std::remove(logFile_.c_str());
        std::remove(fallback_.c_str());
        scratch::RemoveFolder(logFile_);  // when a test made it a folder
        scratch::RemoveFolder(folder_);
    }

    // Byte for byte: lines end in "\n" on every system.
    std::string Log() const { return scratch::ReadAll(logFile_, true); }

    std::string folder_;
    std::string logFile_;
    std::string fallback_;
};

TEST(FormatLogTimeTest, PadsTheDayWithZeroAndIs24Characters) {
    struct Case {
        std::tm time;
        const char* text;
    };
    const Case cases[] = {
        {MakeTm(1980, 1, 2, 3, 2, 3, 55), "Wed Jan 02 02:03:55 1980"},
        {MakeTm(2023, 12, 31, 0, 23, 59, 9), "Sun Dec 31 23:59:09 2023"},
        {MakeTm(2009, 6, 15, 1, 0, 0, 0), "Mon Jun 15 00:00:00 2009"},
        {MakeTm(1999, 9, 9, 4, 9, 9, 9), "Thu Sep 09 09:09:09 1999"},
    };
    for (const Case& c : cases) {
        char out[32];
        FormatLogTime(c.time, out);
        EXPECT_STREQ(c.text, out);
        EXPECT_EQ(24u, std::strlen(out));
    }
}

TEST_F(TraceLogTest, WritesTimeStampedLinesInOrderFromAFreshFile) {
    SetLogFolder(folder_.c_str());
    EXPECT_TRUE(scratch::IsFolder(folder_));
    EXPECT_EQ(logFile_, std::string(GetLogPath().CStr()));
    EXPECT_FALSE(scratch::Exists(logFile_));

    TraceLog("%s, version %s.", "Velmora", "1.0.0.0");
    TraceLog("count %d", 42);
    EXPECT_EQ(kStamp + "Velmora, version 1.0.0.0.\n" + kStamp + "count 42\n", Log());
}

TEST_F(TraceLogTest, SettingTheFolderDeletesTheOldLogAndRestartsAtZero) {
    ASSERT_TRUE(scratch::MakeFolder(folder_));
    ASSERT_TRUE(scratch::WriteAll(logFile_, std::string(5000, 'o')));

    SetLogFolder(folder_.c_str());
    EXPECT_FALSE(scratch::Exists(logFile_));
    TraceLogText("first");
    EXPECT_EQ(kStamp + "first\n", Log());

    // Setting it again in the same run starts over as well.
    SetLogFolder(folder_.c_str());
    TraceLogText("second");
    EXPECT_EQ(kStamp + "second\n", Log());
}

TEST_F(TraceLogTest, PlainTextGivesPercentNoMeaning) {
    SetLogFolder(folder_.c_str());
    TraceLogText("100% done %s %n %d");
    EXPECT_EQ(kStamp + "100% done %s %n %d\n", Log());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
TEST_F(TraceLogTest, LongTextsAreCutTo29999Characters) {
    const std::string longText(40000, 'a');
    const std::string cut(kTraceLogMaxText, 'a');
    struct Entry {
        const char* what;
        void (*log)(const std::string&);
    };
    const Entry entries[] = {
        {"as the format", [](const std::string& t) { TraceLog(t.c_str()); }},
        {"as an argument", [](const std::string& t) { TraceLog("%s", t.c_str()); }},
        {"as plain text", [](const std::string& t) { TraceLogText(t.c_str()); }},
    };
    for (const Entry& e : entries) {
        SetLogFolder(folder_.c_str());
        e.log(longText);
        EXPECT_EQ(kStamp + cut + "\n", Log()) << e.what;
    }
}
#pragma GCC diagnostic pop

TEST_F(TraceLogTest, LogOffWritesNothingAnywhere) {
    TraceLog("before any folder %d", 1);
    SetLogFolder(folder_.c_str());
    SetLogFolder(nullptr);
    EXPECT_STREQ("", GetLogPath().CStr());
    TraceLog("after switching off %d", 2);
    TraceLogText("plain");
    EXPECT_FALSE(scratch::Exists(logFile_));
    EXPECT_FALSE(scratch::Exists(fallback_));
}

TEST_F(TraceLogTest, UsesTheFallbackFileWhenTheLogCannotBeOpened) {
    SetLogFolder(folder_.c_str());
    // A folder in the log file's place: neither "r+" nor "w" can open it.
    ASSERT_TRUE(scratch::MakeFolder(logFile_));
    TraceLogText("to the fallback");
    EXPECT_EQ(kStamp + "to the fallback\n", scratch::ReadAll(fallback_, true));

    // With the fallback unusable too, the line is lost without harm.
    std::string blocked = scratch::UniqueName("tracelog_blocked");
    ASSERT_TRUE(scratch::MakeFolder(blocked));
    SetLogFallbackPath(blocked.c_str());
    TraceLogText("nowhere");
    EXPECT_TRUE(scratch::IsFolder(blocked));
    scratch::RemoveFolder(blocked);
}

// A line that goes to the fallback file is added at its end and moves
// nothing in the log: the log goes on right after its last line, with no gap.
TEST_F(TraceLogTest, FallbackLinesLeaveTheLogWithoutAGap) {
    ASSERT_TRUE(scratch::WriteAll(fallback_, "older\n"));
    SetLogFolder(folder_.c_str());
    TraceLogText("first line of the log");
    const std::string aside = folder_ + "/aside.txt";
    ASSERT_EQ(0, std::rename(logFile_.c_str(), aside.c_str()));
    ASSERT_TRUE(scratch::MakeFolder(logFile_));
    TraceLogText("while blocked");
    TraceLogText("still blocked");
    scratch::RemoveFolder(logFile_);
    ASSERT_EQ(0, std::rename(aside.c_str(), logFile_.c_str()));
    TraceLogText("back");
    EXPECT_EQ(kStamp + "first line of the log\n" + kStamp + "back\n", Log());
    EXPECT_EQ("older\n" + kStamp + "while blocked\n" + kStamp + "still blocked\n",
              scratch::ReadAll(fallback_, true));
}

TEST_F(TraceLogTest, WrapsToOffset51200BehindTheBannerAndKeepsOlderLines) {
    SetLogFolder(folder_.c_str());
    const std::string text(999, 'x');
    // Fill until a line ends beyond 102,400 bytes.
    int lines = 0;
    std::string stored;
    do {
        TraceLogText(text.c_str());
        ++lines;
        stored = scratch::ReadAll(logFile_, true);
    } while (stored.size() <= static_cast<size_t>(kTraceLogWrapLimit));
    const size_t sizeBeforeWrap = stored.size();
    const std::string nl = "\n";  // on every system
    EXPECT_EQ(sizeBeforeWrap, lines * (kStamp.size() + text.size() + nl.size()));

    TraceLogText("after the wrap");
    TraceLogText("and one more");
    stored = scratch::ReadAll(logFile_, true);

    const std::string expected =
        std::string(kTraceLogWrapBanner) + kStamp + "after the wrap" + nl + kStamp + "and one more" + nl;
    ASSERT_GT(stored.size(), static_cast<size_t>(kTraceLogWrapOffset) + expected.size());
    EXPECT_EQ(expected, stored.substr(kTraceLogWrapOffset, expected.size()));
    // Neither truncated nor shortened: the older lines stay in place.
    EXPECT_EQ(sizeBeforeWrap, stored.size());
    EXPECT_EQ(kStamp + text + nl, stored.substr(0, kStamp.size() + text.size() + nl.size()));
}

TEST_F(TraceLogTest, LinesFromManyThreadsStayWhole) {
    SetLogFolder(folder_.c_str());
    const int kThreads = 4;
    const int kLinesEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) TraceLog("thread %d line %03d", t, i);
        });
    }
    for (std::thread& th : threads) th.join();

    std::string log = Log();
    std::set<std::string> seen;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        ASSERT_NE(std::string::npos, end);
        std::string line = log.substr(start, end - start);
        ASSERT_EQ(0u, line.find(kStamp)) << line;
        seen.insert(line.substr(kStamp.size()));
        start = end + 1;
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kLinesEach), seen.size());
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(1u, seen.count("thread " + std::to_string(t) + " line 000"));
        EXPECT_EQ(1u, seen.count("thread " + std::to_string(t) + " line 149"));
    }
}

}  // namespace
