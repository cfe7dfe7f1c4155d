// TAppSpriteHost: the sprite host of the program: the framework's application
// task list and random generator (TFramework::GetTaskList, TFramework::Random).
// The framework entry installs it (InstallProgramSpriteHost) at start-up.
#ifndef VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPSPRITEHOST_H
#define VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPSPRITEHOST_H

#include "framework/graphics/TSpriteHost.h"

class TAppSpriteHost : public TSpriteHost {
public:
    TTaskList* GetTaskList() override;
    uint32_t Random() override;
};

// Installs the one program-wide TAppSpriteHost.
void InstallProgramSpriteHost();

#endif  // VELM_FRAMEWORK_APP_WIN32_HOSTS_TAPPSPRITEHOST_H
