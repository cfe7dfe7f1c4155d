/*
 * Finds the named window below the current screen through the window manager and, if the cast to
 * TDynamicWindow succeeds, updates its content.
 */
#include "framework/windows/DynamicWindowFunctions.h"

#include "framework/windows/TDynamicWindow.h"
#include "framework/windows/TWindowManager.h"

void UpdateDynamicContent(str name) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen == nullptr) return;
    if (TDynamicWindow* window = TDynamicWindow::Cast(screen->FindChild(name, -1))) {
        window->UpdateContent();
    }
}
