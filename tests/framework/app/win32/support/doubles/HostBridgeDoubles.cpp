// Recording double of the host bridge (the real one is in web/). Kept in a
// file of its own so that a test program linking the real bridge never pulls
// it in.
#include "tests/framework/app/win32/support/Fakes.h"
#include "tests/framework/app/win32/support/Journal.h"
#include "web/HostBridge.h"

void SetTPZMode() {
    JournalAdd("SetTPZMode");
    FakeHostBridge().tpz = true;
}

void SetVantroMode() {
    JournalAdd("SetVantroMode");
    FakeHostBridge().vantro = true;
}

bool IsVantroMode() { return FakeHostBridge().vantro; }

void SendSessionReady() { ++FakeHostBridge().sessionReadyCalls; }

bool IsHostPaused() {
    TFakeHostBridge& bridge = FakeHostBridge();
    if (bridge.pausedCalls <= 0) return false;
    --bridge.pausedCalls;
    return true;
}

uint32_t GetHostPausedTime() { return FakeHostBridge().pausedTime; }

void OnHostCommand(int32_t code, int32_t lParam) {
    JournalAdd("OnHostCommand(%d,%d)", code, lParam);
}

bool IsHostMode() { return FakeHostBridge().tpz || FakeHostBridge().vantro; }
