// TGameSystem: the calls of the game's portable code that reach the program
// around it (the browser, the hosting page), behind one narrow interface so
// the script library builds and runs without Windows and tests can stand in.
#ifndef VELM_GAME_PROGRAM_TGAMESYSTEM_H
#define VELM_GAME_PROGRAM_TGAMESYSTEM_H

#include "framework/core/str.h"

class TGameSystem {
public:
    virtual ~TGameSystem();
    // Opens a web address in a browser (TFramework::OpenUrl, which refuses
    // anything but http and https addresses); false when refused or failed.
    virtual bool OpenUrl(str address);
    // The host bridge's advertisement and offer requests to the page.
    virtual void TriggerAd();
    virtual void TriggerOffer();
};

// The system in use: the one installed by SetGameSystem, else one that
// opens nothing and has no page. The program installs the Windows system
// (game/program/win32/TWin32GameSystem.h) before it registers the script library.
TGameSystem* GetGameSystem();
// Returns the previous one; null restores the default. Not owned.
TGameSystem* SetGameSystem(TGameSystem* system);

#endif  // VELM_GAME_PROGRAM_TGAMESYSTEM_H
