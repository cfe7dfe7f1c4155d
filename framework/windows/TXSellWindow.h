// TXSellWindow: the cross-promotion window. Declared here with what the
// window core uses (its window type, registered by TWindowManager::SetScript);
// the cross-promotion code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TXSELLWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TXSELLWINDOW_H

#include "framework/windows/TWindow.h"

class TXSellWindow : public TWindow {
    VELM_CLASS_DECL(TXSellWindow)

public:
    // The creation function of the window type "XSellWindow"; its address
    // is the class id.
    static TWindow* CreateXSellWindow();

    TXSellWindow();
    ~TXSellWindow() override;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TXSELLWINDOW_H
