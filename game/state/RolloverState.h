// Whether rollover hot spots without areas react: true at start, switched by
// the scripts. Main thread only.
#ifndef VELM_GAME_STATE_ROLLOVERSTATE_H
#define VELM_GAME_STATE_ROLLOVERSTATE_H

bool AreRolloversEnabled();
void EnableRollovers(bool on);

#endif  // VELM_GAME_STATE_ROLLOVERSTATE_H
