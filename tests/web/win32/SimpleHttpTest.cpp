// TSimpleHttp and its WinINet worker against the test's own server on
// 127.0.0.1. A host check keeps every request on this machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/core/TraceLog.h"
#include "framework/core/files/FileSystem.h"
#include "tests/web/win32/LoopbackHttpServer.h"
#include "web/HttpRequest.h"
#include "web/TSimpleHttp.h"

namespace {
// Bounds that only keep a broken test from hanging.
const DWORD kRequestWait = 20000;

// An exact text comparison: "localhost" is refused too, which the test of foreign hosts relies on.
bool LoopbackOnly(const char* host) { return std::strcmp(host, "127.0.0.1") == 0; }

// Returns the bytes unchanged, with no line-end conversion. A file that cannot be opened gives an
// empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own log folder and a baseline of live request records. Requests finish on
// worker threads, so the tests poll with a time limit through Wait and RecordsFreed instead of
// assuming an order.
class SimpleHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any test code runs, so no request can start without the check.
        SetHttpHostCheck(&LoopbackOnly);
        SetHttpReplyCap(0);
        char folder[MAX_PATH];
        GetCurrentDirectoryA(sizeof(folder), folder);
        // The process id and the test name keep the folders of different tests and of parallel
        // runs apart.
        mLogFolder = std::string(folder) + "\\httplog-" + std::to_string(GetCurrentProcessId()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        SetLogFolder(mLogFolder.c_str());
        // Workers of earlier tests may still be finishing; start from none.
        DWORD start = GetTickCount();
        while (GetLiveHttpRequestCount() != 0 && GetTickCount() - start < kRequestWait) Sleep(10);
        // Normally 0. If the wait above ran out, the remaining records are included, and later
        // comparisons are made against this number.
        mLiveBefore = GetLiveHttpRequestCount();
    }
    // Logging is turned off before its file is deleted, and the file goes before the folder
    // because RemoveDirectoryA removes just empty folders. A test that puts more into the folder
    // has to clear it out itself.
    void TearDown() override {
        SetLogFolder(nullptr);
        DeleteFileA((mLogFolder + "\\logfile.txt").c_str());
        RemoveDirectoryA(mLogFolder.c_str());
        SetHttpReplyCap(0);
    }

    // Polls until the status is not 0; returns it.
    int32_t Wait(TSimpleHttp& http) {
        // If the limit passes, the result is still kHttpRunning, so the caller's comparison fails
        // instead of the test hanging.
        DWORD start = GetTickCount();
        while (http.GetStatus() == kHttpRunning && GetTickCount() - start < kRequestWait) Sleep(5);
        return http.GetStatus();
    }

    // Waits until every record made since SetUp has been freed.
    bool RecordsFreed() {
        DWORD start = GetTickCount();
        while (GetLiveHttpRequestCount() != mLiveBefore && GetTickCount() - start < kRequestWait) {
            Sleep(10);
        }
        // Compared afresh, so a wait that ran out gives false.
        return GetLiveHttpRequestCount() == mLiveBefore;
    }

    std::string Log() { return ReadWhole(mLogFolder + "\\logfile.txt"); }

    std::string mLogFolder;
    int32_t mLiveBefore = 0;
};

TEST_F(SimpleHttpTest, GetSendsTheExactRequestLineAndReturnsTheReply) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "pong")}; });
    TSimpleHttp http;
    http.Begin((server.Base() + "/hs/index.php").c_str(), false, nullptr);
    http.AddParam("a", "x y");
    http.AddParam("b", 5);
    http.AddParam("s", "ab+/=");
    http.Send(kHttpNoCache);
    ASSERT_EQ(kHttpDone, Wait(http));
    EXPECT_STREQ("pong", http.GetData());
    std::vector<TRecordedRequest> seen = server.Requests();
    // Fatal on purpose: seen[0] below must not be read when nothing arrived.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("GET /hs/index.php?a=x%20y&b=5&s=ab%2B%2F%3D HTTP/1.1", seen[0].requestLine);
}

TEST_F(SimpleHttpTest, PostSendsTheFormBodyAndType) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "ok")}; });
    TSimpleHttp http;
    http.Begin((server.Base() + "/post").c_str(), true, nullptr);
    http.AddParam("a", "x y");
    http.AddParam("b", 5);
    http.Send(0);
    ASSERT_EQ(kHttpDone, Wait(http));
    std::vector<TRecordedRequest> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST /post HTTP/1.1", seen[0].requestLine);
    EXPECT_EQ("a=x%20y&b=5", seen[0].body);
    EXPECT_NE(std::string::npos,
              seen[0].headers.find("Content-Type: application/x-www-form-urlencoded"));
}

