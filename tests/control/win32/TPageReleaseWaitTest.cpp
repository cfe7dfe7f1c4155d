// The page's release waits: one deadline for the releases a page's thread
// makes in one go (given ticks, no clock), and a wait that keeps the page's
// window answering, leaves the release's mark and a quit for the page's own
// loop.
#include "control/win32/TPageReleaseWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {
const DWORD kBoundMs = 4000;
const DWORD kLeastMs = 1000;
const DWORD kTestLimitMs = 30000;

// The page's own loop: everything that waits is taken.
void RunPageLoop() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool MarkQueued() {
    MSG message;
    const UINT mark = TPageReleaseWait::MarkMessage();
    return PeekMessageW(&message, reinterpret_cast<HWND>(-1), mark, mark, PM_NOREMOVE) != FALSE;
}

// A page window that records what reaches it.
std::atomic<bool> gKeySeen(false);
std::atomic<bool> gPainted(false);
std::atomic<int> gSentAnswered(0);
const UINT kSentProbe = WM_APP + 7;

LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        gKeySeen = true;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        gPainted = true;
        return 0;
    }
    case kSentProbe:
        ++gSentAnswered;
        return 1;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

class PageReleaseWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        gKeySeen = false;
        gPainted = false;
        gSentAnswered = 0;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = PageProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VelmReleaseWaitPage";
        RegisterClassW(&windowClass);
        page = CreateWindowExW(0, L"VelmReleaseWaitPage", L"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               0, 0, 200, 150, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(page, nullptr);
        RunPageLoop();
        gPainted = false;
    }
    void TearDown() override {
        if (page != nullptr) DestroyWindow(page);
        RunPageLoop();
    }
    HWND page = nullptr;
};

// Sets its event once the page window has handled the key and the paint.
DWORD WINAPI SignalWhenPageAnswered(LPVOID event) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kTestLimitMs; Sleep(5)) {
        if (gKeySeen && gPainted) {
            SetEvent(static_cast<HANDLE>(event));
            break;
        }
    }
    return 0;
}

// Sends the probe to the page window (answered only by a thread that looks
// at its sent messages).
DWORD WINAPI SendProbe(LPVOID window) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(static_cast<HWND>(window), kSentProbe, 0, 0, SMTO_NORMAL, kTestLimitMs,
                        &answer);
    return static_cast<DWORD>(answer);
}
}  // namespace

TEST_F(PageReleaseWaitTest, ReleasesInOneGoShareOneDeadline) {
    struct Step {
        bool pageLoopFirst;  // the page's own loop ran before this release
        DWORD now, bound, least, deadline;
    };
    const DWORD t = 1000000;
    const DWORD wrap = 0xFFFFF000u;
    const Step steps[] = {
        {true, t, kBoundMs, kLeastMs, t + kBoundMs},          // the first begins the page's release
        {false, t + 100, kBoundMs, kLeastMs, t + kBoundMs},   // the next joins it
        {false, t + 3500, kBoundMs, kLeastMs, t + 4500},      // its least time reaches past it
        {false, t + 9000, kBoundMs, kLeastMs, t + 10000},     // long after, still not back in its loop
        {true, t + 9000, kBoundMs, kLeastMs, t + 13000},      // back in its loop: a new release
        {true, wrap, kBoundMs, kLeastMs, wrap + kBoundMs},    // across the tick count's wrap
        {false, wrap + 0x800, kBoundMs, kLeastMs, wrap + kBoundMs},
        {true, t, 300, kLeastMs, t + 300},                    // the least time never passes the bound
        {false, t + 250, 300, kLeastMs, t + 550},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        if (step.pageLoopFirst) RunPageLoop();
        EXPECT_EQ(TPageReleaseWait::GameDeadline(step.now, step.bound, step.least), step.deadline);
        EXPECT_TRUE(MarkQueued());
    }
}

TEST_F(PageReleaseWaitTest, WaitKeepsThePageAnsweringAndTheReleaseGoing) {
    RunPageLoop();
    const DWORD now = GetTickCount();
    const DWORD deadline = TPageReleaseWait::GameDeadline(now, kTestLimitMs, kLeastMs);
    // Input and a paint the page gets just before it waits: the wait ends
    // only once the page's window has handled both.
    PostMessageW(page, WM_KEYDOWN, 'K', 0);
    InvalidateRect(page, nullptr, TRUE);
    HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE watcher = CreateThread(nullptr, 0, SignalWhenPageAnswered, answered, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(TPageReleaseWait::Wait(answered, deadline));
    EXPECT_TRUE(gKeySeen);
    EXPECT_TRUE(gPainted);
    // The release's mark stays for the page's own loop: the next release
    // still shares the deadline.
    EXPECT_TRUE(MarkQueued());
    EXPECT_EQ(TPageReleaseWait::GameDeadline(GetTickCount(), kTestLimitMs, kLeastMs), deadline);
    WaitForSingleObject(watcher, kTestLimitMs);
    CloseHandle(watcher);
    CloseHandle(answered);
}

TEST_F(PageReleaseWaitTest, QuitIsKeptForThePagesLoopAndSentMessagesAreStillAnswered) {
    RunPageLoop();
    // The key comes before the quit, as in the page's own loop.
    PostMessageW(page, WM_KEYDOWN, 'K', 0);
    PostQuitMessage(7);
    // The wait ends when the sender has its answer.
    HANDLE sender = CreateThread(nullptr, 0, SendProbe, page, 0, nullptr);
    ASSERT_NE(sender, nullptr);
    EXPECT_TRUE(TPageReleaseWait::Wait(sender, GetTickCount() + kTestLimitMs));
    DWORD answer = 0;
    GetExitCodeThread(sender, &answer);
    EXPECT_EQ(answer, 1u);
    EXPECT_EQ(gSentAnswered, 1);
    EXPECT_TRUE(gKeySeen);
    CloseHandle(sender);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(PageReleaseWaitTest, WaitEndsAtItsDeadlineWhenNothingComes) {
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD deadline = GetTickCount() + 200;
    EXPECT_FALSE(TPageReleaseWait::Wait(never, deadline));
    EXPECT_EQ(TPageReleaseWait::RemainingMs(deadline, GetTickCount()), 0u);
    // A deadline already passed: one look at the handle.
    SetEvent(never);
    EXPECT_TRUE(TPageReleaseWait::Wait(never, GetTickCount() - 1));
    CloseHandle(never);
}
