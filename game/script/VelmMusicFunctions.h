// The music controller's script functions: SetMusicState(state [, track]),
// PauseMusic(), ResumeMusic() (the music channel of the sound manager).
#ifndef VELM_GAME_SCRIPT_VELMMUSICFUNCTIONS_H
#define VELM_GAME_SCRIPT_VELMMUSICFUNCTIONS_H

class TVelmMusic;

void RegisterVelmMusicFunctions(TVelmMusic* music);
void UnregisterVelmMusicFunctions();

#endif  // VELM_GAME_SCRIPT_VELMMUSICFUNCTIONS_H
