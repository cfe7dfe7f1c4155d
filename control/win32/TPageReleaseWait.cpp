#include "control/win32/TPageReleaseWait.h"

namespace {
const wchar_t kMarkName[] = L"Velmora2Web.PageRelease";
// Only thread messages (those posted with no window) for PeekMessage.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(-1);
const UINT kLastMessage = ~0u;

// True when tick a comes before tick b (the tick count wraps).
bool Before(DWORD a, DWORD b) { return static_cast<LONG>(a - b) < 0; }

// Takes one message from the queue, the release's mark left where it is.
bool TakeMessage(MSG* message) {
    const UINT mark = TPageReleaseWait::MarkMessage();
    if (PeekMessageW(message, nullptr, 0, mark - 1, PM_REMOVE)) return true;
    return PeekMessageW(message, nullptr, mark + 1, kLastMessage, PM_REMOVE) != FALSE;
}

// Dispatches what waits in the queue until it is empty or the deadline has
// passed; a WM_QUIT taken stops it (*quit set, its code kept).
void DispatchWaiting(DWORD deadline, bool* quit, WPARAM* quitCode) {
    MSG message;
    while (!*quit && TakeMessage(&message)) {
        if (message.message == WM_QUIT) {
            *quit = true;
            *quitCode = message.wParam;
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // A page that keeps posting to itself must not hold the wait.
        if (!Before(GetTickCount(), deadline)) return;
    }
}
}  // namespace

UINT TPageReleaseWait::MarkMessage() {
    static const UINT mark = RegisterWindowMessageW(kMarkName);
    return mark;
}

DWORD TPageReleaseWait::RemainingMs(DWORD deadline, DWORD now) {
    return Before(now, deadline) ? deadline - now : 0;
}

DWORD TPageReleaseWait::GameDeadline(DWORD now, DWORD pageBoundMs, DWORD gameMinimumMs) {
    const UINT mark = MarkMessage();
    MSG running;
    DWORD deadline;
    if (mark != 0 && PeekMessageW(&running, kThreadMessagesOnly, mark, mark, PM_NOREMOVE)) {
        deadline = static_cast<DWORD>(running.wParam);
    } else {
        deadline = now + pageBoundMs;
        // Without a mark (none could be posted) every wait has a bound of its
        // own.
        if (mark != 0) PostThreadMessageW(GetCurrentThreadId(), mark, deadline, 0);
    }
    const DWORD least = now + (gameMinimumMs < pageBoundMs ? gameMinimumMs : pageBoundMs);
    return Before(deadline, least) ? least : deadline;
}

bool TPageReleaseWait::Wait(HANDLE handle, DWORD deadline) {
    bool quit = false;
    WPARAM quitCode = 0;
    bool signalled = false;
    // What already waits is dispatched first: the wait below wakes only for
    // what arrives after the queue was last looked at.
    DispatchWaiting(deadline, &quit, &quitCode);
    for (;;) {
        const DWORD left = RemainingMs(deadline, GetTickCount());
        if (left == 0) {
            signalled = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
            break;
        }
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &handle, left, quit ? QS_SENDMESSAGE : QS_ALLINPUT, 0);
        if (woken == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            if (quit) {
                MSG message;
                PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            } else {
                DispatchWaiting(deadline, &quit, &quitCode);
            }
        } else if (woken != WAIT_TIMEOUT) {
            signalled = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
            break;
        }
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return signalled;
}
