// TEvent: one input or system event from the event pump.
//
// The pump (TWin32App::GetEvent) fills exactly one record per call; the game's
// main loop hands every event but kEventQuit to the window manager. Positions
// are play-area pixels, stored as 16-bit values widened with their sign.
// An event made from the system's input also says when the system took that
// input, so that the window manager can tell a click made on the screen it
// sees from one made before that screen was shown.
#ifndef VELM_FRAMEWORK_CORE_TEVENT_H
#define VELM_FRAMEWORK_CORE_TEVENT_H

#include <cstdint>

// Event kinds. There is no kind 15.
enum TEventType : int32_t {
    kEventIdle = 1,              // nothing waited; the idle work has run
    kEventNone = 2,              // internal work only; receivers ignore it
    kEventClose = 3,             // the user asked to close the window
    kEventQuit = 4,              // the program is to end
    kEventLeftDown = 5,          // param 0, cursor, modifiers
    kEventMouseButton = 6,       // param = a TMouseButtonCode
    kEventLeftUp = 7,            // param 0, cursor
    kEventMouseMove = 8,         // cursor
    kEventMouseLeave = 9,        // cursor, or (0, 0) when the capture was lost
    kEventMouseHover = 10,       // cursor
    kEventKeyDown = 11,          // virtual-key code, modifiers
    kEventKeyUp = 12,            // virtual-key code, modifiers
    kEventChar = 13,             // character code, modifiers
    kEventRepaint = 14,
    kEventDisplayChanged = 16,
    kEventActivate = 17,         // param: 1 shown or active, 0 hidden or inactive
    kEventToggleFullscreen = 18  // param: full-screen state after the toggle
};

// The param of kEventMouseButton.
enum TMouseButtonCode : int32_t {
    kButtonRightUp = 0,
    kButtonRightDown = 1,
    kButtonMiddleUp = 2,
    kButtonMiddleDown = 3,
    kButtonX1Down = 4,
    kButtonX2Down = 5,
    kWheelForward = 6,
    kWheelBackward = 7
};

// Modifier bits carried in TEvent::extra.
enum : int32_t {
    kModShift = 1,
    kModControl = 2,
    kModAlt = 4,
    kModExtended = 8
};

struct TEvent {
    int32_t type;   // a TEventType
    int32_t param;  // key, character, button code or new state; 0 when none
    int32_t x;      // play-area pixels; 0 when none
    int32_t y;
    int32_t extra;  // modifier bits; 0 when none
    // Application time (ms, wrapping) at which the system took the input
    // the event comes from; 0 when not known (events the program makes).
    uint32_t time;
};

// Fills the record; x and y are cut to 16 bits and widened with their sign;
// the time is 0 (not known).
void MakeEvent(TEvent& event, int32_t type, int32_t x, int32_t y, int32_t param, int32_t extra);

// Shift and Ctrl from the key-state word of a mouse message (MK_SHIFT 0x4
// gives kModShift, MK_CONTROL 0x8 gives kModControl).
int32_t GetModifierBits(uint16_t keyState);

#endif  // VELM_FRAMEWORK_CORE_TEVENT_H
