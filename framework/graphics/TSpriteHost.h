// TSpriteHost: the application services the animated sprites use: the task
// list their scripts run in and the generator behind the script function
// Random. The base class answers as if no application existed: no task list
// (so no animation plays) and a generator of its own. The program installs
// the framework's (InstallProgramSpriteHost, the application layer's
// TAppSpriteHost); tests install one with their own list and generator. Main
// thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TSPRITEHOST_H
#define VELM_FRAMEWORK_GRAPHICS_TSPRITEHOST_H

#include <cstdint>

class TTaskList;

class TSpriteHost {
public:
    virtual ~TSpriteHost();
    // The application task list; null when there is none.
    virtual TTaskList* GetTaskList();
    // The next number of the application generator.
    virtual uint32_t Random();
};

// The host in use: the one installed by SetSpriteHost, else a base-class host.
TSpriteHost* GetSpriteHost();
// Installs host (not owned) and returns the previous one; null returns to the
// base-class host.
TSpriteHost* SetSpriteHost(TSpriteHost* host);

#endif  // VELM_FRAMEWORK_GRAPHICS_TSPRITEHOST_H
