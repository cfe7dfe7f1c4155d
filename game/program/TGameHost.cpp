/*
 * Answers the game's requests to its surroundings by looking up the application's window manager
 * anew at each call, so a manager that appears or goes away later needs no reinstalling of the
 * host. Requests that need more than a window manager get fixed neutral replies, which a derived
 * host overrides. One pointer names the installed host, and GetGameHost falls back to a static
 * base object, so its result is never null.
 */
#include "game/program/TGameHost.h"

#include "framework/script/TMessage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"

namespace {
TGameHost gBaseHost;
TGameHost* gHost = nullptr;
}  // namespace

TGameHost::~TGameHost() = default;

// --- the window manager's half ------------------------------------------------

TScript* TGameHost::GetScript() {
    TWindowManager* manager = TWindowManager::Instance();
    return manager ? manager->GetScript() : nullptr;
}

void TGameHost::PostMessage(int32_t kind, str name) {
    if (TWindowManager* manager = TWindowManager::Instance()) {
        // The message is created inside the check, so a dropped request allocates nothing.
        manager->PostMessage(new TMessage(kind, name, nullptr));
    }
}

void TGameHost::HandleEvent(const TEvent& event) {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->HandleEvent(&event);
}

void TGameHost::PauseTopModalClock(bool pause) {
    TWindowManager* manager = TWindowManager::Instance();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    if (top == nullptr) return;
    if (pause) {
        top->GetClock().Pause();
    } else {
        top->GetClock().Resume();
    }
}

void TGameHost::PopModalsToScreen() {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr) return;
    // The top is fetched again after each pop. With a screen and two dialogs above it, two rounds
    // run and the third finds the parentless screen and ends.
    for (TModalWindow* top = manager->GetTopModal(); top && top->GetParent(); top = manager->GetTopModal()) {
        manager->PopModal(top->GetIdText());
        // Without this test a window that stays on top after its pop would keep the loop running
        // forever.
        if (manager->GetTopModal() == top) break;
    }
}

void TGameHost::SetFrameDirty() {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
}

void TGameHost::AddWindowType(str name, TWindowCreateFunction create) {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->AddWindowType(name, create);
}

// --- no program around the game -----------------------------------------------

TTaskList* TGameHost::GetTaskList() { return nullptr; }
TStringTable* TGameHost::GetStringTable() { return nullptr; }
void TGameHost::SetDisplayMode(uint32_t, uint32_t, bool) {}
bool TGameHost::IsFullscreen() { return false; }
bool TGameHost::SetFullscreen(bool) { return false; }
bool TGameHost::IsForeground() { return true; }
void TGameHost::ShowSystemCursor(bool) {}
bool TGameHost::OpenUrl(str) { return false; }
void TGameHost::TriggerAd() {}
void TGameHost::TriggerOffer() {}

TGameHost* GetGameHost() { return gHost ? gHost : &gBaseHost; }

// The caller keeps the returned pointer to put the earlier host back later; null is a valid value
// for both directions.
TGameHost* SetGameHost(TGameHost* host) {
    TGameHost* previous = gHost;
    gHost = host;
    return previous;
}
