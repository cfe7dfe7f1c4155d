// TInputObserver: a watcher of the mouse's way through the program - each
// mouse event the event pump hands out (with where its position came from),
// the window the window manager gives it to or why it dropped it, and each
// change of a button's visual state and each press of a button. The
// program installs none and pays one null test per step; the program's test
// build installs one, so that a process test can tell a click the game did
// not take from a click it took elsewhere, and show the way it went.
// Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TINPUTOBSERVER_H
#define VELM_FRAMEWORK_WINDOWS_TINPUTOBSERVER_H

#include <cstdint>

#include "framework/core/TRect.h"

class TButton;
class TWindow;
struct TEvent;

// What the event pump made of a mouse message.
enum TPumpNote : int32_t {
    kPumpFromMessage = 0,  // an event at the coordinates the message carries
    kPumpFromDisplay = 1,  // an event at the display's cursor (the message carries none)
    kPumpOutOfOrder = 2    // no event: a move the system took before a mouse message
                           // already handled, whose position that one superseded
};

class TInputObserver {
public:
    virtual ~TInputObserver();

    // The pump took a mouse message: event is what it made of it (for
    // kPumpOutOfOrder, what it would have made). message: the message's own
    // coordinates in play-area pixels ((-1, -1) when it carries none);
    // system: the system cursor as the display reads it at this moment; age:
    // milliseconds between the system's taking the input and the pump's
    // reading it.
    virtual void OnPumpEvent(const TEvent& event, TPumpNote note, TPoint message, TPoint system,
                             uint32_t age);
    // The window manager gives the event to window (its first receiver).
    virtual void OnMouseTarget(const TEvent& event, TWindow* window);
    // The window manager drops the event: it was made before the screen that
    // is on top now was shown.
    virtual void OnMouseDropped(const TEvent& event, TWindow* screen);
    virtual void OnButtonState(TButton* button, int32_t from, int32_t to);
    // The button was clicked: it runs its action and posts its message.
    virtual void OnButtonPress(TButton* button);
};

// The observer in use; null when none is installed.
TInputObserver* GetInputObserver();
// Installs observer (not owned) and returns the previous one; null removes it.
TInputObserver* SetInputObserver(TInputObserver* observer);

#endif  // VELM_FRAMEWORK_WINDOWS_TINPUTOBSERVER_H
