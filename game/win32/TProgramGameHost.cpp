/*
 * Passes the game's requests on to the framework or to its window manager. The manager is fetched
 * anew on each call and may be null: a request that needs it then does nothing, or returns null
 * for the script. Requests that go to the framework alone are passed on directly.
 */
#include "game/win32/TProgramGameHost.h"

#include "framework/core/TEvent.h"
#include "framework/core/TFramework.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"

TScript* TProgramGameHost::GetScript() {
    TWindowManager* manager = mFramework->GetWindowManager();
    return manager ? manager->GetScript() : nullptr;
}

TTaskList* TProgramGameHost::GetTaskList() { return mFramework->GetTaskList(); }

TStringTable* TProgramGameHost::GetStringTable() { return mFramework->GetStringTable(); }

void TProgramGameHost::SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) {
    mFramework->SetDisplayMode(width, height, fullscreen);
}

bool TProgramGameHost::IsFullscreen() { return mFramework->IsFullscreen(); }

bool TProgramGameHost::SetFullscreen(bool on) { return mFramework->SetFullscreen(on); }

bool TProgramGameHost::IsForeground() { return mFramework->IsForeground(); }

void TProgramGameHost::PostMessage(int32_t kind, str name) {
    if (TWindowManager* manager = mFramework->GetWindowManager()) {
        // The manager gets the new message as a raw pointer, and no pointer to it is kept here.
        manager->PostMessage(new TMessage(kind, name, nullptr));
    }
}

void TProgramGameHost::HandleEvent(const TEvent& event) {
    if (TWindowManager* manager = mFramework->GetWindowManager()) manager->HandleEvent(&event);
}

void TProgramGameHost::PauseTopModalClock(bool pause) {
    TWindowManager* manager = mFramework->GetWindowManager();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    // Covers both cases: no manager, or no modal window open.
    if (top == nullptr) return;
    if (pause) {
        top->GetClock().Pause();
    } else {
        top->GetClock().Resume();
    }
}

void TProgramGameHost::PopModalsToScreen() {
    TWindowManager* manager = mFramework->GetWindowManager();
    if (manager == nullptr) return;
    // Stops at a modal window without a parent, which stays open. With dialogs A and B stacked
    // over such a screen, B is popped, then A. The top is read afresh each time because the popped
    // window may be gone.
    for (TModalWindow* top = manager->GetTopModal(); top && top->GetParent();
         top = manager->GetTopModal()) {
        TModalWindow* before = top;
        manager->PopModal(top->GetIdText());
        // The old pointer is only compared, not followed, since its window may no longer exist.
        if (manager->GetTopModal() == before) break;  // nothing popped: stop rather than spin
    }
}

void TProgramGameHost::SetFrameDirty() {
    if (TWindowManager* manager = mFramework->GetWindowManager()) manager->SetDirty();
}

void TProgramGameHost::AddWindowType(str name, TWindowCreateFunction create) {
    if (TWindowManager* manager = mFramework->GetWindowManager()) manager->AddWindowType(name, create);
}
