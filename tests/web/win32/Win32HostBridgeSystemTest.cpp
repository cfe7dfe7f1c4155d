// The Windows host-bridge system: without the application it knows no host
// window and posts nothing; a system that names a host window (as the
// application layer's does) posts the script pieces to it as WM_USER, and
// stops when the window has gone.
#include "web/win32/TWin32HostBridgeSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HostWindowSystem : public TWin32HostBridgeSystem {
public:
    HWND host = nullptr;

protected:
    HWND GetHostWindow() override { return host; }
};

class Win32HostBridgeSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A message-only window of the test's own class stands for the page's
        // control.
        mClass = "VelmHostBridgeSystemTest" + std::to_string(GetCurrentProcessId());
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = mClass.c_str();
        ASSERT_NE(0, RegisterClassA(&windowClass));
        mWindow = CreateWindowExA(0, mClass.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        ASSERT_NE(nullptr, mWindow);
    }
    void TearDown() override {
        if (mWindow) DestroyWindow(mWindow);
        UnregisterClassA(mClass.c_str(), GetModuleHandleA(nullptr));
    }
    // The WM_USER posts waiting for the window, as "wParam:lParam" lines.
    std::string Posts() {
        std::string out;
        MSG message;
        while (PeekMessageA(&message, mWindow, WM_USER, WM_USER, PM_REMOVE)) {
            out += std::to_string(message.wParam) + ":" + std::to_string(message.lParam) + "\n";
        }
        return out;
    }

    std::string mClass;
    HWND mWindow = nullptr;
};

TEST_F(Win32HostBridgeSystemTest, WithoutTheApplicationThereIsNoHostToPostTo) {
    THostBridgeSystem* system = GetPlatformHostBridgeSystem();
    ASSERT_NE(nullptr, system);
    EXPECT_FALSE(system->HasHostWindow());
    system->PostToHost(7, 8);
    EXPECT_EQ("", Posts());
    // Nothing to restore, and no crash without a framework.
    system->RestoreGameCursor();
    const uint32_t before = GetTickCount();
    const uint32_t ticks = system->GetTicks();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, GetTickCount());
}

TEST_F(Win32HostBridgeSystemTest, ANamedHostWindowGetsThePiecesUntilItHasGone) {
    HostWindowSystem system;
    EXPECT_FALSE(system.HasHostWindow());
    system.host = mWindow;
    EXPECT_TRUE(system.HasHostWindow());
    system.PostToHost(0x64636261u, 0x00006665u);
    system.PostToHost(1, 2);
    EXPECT_EQ(std::to_string(0x64636261u) + ":" + std::to_string(0x00006665u) + "\n1:2\n", Posts());

    DestroyWindow(mWindow);
    mWindow = nullptr;
    EXPECT_FALSE(system.HasHostWindow());
    system.PostToHost(3, 4);  // lost without notice
}

TEST_F(Win32HostBridgeSystemTest, TheMouseCaptureIsReleased) {
    HostWindowSystem system;
    HWND visible = CreateWindowExA(0, mClass.c_str(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   50, 50, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, visible);
    SetCapture(visible);
    ASSERT_EQ(visible, GetCapture());
    system.ReleaseMouseCapture();
    EXPECT_EQ(nullptr, GetCapture());
    system.ReleaseMouseCapture();  // none held: nothing happens
    EXPECT_EQ(nullptr, GetCapture());
    DestroyWindow(visible);
}

}  // namespace