TEST_F(SimpleHttpTest, PostToAnAddressLongerThan259Characters) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "long")}; });
    // 1 + 400 + 3 + 300 = 704 characters, far beyond 259. The path has a query of its own, yet for
    // a POST the parameter must go into the body and leave the request line as it is.
    std::string path = "/" + std::string(400, 'p') + "?q=" + std::string(300, 'v');
    TSimpleHttp http;
    http.Begin((server.Base() + path).c_str(), true, nullptr);
    http.AddParam("k", "v");
    http.Send(0);
    ASSERT_EQ(kHttpDone, Wait(http));
    EXPECT_STREQ("long", http.GetData());
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("POST " + path + " HTTP/1.1", server.Requests()[0].requestLine);
}

TEST_F(SimpleHttpTest, RepliesAreKeptWholeWhateverTheirSizeOrStatus) {
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;
    };
    std::string big(100000, 'x');
    // Neighbouring bytes differ and the pattern repeats after 26: 'a', 'h', 'o' and so on. A shift
    // by 32768 bytes moves it by 8 places, so misplaced 32 KiB blocks would show in the
    // comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7) % 26);
    const Case cases[] = {
        {"empty", HttpReply(200, ""), ""},
        {"over 32 KiB", HttpReply(200, big), big},
        {"over 32 KiB without a length", HttpReply(200, big, false), big},
        {"error page", HttpReply(404, "<html>no such page</html>", true, "Not Found"),
         "<html>no such page</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler captures this copy by value, so the server thread has a text of its own.
        std::string reply = c.reply;
        LoopbackHttpServer server([reply](const TRecordedRequest&) { return TReplyPlan{reply}; });
        TSimpleHttp http;
        http.Begin((server.Base() + "/r").c_str(), false, nullptr);
        http.Send(kHttpNoCache);
        // The 404 row ends in kHttpDone as well: the status tells that a reply arrived whole, not
        // that the server was content.
        ASSERT_EQ(kHttpDone, Wait(http));
        // An empty reply still has a non-null pointer, which sets it apart from a failed request,
        // where GetData returns null.
        ASSERT_NE(nullptr, http.GetData());
        EXPECT_EQ(c.expected, std::string(http.GetData()));
    }
}

// The address carries a password in its query, so the log may name the failing step but neither
// the query nor the host.
TEST_F(SimpleHttpTest, RefusedConnectionFailsAndLogsWithoutTheAddress) {
    int port = LoopbackHttpServer::ClosedPort();
    TSimpleHttp http;
    http.Begin(("http://127.0.0.1:" + std::to_string(port) + "/secret?pass=hunter2").c_str(),
               false, nullptr);
    http.Send(kHttpNoCache);
    EXPECT_EQ(kHttpFailed, Wait(http));
    EXPECT_EQ(nullptr, http.GetData());
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Error creating connection (InternetOpenUrl) "));
    EXPECT_EQ(std::string::npos, log.find("hunter2"));
    EXPECT_EQ(std::string::npos, log.find("127.0.0.1"));
}

TEST_F(SimpleHttpTest, CutOffAndOverCapRepliesFail) {
    std::string body(5000, 'c');
    {
        SCOPED_TRACE("cut off before its length");
        LoopbackHttpServer server([&](const TRecordedRequest&) {
            TReplyPlan plan{HttpReply(200, body)};
            // Leaves out the last 2000 bytes, so the client receives 3000 of the 5000 body bytes
            // that the header announced. A short body must be a failure, not a shorter success.
            plan.sendAtMost = plan.bytes.size() - 2000;
            return plan;
        });
        TSimpleHttp http;
        http.Begin((server.Base() + "/cut").c_str(), false, nullptr);
        http.Send(kHttpNoCache);
        EXPECT_EQ(kHttpFailed, Wait(http));
    }
    // The 5000-byte body is now 904 bytes too long. TearDown puts the cap back for later tests.
    SetHttpReplyCap(4096);
    // With a length header the excess is known before the body is read; without one it shows only
    // as the bytes arrive. Both must fail.
    for (bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "over the cap, announced" : "over the cap, unannounced");
        LoopbackHttpServer server(
            [&](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, body, withLength)}; });
        TSimpleHttp http;
        http.Begin((server.Base() + "/big").c_str(), false, nullptr);
        http.Send(kHttpNoCache);
        EXPECT_EQ(kHttpFailed, Wait(http));
    }
    {
        // The limit is inclusive and counts the body alone: 4096 bytes pass although the headers
        // come on top.
        SCOPED_TRACE("exactly the cap");
        LoopbackHttpServer server(
            [&](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, std::string(4096, 'e'))}; });
        TSimpleHttp http;
        http.Begin((server.Base() + "/fits").c_str(), false, nullptr);
        http.Send(kHttpNoCache);
        EXPECT_EQ(kHttpDone, Wait(http));
    }
}

