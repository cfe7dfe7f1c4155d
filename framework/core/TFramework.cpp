// The portable part of the framework facade; the operations that reach
// Windows are in win32/TFrameworkWin32.cpp.
#include "framework/core/TFramework.h"

#include "framework/core/AppClock.h"
#include "framework/core/Settings.h"

namespace {
TFramework* gFramework = nullptr;
}  // namespace

void TFramework::SetInstance(TFramework* framework) { gFramework = framework; }

TFramework* TFramework::Instance() { return gFramework; }

uint32_t TFramework::GetTime() { return GetAppTime(); }

void TFramework::AddRestoreListener(TTask* task) { mRestoreListeners.Add(task); }

int32_t TFramework::GetMouseMode() { return 0; }

bool TFramework::GetSettingFlag(str key) { return ::GetSettingFlag(key); }
