#include "framework/app/win32/hosts/TAppMovieHost.h"

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"
#include "framework/graphics/TPlatform.h"

namespace {
TWin32App* App() {
    TFramework* framework = TFramework::Instance();
    return framework ? framework->GetApplication() : nullptr;
}
}  // namespace

HWND TAppMovieHost::GetMainWindow() {
    TWin32App* app = App();
    return app ? app->GetWindow() : nullptr;
}

bool TAppMovieHost::IsSystemCursorShown() {
    TWin32App* app = App();
    return app ? app->IsHardwareCursor() : true;
}

void TAppMovieHost::ShowSystemCursor(bool show) {
    if (TFramework* framework = TFramework::Instance()) framework->ShowSystemCursor(show);
}

void TAppMovieHost::InvalidateMouseImage() {
    if (TPlatform* platform = TPlatform::Instance()) platform->InvalidateMouseImage();
}

void TAppMovieHost::FlipToGDISurface() {
    if (TPlatform* platform = TPlatform::Instance()) platform->FlipToGDISurface();
}
