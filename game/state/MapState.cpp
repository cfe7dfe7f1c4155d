/*
 * Keeps both map values in one function-local static, built on first use; each setter replaces the
 * old value outright.
 */
#include "game/state/MapState.h"

#include <utility>

namespace {
struct TMapState {
    std::vector<str> visitedPorts;
    std::shared_ptr<TTexture> colorMask;
};

TMapState& MapState() {
    static TMapState state;
    return state;
}
}  // namespace

const std::vector<str>& GetVisitedPorts() { return MapState().visitedPorts; }
void SetVisitedPorts(std::vector<str> ports) { MapState().visitedPorts = std::move(ports); }

std::shared_ptr<TTexture> GetColorMask() { return MapState().colorMask; }
void SetColorMask(std::shared_ptr<TTexture> mask) { MapState().colorMask = std::move(mask); }

void ResetColorMap() {
    MapState().visitedPorts.clear();
    // Drops this reference only: the texture lives on while another shared_ptr holds it.
    MapState().colorMask.reset();
}
