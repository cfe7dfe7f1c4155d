// <windows.h> defines GetClassName as a macro (GetClassNameA or
// GetClassNameW). In a file that also calls the class names of ClassId.h, or
// defines a class of those families, it would rename the framework's
// GetClassName (the link then fails on GetClassNameA), so that file includes
// this header in place of <windows.h> and calls the Win32 function as
// GetClassNameA. Other files keep the Windows names as the system headers
// define them.
#ifndef VELM_FRAMEWORK_CORE_WIN32_NOCLASSNAMEMACRO_H
#define VELM_FRAMEWORK_CORE_WIN32_NOCLASSNAMEMACRO_H

#include <windows.h>

#undef GetClassName

#endif  // VELM_FRAMEWORK_CORE_WIN32_NOCLASSNAMEMACRO_H
