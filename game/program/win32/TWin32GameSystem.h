// The game system of the Windows program: the framework opens addresses, the
// host bridge reaches the page.
#ifndef VELM_GAME_PROGRAM_WIN32_TWIN32GAMESYSTEM_H
#define VELM_GAME_PROGRAM_WIN32_TWIN32GAMESYSTEM_H

#include "game/program/TGameSystem.h"

class TWin32GameSystem : public TGameSystem {
public:
    bool OpenUrl(str address) override;
    void TriggerAd() override;
    void TriggerOffer() override;
};

// The program's one instance (made on first use).
TGameSystem* GetWin32GameSystem();

#endif  // VELM_GAME_PROGRAM_WIN32_TWIN32GAMESYSTEM_H
