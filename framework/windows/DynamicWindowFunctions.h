// Script functions of dynamic windows (the game registers them in its
// script library).
#ifndef VELM_FRAMEWORK_WINDOWS_DYNAMICWINDOWFUNCTIONS_H
#define VELM_FRAMEWORK_WINDOWS_DYNAMICWINDOWFUNCTIONS_H

#include "framework/core/str.h"

// UpdateDynamicContent(name): rebuilds the dynamic window of that name
// anywhere below the screen window; nothing when there is none or the
// window is of another kind.
void UpdateDynamicContent(str name);

#endif  // VELM_FRAMEWORK_WINDOWS_DYNAMICWINDOWFUNCTIONS_H
