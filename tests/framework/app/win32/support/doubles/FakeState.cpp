/*
 * Holds the one shared set of records that the recording doubles answer from and write to, each
 * built the first time its accessor is called, and returns them to fixed starting values on
 * request.
 */
#include "tests/framework/app/win32/support/Fakes.h"

TFakeDisplay& FakeDisplay() {
    static TFakeDisplay display;
    return display;
}

TFakeWindowSystem& FakeWindowSystem() {
    static TFakeWindowSystem windows;
    return windows;
}

TFakeHostBridge& FakeHostBridge() {
    static TFakeHostBridge bridge;
    return bridge;
}

TFakeAudio& FakeAudio() {
    static TFakeAudio audio;
    return audio;
}

bool gFakeVistaOrLater = true;

void ResetFakes() {
    TFakeDisplay& display = FakeDisplay();
    display.exists = false;
    display.deviceReady = true;
    display.fullscreen = false;
    display.setFullscreenResult = true;
    display.applyCursor = false;
    display.mouse = TPoint();
    display.screenOrigin = TPoint();
    display.viewport = TRect(0, 0, 480, 360);
    display.cursorThreadCalls = 0;
    TFakeWindowSystem& windows = FakeWindowSystem();
    windows.drawingSuspended = false;
    windows.inputBlocked = false;
    windows.managerDeleted = false;
    // The bridge and audio records are replaced whole, while the two above are reset by field, so
    // a field added to those needs its own line here.
    FakeHostBridge() = TFakeHostBridge();
    FakeAudio() = TFakeAudio();
    gFakeVistaOrLater = true;
}
