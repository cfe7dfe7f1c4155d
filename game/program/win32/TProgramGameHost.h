// TProgramGameHost: the game host of the program: the window manager's half
// (TManagerGameHost) and the framework object's (task list, string table,
// display, foreground).
#ifndef VELM_GAME_PROGRAM_WIN32_TPROGRAMGAMEHOST_H
#define VELM_GAME_PROGRAM_WIN32_TPROGRAMGAMEHOST_H

#include "game/program/TManagerGameHost.h"

class TFramework;

class TProgramGameHost : public TManagerGameHost {
public:
    explicit TProgramGameHost(TFramework* framework) : mFramework(framework) {}

    TTaskList* GetTaskList() override;
    TStringTable* GetStringTable() override;
    void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) override;
    bool IsFullscreen() override;
    bool SetFullscreen(bool on) override;
    bool IsForeground() override;
    void ShowSystemCursor(bool show) override;

private:
    TFramework* mFramework;
};

#endif  // VELM_GAME_PROGRAM_WIN32_TPROGRAMGAMEHOST_H
