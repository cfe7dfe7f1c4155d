/*
 * One flag without nesting: a single stop undoes any number of starts.
 */
#include "game/state/ProductionAnim.h"

namespace {
bool gProductionAnim = false;
}  // namespace

bool IsProductionAnimOn() { return gProductionAnim; }
void StartProductionAnim() { gProductionAnim = true; }
void StopProductionAnim() { gProductionAnim = false; }
