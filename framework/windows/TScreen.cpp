#include "framework/windows/TScreen.h"

#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"

VELM_CLASS_IMPL(TScreen, TModalWindow)

TScreen::TScreen() { AddInitialFlags(kWindowOpaque | kWindowBackground); }

TScreen::~TScreen() {}

void TScreen::Draw() {
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr || manager->GetTopModal() != this) return;
    TWindowHost* host = GetWindowHost();
    const TRect viewport = host->GetViewport();
    host->FillRect(TRect(0, 0, viewport.right - viewport.left, viewport.bottom - viewport.top),
                   TVec4(0, 0, 0, 0), std::shared_ptr<TTexture>());
}
