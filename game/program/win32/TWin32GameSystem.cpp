/*
 * Serves the game's system requests through the framework singleton and the host bridge, and holds
 * no state itself.
 */
#include <windows.h>

#include "game/program/win32/TWin32GameSystem.h"

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"

namespace {
// What the shell answers above this is success.
const TShellResult kShellSuccessAbove = 32;
}  // namespace

// Looks the framework up on each call; while there is none, the answer is false.
bool TWin32GameSystem::OpenUrl(str address) {
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr) return false;
    return framework->OpenUrl(address.CStr()) > kShellSuccessAbove;
}

void TWin32GameSystem::TriggerAd() { TriggerAdOnHost(); }

void TWin32GameSystem::TriggerOffer() { TriggerOfferOnHost(); }

TGameSystem* GetWin32GameSystem() {
    static TWin32GameSystem system;
    return &system;
}
