/*
 * Passes the game's requests to the framework object handed in at construction, while the ad and
 * offer triggers call the host bridge instead. The framework pointer is used unchecked and never
 * deleted here, so it must be non-null and outlive this host.
 */
#include <windows.h>

#include "game/program/win32/TProgramGameHost.h"

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"

namespace {
// What the shell answers above this is success.
const TShellResult kShellSuccessAbove = 32;
}  // namespace

TTaskList* TProgramGameHost::GetTaskList() { return mFramework->GetTaskList(); }

TStringTable* TProgramGameHost::GetStringTable() { return mFramework->GetStringTable(); }

void TProgramGameHost::SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) {
    mFramework->SetDisplayMode(width, height, fullscreen);
}

bool TProgramGameHost::IsFullscreen() { return mFramework->IsFullscreen(); }

bool TProgramGameHost::SetFullscreen(bool on) { return mFramework->SetFullscreen(on); }

bool TProgramGameHost::IsForeground() { return mFramework->IsForeground(); }

void TProgramGameHost::ShowSystemCursor(bool show) { mFramework->ShowSystemCursor(show); }

// The shell's number becomes a yes or no: 33 is success, 32 itself still a failure.
bool TProgramGameHost::OpenUrl(str address) {
    return mFramework->OpenUrl(address.CStr()) > kShellSuccessAbove;
}

void TProgramGameHost::TriggerAd() { TriggerAdOnHost(); }

void TProgramGameHost::TriggerOffer() { TriggerOfferOnHost(); }
