// A Windows file that includes the window class's header keeps the system's
// CreateWindow macro; only files that include NoCreateWindowMacro.h give it
// up. (<windows.h> first: the header must also stand after the macro.)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/windows/TWindow.h"

#ifndef CreateWindow
#error "a framework header removed the CreateWindow macro of <windows.h>"
#endif

namespace {

TEST(CreateWindowMacroTest, WindowsFilesKeepTheSystemsCreateWindow) {
    const std::string className = "VelmCreateWindowTest" + std::to_string(GetCurrentProcessId());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className.c_str();
    ASSERT_NE(0, RegisterClassA(&windowClass));
    HWND window = CreateWindow(className.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    char name[64] = {};
    EXPECT_EQ(int(className.size()), GetClassNameA(window, name, sizeof name));
    EXPECT_EQ(className, name);
    DestroyWindow(window);
    UnregisterClassA(className.c_str(), windowClass.hInstance);
}

}  // namespace
