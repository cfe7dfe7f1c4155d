// <windows.h> defines GetClassName as a macro (GetClassNameA or
// GetClassNameW). In a file that also uses the class names of ClassId.h it
// would rename the framework's GetClassName, so that file includes this header
// instead of <windows.h> (or after it, before any class header) and calls the
// Win32 function as GetClassNameA. Other files keep the Windows names as the
// system headers define them.
#ifndef VELM_FRAMEWORK_CORE_WIN32_NOCLASSNAMEMACRO_H
#define VELM_FRAMEWORK_CORE_WIN32_NOCLASSNAMEMACRO_H

#include <windows.h>

#undef GetClassName

#endif  // VELM_FRAMEWORK_CORE_WIN32_NOCLASSNAMEMACRO_H
