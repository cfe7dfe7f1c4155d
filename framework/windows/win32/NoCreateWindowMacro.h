// <windows.h> defines CreateWindow as a macro (CreateWindowA or
// CreateWindowW, themselves macros of eleven arguments). In a file that
// defines, calls or takes the address of the framework's TWindow::CreateWindow
// it would rename the function (the link then fails on
// TWindow::CreateWindowA), so that file includes this header in place of
// <windows.h> and calls the Win32 function as CreateWindowExA. Other files keep the Windows names
// as the system headers define them.
#ifndef VELM_FRAMEWORK_WINDOWS_WIN32_NOCREATEWINDOWMACRO_H
#define VELM_FRAMEWORK_WINDOWS_WIN32_NOCREATEWINDOWMACRO_H

#include <windows.h>

#undef CreateWindow

#endif  // VELM_FRAMEWORK_WINDOWS_WIN32_NOCREATEWINDOWMACRO_H
