#include "framework/app/win32/hosts/TAppSpriteHost.h"

#include "framework/core/TFramework.h"

TTaskList* TAppSpriteHost::GetTaskList() {
    TFramework* framework = TFramework::Instance();
    return framework && framework->GetApplication() ? framework->GetTaskList() : nullptr;
}

uint32_t TAppSpriteHost::Random() {
    TFramework* framework = TFramework::Instance();
    return framework && framework->GetApplication() ? framework->Random() : TSpriteHost::Random();
}

void InstallProgramSpriteHost() {
    static TAppSpriteHost host;
    SetSpriteHost(&host);
}
