// The program-wide state of the world map: the ports the last initialised
// map marks as available and visited, and the one shared colour-mask image.
// Both outlive the map windows. Main thread only.
#ifndef VELM_GAME_STATE_MAPSTATE_H
#define VELM_GAME_STATE_MAPSTATE_H

#include <memory>
#include <vector>

#include "framework/core/str.h"

class TTexture;

// In the order the map's description listed them.
const std::vector<str>& GetVisitedPorts();
void SetVisitedPorts(std::vector<str> ports);

// Empty at start.
std::shared_ptr<TTexture> GetColorMask();
void SetColorMask(std::shared_ptr<TTexture> mask);

// Empties the visited-port list and releases the colour mask.
void ResetColorMap();

#endif  // VELM_GAME_STATE_MAPSTATE_H
