// TWin32HostBridgeSystem: the host bridge's platform calls on Windows as far
// as the web services know them: the tick counter, the mouse capture, the
// system's arrow cursor and the master volume through the hooks
// (THostBridgeSystem.h). The host window and the game's own cursor belong to
// the application: here there is no host window and no game cursor to
// restore; the program installs a derived system that knows them
// (framework/app/win32/hosts/TAppHostBridgeSystem).
#ifndef VELM_WEB_WIN32_TWIN32HOSTBRIDGESYSTEM_H
#define VELM_WEB_WIN32_TWIN32HOSTBRIDGESYSTEM_H

#include <windows.h>

#include "web/THostBridgeSystem.h"

class TWin32HostBridgeSystem : public THostBridgeSystem {
public:
    uint32_t GetTicks() override;
    // The host window is set and exists.
    bool HasHostWindow() override;
    // Posts WM_USER to the host window; a window that has gone loses the
    // post without notice.
    void PostToHost(uint32_t wParam, uint32_t lParam) override;
    void ReleaseMouseCapture() override;
    // The system's arrow cursor.
    void ShowArrowCursor() override;
    // Nothing: there is no game cursor here.
    void RestoreGameCursor() override;
    bool GetMasterVolume(float* volume) override;
    void SetMasterVolume(float volume) override;

protected:
    // The host window; null here.
    virtual HWND GetHostWindow();
};

#endif  // VELM_WEB_WIN32_TWIN32HOSTBRIDGESYSTEM_H
