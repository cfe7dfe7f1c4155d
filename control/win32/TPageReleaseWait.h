// The waits of a page's thread for the games of the controls it lets go.
//
// Letting a control go asks its game to quit and waits for the game's
// process to end before the control's window goes (a window whose child
// belongs to a process that no longer answers cannot be destroyed without
// waiting on that process). The page's thread keeps dispatching its messages
// meanwhile, as a single-threaded COM object's wait does, so the page still
// answers input and paints.
//
// The page's controls share one bound, not one each: a wait begun while the
// thread has not been back to its own message loop since an earlier one
// began (a page unloading its controls one after another) or while another
// wait runs (a control let go from a message the first wait dispatched)
// ends by the deadline of the first; only each game's least time from its
// own quit can reach past it.
#ifndef VELM_CONTROL_WIN32_TPAGERELEASEWAIT_H
#define VELM_CONTROL_WIN32_TPAGERELEASEWAIT_H

#include <windows.h>

class TPageReleaseWait {
public:
    // The tick by which a game whose quit the thread posts at tick now must
    // have ended: the deadline of the thread's running release, else now +
    // pageBoundMs (and a release begins), but never before now +
    // min(gameMinimumMs, pageBoundMs). A release ends once the thread's own
    // message loop has run (its mark, a thread message, is gone from the
    // queue; Wait never takes it).
    static DWORD GameDeadline(DWORD now, DWORD pageBoundMs, DWORD gameMinimumMs);

    // Waits until the handle is signalled or the tick deadline (GetTickCount)
    // has passed; true when signalled. Meanwhile every message of the
    // thread's queue is dispatched (sent ones are answered, posted ones
    // translated and dispatched, paint and timers generated), except the
    // release's mark. A WM_QUIT taken from the queue stops the dispatching
    // (sent messages are still answered) and is posted again before Wait
    // returns, for the thread's own loop to see.
    static bool Wait(HANDLE handle, DWORD deadline);

    // Milliseconds from now until the tick deadline; 0 once it has passed.
    static DWORD RemainingMs(DWORD deadline, DWORD now);

    // The mark's message number (a registered message, posted to the thread
    // with the release's deadline as wParam).
    static UINT MarkMessage();
};

#endif  // VELM_CONTROL_WIN32_TPAGERELEASEWAIT_H
