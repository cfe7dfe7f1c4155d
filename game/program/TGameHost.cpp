#include "game/program/TGameHost.h"

namespace {
TGameHost gBaseHost;
TGameHost* gHost = nullptr;
}  // namespace

TGameHost::~TGameHost() = default;

TScript* TGameHost::GetScript() { return nullptr; }
TTaskList* TGameHost::GetTaskList() { return nullptr; }
TStringTable* TGameHost::GetStringTable() { return nullptr; }
void TGameHost::SetDisplayMode(uint32_t, uint32_t, bool) {}
bool TGameHost::IsFullscreen() { return false; }
bool TGameHost::SetFullscreen(bool) { return false; }
bool TGameHost::IsForeground() { return true; }
void TGameHost::ShowSystemCursor(bool) {}
void TGameHost::PostMessage(int32_t, str) {}
void TGameHost::HandleEvent(const TEvent&) {}
void TGameHost::PauseTopModalClock(bool) {}
void TGameHost::PopModalsToScreen() {}
void TGameHost::SetFrameDirty() {}
void TGameHost::AddWindowType(str, TWindowCreateFunction) {}

TGameHost* GetGameHost() { return gHost ? gHost : &gBaseHost; }

TGameHost* SetGameHost(TGameHost* host) {
    TGameHost* previous = gHost;
    gHost = host;
    return previous;
}
