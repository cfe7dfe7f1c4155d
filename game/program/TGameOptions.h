// TGameOptions: the game's options and player profiles. Owns the preference
// store ("user:prefs.dat") and the high-score client, keeps the current game
// mode, and gives the scripts 15 functions (see GameOptionsFunctions.cpp) to
// manage profiles, the game mode, the display, the sound mute, the return
// to the main menu and the logging of a finished game's score.
//
// A user is one element of the store: users are dense, 0 to GetNumUsers - 1,
// and -1 stands for no user (the store's global values). Every write saves
// the file at once; the destructor saves once more.
//
// At most one instance exists (Instance). Main thread only.
#ifndef VELM_GAME_PROGRAM_TGAMEOPTIONS_H
#define VELM_GAME_PROGRAM_TGAMEOPTIONS_H

#include <cstdint>

#include "framework/core/str.h"

class TPrefs;
class TQvHiscores;

// The volume channels the options set (effects, music, and the channel of
// sounds without a group, set with the effects).
const int32_t kEffectsVolumeChannel = 1000;
const int32_t kMusicVolumeChannel = 1001;
const int32_t kDefaultVolumeChannel = 0;

// The size of the game's play area and display.
const uint32_t kGameScreenWidth = 480;
const uint32_t kGameScreenHeight = 360;

// The cipher key of the preference store and high-score files when no
// setting gives one.
extern const char kDefaultEncryptionKey[];  // "Qm7dTz2Rx9Lp"

// Game modes: 0 story, 1 free play, 2 web story (the mode scores are logged
// in).
const int32_t kGameModeCount = 3;
const int32_t kWebStoryMode = 2;

class TGameOptions {
public:
    // Deletes any existing instance, then makes the new one.
    static void Create();
    static TGameOptions* Instance();
    // Deletes the instance, if any; the instance saves the preferences as it
    // goes (the program's one save at exit).
    static void Destroy();

    // The display at 480 x 360, windowed (the stored full-screen state is not
    // applied), then the sound settings.
    void ApplyStoredDisplay();
    // Channel volumes of the current user's levels; master volume from its
    // mute.
    void ApplySoundSettings();
    // Stores whether the display is full screen now.
    void SaveFullScreen();
    // The current user's name (user 0 when "curuser" is missing).
    str GetCurrentUserName();
    // The medal elements of the set bits 0-14 of mask, in bit order.
    static str BuildMedalXml(uint32_t mask);

    TPrefs* GetPrefs() const { return mPrefs; }
    TQvHiscores* GetHiscores() const { return mHiscores; }

    // --- the script functions --------------------------------------------
    bool ToggleFullScreen();
    void ToggleSoundMute();
    void SetCurrentGameMode(int32_t mode);
    int32_t GetCurrentGameMode();
    int32_t GetNumUsers();
    void CreateNewUser(str name);
    void SetCurrentUser(int32_t index);
    int32_t GetCurrentUser();
    str GetUserName(int32_t index);
    void SetUserName(int32_t index, str name);
    void ChangeCurrentUserName(str name);
    void DeleteUser(int32_t index);
    bool IsNameInUse(str name);
    void QuitToMainMenu();
    void LogScore(int32_t score, str data, uint32_t medals);

private:
    TGameOptions();
    ~TGameOptions();
    TGameOptions(const TGameOptions&) = delete;
    TGameOptions& operator=(const TGameOptions&) = delete;

    TPrefs* mPrefs;
    TQvHiscores* mHiscores;
    int32_t mMode;
};

#endif  // VELM_GAME_PROGRAM_TGAMEOPTIONS_H
