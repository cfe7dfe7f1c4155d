/*
 * One flag; the last call to EnableRollovers decides.
 */
#include "game/state/RolloverState.h"

namespace {
bool gRolloversEnabled = true;
}  // namespace

bool AreRolloversEnabled() { return gRolloversEnabled; }
void EnableRollovers(bool on) { gRolloversEnabled = on; }
