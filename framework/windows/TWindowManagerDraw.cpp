// TWindowManager: frame drawing, frame pacing and the script services.
#include <cstdint>
#include <vector>

#include "framework/core/TTaskList.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowSpider.h"
#include "framework/windows/TXSellWindow.h"
#include "framework/windows/WindowManagerFunctions.h"

namespace {
// The script-side type name of the cross-promotion window.
const char kXSellWindowType[] = "XSellWindow";
}  // namespace

void TWindowManager::SetDirty() { mDirty = true; }

TWindow* TWindowManager::GetScreen() const { return mScreen; }

bool TWindowManager::IsDrawingSuspended() const { return mDrawingSuspended; }

bool TWindowManager::IsInputBlocked() const { return mInputBlocked; }

void TWindowManager::DrawFrame() {
    mDrawAborted = false;
    if (mDrawingSuspended || !mDirty) return;
    TWindowHost* host = GetWindowHost();
    if (!host->IsFullscreen() && !host->IsFlipDone()) return;
    uint32_t period = kFramePeriod;
    if (!host->IsForeground() && !host->IsHostedOrEmbedded()) period = kBackgroundFramePeriod;
    // Unsigned difference: correct across the wrap of the millisecond count.
    const uint32_t now = host->GetTime();
    if (now - mLastFrameTime < period) return;
    mLastFrameTime = now;

    if (!mModalStack.empty()) {
        TWindowClearFlags clear(~static_cast<uint32_t>(kWindowDrawnInBackground), true);
        clear.Visit(mModalStack.back());
    }
    if (GetTopModal() == nullptr) return;
    if (TTaskList* tasks = host->GetAppTaskList()) tasks->RunAll(1);
    if (TModalWindow* top = GetTopModal()) top->RunTasks(1);
    mDirty = false;
    if (!host->BeginDraw()) return;
    DrawModalStack(0);
    for (TWindow* overlay : mOverlayWindows) overlay->DrawTree(0);
    host->EndDraw(true);
    // A frame whose drawing stopped short shows no new top layer.
    if (!mDrawAborted && host->IsDeviceReady()) NoteTopShown(host->GetTime());
}

void TWindowManager::DrawModalStack(int pass) {
    TWindowHost* host = GetWindowHost();
    if (mDrawAborted || !host->HasApplication() || mModalStack.empty() || !host->IsDeviceReady()) {
        return;
    }
    if (pass == 2 || mTopModalOnly) {
        GetTopModal()->DrawTree(pass);
        return;
    }
    // Bottom first: index 0 is the bottom of the stack.
    const std::vector<TModalWindow*> stack(mModalStack.rbegin(), mModalStack.rend());
    size_t start = 0;
    for (size_t i = stack.size(); i-- > 0;) {
        const TModalWindow* modal = stack[i];
        if (mScreen && modal->HasFlags(kWindowOpaque) && modal->GetWidth() == mScreen->GetWidth() &&
            modal->GetHeight() == mScreen->GetHeight()) {
            start = i;
            break;
        }
    }
    const size_t end = pass == 0 ? stack.size() : stack.size() - 1;
    for (size_t i = start; i < end; ++i) {
        if (!host->IsDeviceReady()) return;
        stack[i]->DrawTree(pass);
        if (mDrawAborted) return;
    }
}

void TWindowManager::SetScript(TWindowScript* script) {
    mScript = script;
    if (script == nullptr) return;
    AddWindowType(kXSellWindowType, &TXSellWindow::Create);
    if (TModalWindow* top = GetTopModal()) script->PushWindow(top);
    RegisterWindowManagerFunctions(script->GetState(), this);
    if (TTaskList* tasks = GetWindowHost()->GetAppTaskList()) {
        tasks->Add(script);
    } else {
        WindowTrace("SetScript: no application task list; the window script is not run");
    }
}

void TWindowManager::RunScriptFile(TWindow* current, str file) {
    if (mScript == nullptr) return;
    mScript->PushWindow(current);
    mScript->RunScript(file);
    mScript->PopWindow();
}

void TWindowManager::DoLuaString(TWindow* current, str code) {
    if (mScript == nullptr) return;
    mScript->PushWindow(current);
    mScript->DoLuaString(code);
    mScript->PopWindow();
}

bool TWindowManager::SetUseStringTable(bool on) {
    return mScript ? mScript->SetUseStringTable(on) : false;
}

void TWindowManager::AddWindowType(str name, TWindowCreateFunction create) {
    if (mScript) mScript->AddWindowType(name, create);
}

TWindow* TWindowManager::CreateFromFunction(TWindowCreateFunction create) {
    if (create == nullptr) return nullptr;
    TWindow* window = create();
    // A class-id function answers its own address: it stands in the registry
    // without making anything.
    if (reinterpret_cast<uintptr_t>(window) == reinterpret_cast<uintptr_t>(create)) return nullptr;
    return window;
}
