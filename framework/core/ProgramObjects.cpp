#include "framework/core/ProgramObjects.h"

str& GetWindowClassName() {
    static str name;
    return name;
}

TClock& GetHostPauseClock() {
    // A new TClock is paused and reads 0.
    static TClock clock;
    return clock;
}
