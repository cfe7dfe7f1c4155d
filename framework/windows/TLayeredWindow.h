// TLayeredWindow: a window that keeps its children in numbered layers and
// shows one layer at a time; the base of buttons. Declared here with what
// the window core uses; the layered-window code defines the rest.
#ifndef VELM_FRAMEWORK_WINDOWS_TLAYEREDWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TLAYEREDWINDOW_H

#include <cstdint>

#include "framework/windows/TWindow.h"

class TLayeredWindow : public TWindow {
    VELM_CLASS_DECL(TLayeredWindow)

public:
    explicit TLayeredWindow(uint32_t layerCount);
    ~TLayeredWindow() override;

    // Shows the children of one layer (-1: those of layer 0; a layer at or
    // above the count: none) and hides the rest.
    void SetLayer(int32_t layer);
};

#endif  // VELM_FRAMEWORK_WINDOWS_TLAYEREDWINDOW_H
