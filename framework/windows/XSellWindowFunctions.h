// The script functions of the cross-promotion window, bound to one window
// at a time in the window script's state:
//   SetupXSell()             TXSellWindow::SetupXSell
//   LaunchGameLink(index)    TXSellWindow::LaunchGameLink (index truncated)
#ifndef VELM_FRAMEWORK_WINDOWS_XSELLWINDOWFUNCTIONS_H
#define VELM_FRAMEWORK_WINDOWS_XSELLWINDOWFUNCTIONS_H

class TXSellWindow;

// Binds both names to the window (a newer window rebinds them); nothing
// without a window script.
void RegisterXSellFunctions(TXSellWindow* window);
// Sets both names to nil, only while they are bound to the window: a newer
// window's functions stay.
void UnregisterXSellFunctions(TXSellWindow* window);

#endif  // VELM_FRAMEWORK_WINDOWS_XSELLWINDOWFUNCTIONS_H
