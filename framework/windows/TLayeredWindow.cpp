#include "framework/windows/TLayeredWindow.h"

#include <algorithm>

#include "framework/windows/TWindowManager.h"

namespace {
void JoinFront(TWindowList& list, TWindow* child) {
    if (std::find(list.begin(), list.end(), child) == list.end()) list.push_front(child);
}
}  // namespace

VELM_CLASS_IMPL(TLayeredWindow, TWindow)

TLayeredWindow::TLayeredWindow(uint32_t layerCount) : mCurrentLayer(0), mLayers(layerCount) {}

TLayeredWindow::~TLayeredWindow() {}

bool TLayeredWindow::AddChild(TWindow* child, bool notify) {
    if (!TWindow::AddChild(child, notify)) return false;
    if (mCurrentLayer == kAllLayers) {
        for (TWindowList& layer : mLayers) JoinFront(layer, child);
    } else if (mCurrentLayer >= 0 && mCurrentLayer < static_cast<int32_t>(mLayers.size())) {
        JoinFront(mLayers[mCurrentLayer], child);
    }
    return true;
}

void TLayeredWindow::RemoveChild(TWindow* child) {
    TWindow::RemoveChild(child);
    for (TWindowList& layer : mLayers) layer.remove(child);
}

TWindowList TLayeredWindow::GetLayerChildren(int32_t layer) const {
    if (layer == kAllLayers) layer = 0;
    if (layer < 0 || layer >= static_cast<int32_t>(mLayers.size())) return TWindowList();
    return mLayers[layer];
}

void TLayeredWindow::SetLayer(int32_t layer) {
    if (layer == mCurrentLayer) return;
    mCurrentLayer = layer;
    for (TWindow* child : GetChildren()) WindowHide(child);
    for (TWindow* child : GetLayerChildren(layer)) WindowShow(child);
    MarkFrameDirty();
}
