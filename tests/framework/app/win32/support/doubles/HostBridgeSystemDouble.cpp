// The framework entry installs the program's host-bridge system; with the
// bridge itself a double (HostBridgeDoubles.cpp) there is nothing to install.
#include "framework/app/win32/hosts/TAppHostBridgeSystem.h"

void InstallProgramHostBridgeSystem() {}
