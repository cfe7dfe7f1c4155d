// TProgramGameHost: the game host of the program: the window manager's half
// (the base class) and the framework object's (task list, string table,
// display, foreground, the browser) and the host bridge's (the page).
#ifndef VELM_GAME_PROGRAM_WIN32_TPROGRAMGAMEHOST_H
#define VELM_GAME_PROGRAM_WIN32_TPROGRAMGAMEHOST_H

#include "game/program/TGameHost.h"

class TFramework;

class TProgramGameHost : public TGameHost {
public:
    explicit TProgramGameHost(TFramework* framework) : mFramework(framework) {}

    TTaskList* GetTaskList() override;
    TStringTable* GetStringTable() override;
    void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) override;
    bool IsFullscreen() override;
    bool SetFullscreen(bool on) override;
    bool IsForeground() override;
    void ShowSystemCursor(bool show) override;
    bool OpenUrl(str address) override;
    void TriggerAd() override;
    void TriggerOffer() override;

private:
    TFramework* mFramework;
};

#endif  // VELM_GAME_PROGRAM_WIN32_TPROGRAMGAMEHOST_H
