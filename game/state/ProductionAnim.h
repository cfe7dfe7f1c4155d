// The production animation flag that every factory status panel reads:
// false at start, set and cleared by the scripts. Main thread only.
#ifndef VELM_GAME_STATE_PRODUCTIONANIM_H
#define VELM_GAME_STATE_PRODUCTIONANIM_H

bool IsProductionAnimOn();
void StartProductionAnim();
void StopProductionAnim();

#endif  // VELM_GAME_STATE_PRODUCTIONANIM_H
