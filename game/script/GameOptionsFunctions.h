// The options' 15 script functions, registered in this order as closures
// bound to the options object: ToggleFullScreen, ToggleSoundMute,
// SetCurrentGameMode, GetCurrentGameMode, GetNumUsers, CreateNewUser,
// SetCurrentUser, GetCurrentUser, GetUserName, SetUserName,
// ChangeCurrentUserName, DeleteUser, IsNameInUse, QuitToMainMenu, kesLogScore.
#ifndef VELM_GAME_SCRIPT_GAMEOPTIONSFUNCTIONS_H
#define VELM_GAME_SCRIPT_GAMEOPTIONSFUNCTIONS_H

#include <cstddef>

class TGameOptions;

void RegisterGameOptionsFunctions(TGameOptions* options);
// The names in registration order (for checks of the order).
size_t GetGameOptionsFunctionCount();
const char* GetGameOptionsFunctionName(size_t index);

#endif  // VELM_GAME_SCRIPT_GAMEOPTIONSFUNCTIONS_H
