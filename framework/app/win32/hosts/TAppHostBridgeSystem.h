// TAppHostBridgeSystem: the host bridge's platform system of the running
// program. To the Windows system (TWin32HostBridgeSystem) it adds what only
// the application knows: the host window ("-wnd="), the framework's cursor
// and the game's own cursor image, applied by the display.
//
// The framework entry installs it (InstallProgramHostBridgeSystem) before it
// reads the command line's host modes.
#ifndef VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPHOSTBRIDGESYSTEM_H
#define VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPHOSTBRIDGESYSTEM_H

#include "web/win32/TWin32HostBridgeSystem.h"

class TAppHostBridgeSystem : public TWin32HostBridgeSystem {
public:
    void ShowArrowCursor() override;
    void RestoreGameCursor() override;

protected:
    HWND GetHostWindow() override;
};

// Makes the program's system the one the host bridge uses
// (SetHostBridgeSystem).
void InstallProgramHostBridgeSystem();

#endif  // VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPHOSTBRIDGESYSTEM_H
