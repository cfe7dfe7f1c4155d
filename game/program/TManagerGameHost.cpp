/*
 * Forwards the host requests that concern windows to the application's window manager, which is
 * looked up again at each call and not kept. The remaining requests are not overridden and fall
 * through to the base class's fixed replies.
 */
#include "game/program/TManagerGameHost.h"

#include "framework/script/TMessage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"

TScript* TManagerGameHost::GetScript() {
    TWindowManager* manager = TWindowManager::Instance();
    return manager ? manager->GetScript() : nullptr;
}

void TManagerGameHost::PostMessage(int32_t kind, str name) {
    if (TWindowManager* manager = TWindowManager::Instance()) {
        // The message has no target window, hence the null last argument.
        manager->PostMessage(new TMessage(kind, name, nullptr));
    }
}

void TManagerGameHost::HandleEvent(const TEvent& event) {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->HandleEvent(&event);
}

void TManagerGameHost::PauseTopModalClock(bool pause) {
    TWindowManager* manager = TWindowManager::Instance();
    // No manager and an empty modal stack both end up as null here, and the request is dropped.
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    if (top == nullptr) return;
    if (pause) {
        top->GetClock().Pause();
    } else {
        top->GetClock().Resume();
    }
}

void TManagerGameHost::PopModalsToScreen() {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr) return;
    // Stops at the first window without a parent, which stays on the stack; an empty stack ends
    // the loop at once.
    for (TModalWindow* top = manager->GetTopModal(); top && top->GetParent(); top = manager->GetTopModal()) {
        manager->PopModal(top->GetIdText());
        // An unchanged top means the pop had no effect, and repeating it would never finish.
        if (manager->GetTopModal() == top) break;
    }
}

void TManagerGameHost::SetFrameDirty() {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
}

void TManagerGameHost::AddWindowType(str name, TWindowCreateFunction create) {
    if (TWindowManager* manager = TWindowManager::Instance()) manager->AddWindowType(name, create);
}
