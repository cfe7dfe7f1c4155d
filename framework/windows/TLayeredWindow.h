// TLayeredWindow: a window that keeps its children in numbered layers and
// shows one layer at a time; the base of buttons. A child joins the layer
// current when it is added, or every layer while the current layer is
// kAllLayers; a child may belong to several layers. The layer lists do not
// own the children. Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TLAYEREDWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TLAYEREDWINDOW_H

#include <cstdint>
#include <vector>

#include "framework/windows/TWindow.h"

class TLayeredWindow : public TWindow {
    VELM_CLASS_DECL(TLayeredWindow)

public:
    // Children added while this layer is current join every layer; showing
    // it shows layer 0.
    static const int32_t kAllLayers = -1;

    // Layer 0 current.
    explicit TLayeredWindow(uint32_t layerCount);
    ~TLayeredWindow() override;

    // Joins the child to the current layer (every layer at kAllLayers).
    bool AddChild(TWindow* child, bool notify) override;
    // Takes the child out of every layer too.
    void RemoveChild(TWindow* child) override;

    // Hides every child, then shows the layer's children (kAllLayers: those
    // of layer 0; any other layer outside 0..count-1: none). Nothing when the
    // layer is already current.
    void SetLayer(int32_t layer);
    int32_t GetLayer() const { return mCurrentLayer; }
    uint32_t GetLayerCount() const { return static_cast<uint32_t>(mLayers.size()); }
    // The children of one layer, front first; empty outside the range.
    TWindowList GetLayerChildren(int32_t layer) const;

private:
    int32_t mCurrentLayer;
    std::vector<TWindowList> mLayers;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TLAYEREDWINDOW_H
