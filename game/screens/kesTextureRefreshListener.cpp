/*
 * Turns a restore of the display device into a "refresh" message for one window, with a shared
 * flag deciding whether that window may still be used.
 */
#include "game/screens/kesTextureRefreshListener.h"

#include <utility>

#include "framework/core/TFramework.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TWindow.h"

const char kRefreshMessageName[] = "refresh";

kesTextureRefreshListener::kesTextureRefreshListener(std::shared_ptr<bool> alive, TWindow* window)
    : mAlive(std::move(alive)), mWindow(window) {}

bool kesTextureRefreshListener::Run() {
    // The flag is tested before mWindow is used, since the pointer stays non-null after the window
    // is destroyed.
    if (mWindow == nullptr || !mAlive || !*mAlive) return false;
    mWindow->SendMessage(new TMessage(kRefreshMessage, kRefreshMessageName, mWindow));
    return true;
}

void AddTextureRefreshListener(std::shared_ptr<bool>& alive, TWindow* window) {
    // Made before the framework check, so the caller holds a valid flag even when no listener is
    // added.
    alive = std::make_shared<bool>(true);
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr) return;
    framework->AddRestoreListener(new kesTextureRefreshListener(alive, window));
}
