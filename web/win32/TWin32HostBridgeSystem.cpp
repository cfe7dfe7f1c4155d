/*
 * Answers host bridge calls with Win32 functions and the volume hooks; window calls all go through
 * the virtual GetHostWindow, so overriding that alone redirects them.
 */
#include "web/win32/TWin32HostBridgeSystem.h"

// Wraps to 0 after about 49.7 days, so compare ticks by unsigned subtraction.
uint32_t TWin32HostBridgeSystem::GetTicks() { return GetTickCount(); }

bool TWin32HostBridgeSystem::HasHostWindow() {
    HWND host = GetHostWindow();
    return host != nullptr && IsWindow(host);
}

void TWin32HostBridgeSystem::PostToHost(uint32_t wParam, uint32_t lParam) {
    if (HWND host = GetHostWindow()) {
        // Queues without waiting; on 64-bit builds lParam is zero-extended, so 0xFFFFFFFF arrives
        // as 4294967295, not -1.
        PostMessageA(host, WM_USER, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }
}

void TWin32HostBridgeSystem::ReleaseMouseCapture() {
    // GetCapture sees only the calling thread's windows.
    if (GetCapture() != nullptr) ReleaseCapture();
}

void TWin32HostBridgeSystem::ShowArrowCursor() { ::SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

void TWin32HostBridgeSystem::RestoreGameCursor() {}

bool TWin32HostBridgeSystem::GetMasterVolume(float* volume) { return ReadHostMasterVolume(volume); }

void TWin32HostBridgeSystem::SetMasterVolume(float volume) { WriteHostMasterVolume(volume); }

HWND TWin32HostBridgeSystem::GetHostWindow() { return nullptr; }

THostBridgeSystem* GetPlatformHostBridgeSystem() {
    // Built on first call and shared by all callers, who must not delete it.
    static TWin32HostBridgeSystem system;
    return &system;
}
