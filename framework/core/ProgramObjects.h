// Program-wide objects that exist from program start to program exit, before
// and after the framework object. Each is made on first use, so code that
// runs during start-up (or in another file's static initialiser) finds it.
// The log path and the settings map, two more such objects, live with the
// trace log (TraceLog.h) and the settings (Settings.h).
#ifndef VELM_FRAMEWORK_CORE_PROGRAMOBJECTS_H
#define VELM_FRAMEWORK_CORE_PROGRAMOBJECTS_H

#include "framework/core/TClock.h"
#include "framework/core/str.h"

// The main window's class name; empty until the application object sets it.
str& GetWindowClassName();

// The host-pause clock: made paused; the host bridge pauses it when a host
// pause starts, and resets and resumes it on the host's start command.
TClock& GetHostPauseClock();

#endif  // VELM_FRAMEWORK_CORE_PROGRAMOBJECTS_H
