#include "framework/windows/TModalWindow.h"

#include "framework/core/TTaskList.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TWindowManager.h"

namespace {
const uint8_t kEnterCharacter = 13;
}  // namespace

VELM_CLASS_IMPL(TModalWindow, TWindow)

TModalWindow::TModalWindow() : mTasks(new TTaskList()), mFocusWindow(nullptr) {
    AddInitialFlags(kWindowModalRoot | kWindowFocusable);
}

TModalWindow::~TModalWindow() {
    if (TWindowManager* manager = TWindowManager::Instance()) {
        // Off the modal stack while still a modal window: the children
        // deleted next must not find a half-destroyed modal there.
        manager->ForgetWindow(this);
        manager->PostMessage(new TMessage(kModalClosed, GetIdText(), nullptr));
    }
    delete mTasks;
    mTasks = nullptr;
}

bool TModalWindow::OnAttach() {
    mClock.Resume();
    return true;
}

void TModalWindow::PostInit(TWindowStyle* style) {
    FitToChildren();
    TWindow::PostInit(style);
}

bool TModalWindow::OnMessage(TMessage* message) {
    if (message->GetKind() != kCloseWindow) return false;
    if (TWindowManager* manager = TWindowManager::Instance()) manager->PopModal(message->GetName());
    return true;
}

bool TModalWindow::OnChar(uint8_t character) {
    if (character != kEnterCharacter) return false;
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* focus = manager ? manager->GetFocus() : nullptr;
    FindDefault finder;
    ForEachChild(&finder, false);
    if (TButton* button = finder.GetFound()) {
        if (button->Press()) return true;
    }
    TMessage* message = new TMessage(kDefaultAction, str(), nullptr);
    (focus ? focus : this)->SendMessage(message);
    return true;
}

void TModalWindow::OnFocus(TWindow*) {
    if (mFocusWindow == nullptr) return;
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetFocusDirect(mFocusWindow);
    mFocusWindow->OnFocus(this);
}

void TModalWindow::AddTask(TTask* task) { mTasks->Add(task); }

void TModalWindow::RunTasks(int mode) { mTasks->RunAll(mode); }

void TModalWindow::ClearTasks() { mTasks->Clear(); }

void TModalWindow::SetFocusWindow(TWindow* window) {
    mFocusWindow = window;
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr || manager->GetFocus() != this) return;
    manager->SetFocusDirect(window);
    if (window) window->OnFocus(this);
}

void TModalWindow::SetOpaqueChild(TWindow* window, bool covers) {
    if (covers)
        mOpaqueWindows.insert(window);
    else
        mOpaqueWindows.erase(window);
    const uint32_t flags = GetFlags();
    SetFlags(mOpaqueWindows.empty() ? (flags & ~static_cast<uint32_t>(kWindowOpaque))
                                    : (flags | kWindowOpaque));
}

bool FindDefault::Visit(TWindow* window) {
    TButton* button = TButton::Cast(window);
    if (button && button->HasOption(TButton::kOptionDefault) && button->IsShown()) {
        mFound = button;
        return false;
    }
    window->ForEachChild(this, false);
    return true;
}
