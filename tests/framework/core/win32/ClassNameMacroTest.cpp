// A Windows file that includes a framework class header keeps the system's
// GetClassName macro; only files that include NoClassNameMacro.h give it up.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/TAsset.h"

#ifndef GetClassName
#error "a framework header removed the GetClassName macro of <windows.h>"
#endif

namespace {

TEST(ClassNameMacroTest, WindowsFilesKeepTheSystemsGetClassName) {
    const std::string className = "VelmClassNameTest" + std::to_string(GetCurrentProcessId());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className.c_str();
    ASSERT_NE(0, RegisterClassA(&windowClass));
    HWND window = CreateWindowExA(0, className.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    char name[64] = {};
    EXPECT_EQ(int(className.size()), GetClassName(window, name, sizeof name));
    EXPECT_EQ(className, name);
    DestroyWindow(window);
    UnregisterClassA(className.c_str(), windowClass.hInstance);
}

}  // namespace
