// The sound-effect controller's script functions, each taking one name:
// SetAmbient (accepted and dropped), LoadSound, PlaySound.
#ifndef VELM_GAME_SCRIPT_VELMSOUNDFUNCTIONS_H
#define VELM_GAME_SCRIPT_VELMSOUNDFUNCTIONS_H

class TVelmSound;

void RegisterVelmSoundFunctions(TVelmSound* sound);
void UnregisterVelmSoundFunctions();

#endif  // VELM_GAME_SCRIPT_VELMSOUNDFUNCTIONS_H