TEST_F(SimpleHttpTest, ReleasedMidTrickleTheWorkerFreesItsRecord) {
    LoopbackHttpServer server([](const TRecordedRequest&) {
        TReplyPlan plan{HttpReply(200, std::string(400, 't'))};
        // 400 body bytes at 20 ms each take at least 8 seconds, so the request is certain to be
        // unfinished after the 300 ms sleep below.
        plan.trickleDelayMs = 20;
        // The size less the 400 body bytes is the length of the head.
        plan.trickleFrom = plan.bytes.size() - 400;  // the head at once, then the body
        return plan;
    });
    {
        TSimpleHttp http;
        http.Begin((server.Base() + "/slow").c_str(), false, nullptr);
        http.Send(kHttpNoCache);
        Sleep(300);
        EXPECT_EQ(kHttpRunning, http.GetStatus());
        // One record more than the baseline: the running request's own.
        EXPECT_EQ(mLiveBefore + 1, GetLiveHttpRequestCount());
        // A new Begin releases the running request and reports on nothing.
        http.Begin((server.Base() + "/next").c_str(), false, nullptr);
        // The new request has not been sent, so the object is back to the status it has without
        // one, and nothing of the old reply shows through.
        EXPECT_EQ(kHttpFailed, http.GetStatus());
        EXPECT_EQ(nullptr, http.GetData());
    }
    // Checked after the object is gone: the worker has to free the abandoned record by itself. The
    // server is still alive here, so its shutdown is not what ends the request.
    EXPECT_TRUE(RecordsFreed());
}

TEST_F(SimpleHttpTest, ReplyToAFileOrStatus3WhenItCannotBeOpened) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "file body")}; });
    const std::string user = mLogFolder + "\\user";
    CreateDirectoryA(user.c_str(), nullptr);
    // Makes the "user:" prefix lead to this folder; the other two folders stay empty.
    SetFileFolders(str(user.c_str()), str(), str());
    {
        TSimpleHttp http;
        http.Begin((server.Base() + "/f").c_str(), false, "user:reply.txt");
        http.Send(kHttpNoCache);
        ASSERT_EQ(kHttpDone, Wait(http));
        EXPECT_EQ("file body", ReadWhole(user + "\\reply.txt"));
        // The body went to the file, so there is no text in memory, but the pointer is non-null as
        // for any finished request.
        EXPECT_STREQ("", http.GetData());
        // The folder can be removed at the end only if it is empty.
        DeleteFileA((user + "\\reply.txt").c_str());
    }
    {
        TSimpleHttp http;
        http.Begin((server.Base() + "/f").c_str(), false, "::no-such-folder-here\\out.txt");
        http.Send(kHttpNoCache);
        EXPECT_EQ(kHttpFileFailed, Wait(http));
        // The missing folder must not be created as a side effect of the failed open.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("no-such-folder-here"));
    }
    // Undoes SetFileFolders before the folder it points to is removed. That folder lies inside the
    // log folder, which TearDown can remove only once it is empty.
    ResetFileSystem();
    RemoveDirectoryA(user.c_str());
}

TEST_F(SimpleHttpTest, InvalidSessionIsReplacedOnceWithoutALogLine) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "again")}; });
    // POST and GET open their requests by different routes, so each has to recover from a dead
    // session on its own.
    for (bool post : {true, false}) {
        SCOPED_TRACE(post ? "connection route" : "address route");
        TSimpleHttp http;
        http.Begin((server.Base() + "/s").c_str(), post, nullptr);
        // Closed between Begin and Send, so the request meets a session that is already invalid.
        CloseHttpSessionForTest();
        http.Send(kHttpNoCache);
        ASSERT_EQ(kHttpDone, Wait(http)) << Log();
        EXPECT_STREQ("again", http.GetData());
    }
    // The recovery has to be silent: a first attempt that is then repeated must not be logged as a
    // connection error.
    EXPECT_EQ(std::string::npos, Log().find("Error creating connection"));
}

TEST_F(SimpleHttpTest, SecureAddressAtAPlainServerFails) {
    LoopbackHttpServer server([](const TRecordedRequest&) { return TReplyPlan{HttpReply(200, "plain")}; });
    TSimpleHttp http;
    http.Begin(("https://127.0.0.1:" + std::to_string(server.Port()) + "/tls").c_str(), false, nullptr);
    http.Send(kHttpNoCache);
    EXPECT_EQ(kHttpFailed, Wait(http));
    EXPECT_EQ(nullptr, http.GetData());
}

TEST_F(SimpleHttpTest, HostsOtherThanLoopbackNeverGetARequest) {
    TSimpleHttp http;
    // This name normally leads to the same machine, but the check compares text and refuses it.
    // The second request repeats the refusal for a secure POST, so both routes are covered.
    http.Begin("http://localhost:9/x", false, nullptr);
    http.Send(kHttpNoCache);
    EXPECT_EQ(kHttpFailed, Wait(http));
    http.Begin("https://example.com/x", true, nullptr);
    http.Send(0);
    EXPECT_EQ(kHttpFailed, Wait(http));
}

TEST_F(SimpleHttpTest, NoRequestMeansStatus2) {
    TSimpleHttp http;
    EXPECT_EQ(kHttpFailed, http.GetStatus());
    EXPECT_EQ(nullptr, http.GetData());
}

}  // namespace
