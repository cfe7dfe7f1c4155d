/*
 * Keeps player settings in the preference store and passes them on to the sound manager, the game
 * host and the high-score client. Settings are read from the store at each use, while the mode is
 * also held in memory so that it works without a user. Choosing a user is the central path:
 * SetCurrentUser stores the index, then reloads that user's mode, reports name and category to the
 * high-score client and applies the volumes. The constructor, CreateNewUser and DeleteUser finish
 * with that call.
 */
#include "game/program/TGameOptions.h"

#include "framework/audio/SoundServices.h"
#include "framework/audio/TSoundManager.h"
#include "framework/core/Settings.h"
#include "framework/core/files/TPrefs.h"
#include "game/program/TGameHost.h"
#include "game/script/GameOptionsFunctions.h"
#include "web/HostBridge.h"
#include "web/TQvHiscores.h"

const char kDefaultEncryptionKey[] = "Qm7dTz2Rx9Lp";

namespace {

TGameOptions* gInstance = nullptr;

const char kEncryptionKeySetting[] = "encryptionkey";

// Preference keys.
const char kCurrentUserKey[] = "curuser";    // global
const char kFullScreenKey[] = "fullscreen";  // global
const char kNameKey[] = "name";
const char kSoundLevelKey[] = "soundlevel";
const char kMusicLevelKey[] = "musiclevel";
const char kSoundOffKey[] = "soundoff";
const char kModeKey[] = "mode";

const int32_t kGlobal = -1;
// Equal to kGlobal on purpose of use: with no current user, passing the user index to the store
// reaches the global values.
const int32_t kNoUser = -1;
const int32_t kDefaultLevel = 750;  // thousandths
// The store reads back users 0 to 1023 only.
const int32_t kMaxUsers = 1024;

// The high-score client's player-info kinds.
const int32_t kPlayerName = 1;
const int32_t kPlayerCategory = 2;

// Indexed by game mode, so the order must match the mode numbers and each mode needs an entry.
const char* const kCategories[kGameModeCount] = {
    "velmora2_story", "velmora2_freeplay", "velmora2_web_story"};

const int kMedalCount = 15;
// The position is the bit number in the medal mask; moving an entry changes which medal a bit
// awards.
const char* const kMedals[kMedalCount] = {
    "velmora2_web_novice", "velmora2_web_square", "velmora2_web_entrep", "velmora2_lab_7",
    "velmora2_inventor_8", "velmora2_infusion_3", "velmora2_shop_4",     "velmora2_sauce_6",
    "velmora2_velm_13",    "velmora2_praline_9",  "velmora2_master_15",  "velmora2_ports_14",
    "velmora2_factory_10", "velmora2_truffle_11", "velmora2_exotic_12"};

float MasterVolumeFor(int32_t soundOff) { return soundOff == 0 ? 1.0f : 0.0f; }

}  // namespace

void TGameOptions::Create() {
    // The old instance goes first, so its final save is done before the new one makes its own
    // store.
    Destroy();
    gInstance = new TGameOptions();
}

TGameOptions* TGameOptions::Instance() { return gInstance; }

void TGameOptions::Destroy() {
    delete gInstance;
    gInstance = nullptr;
}

TGameOptions::TGameOptions() : mPrefs(nullptr), mHiscores(nullptr), mMode(0) {
    RegisterGameOptionsFunctions(this);
    // Has to precede the store and the high-score client, whose files use this setting. A key that
    // is already configured is kept.
    if (GetSetting(kEncryptionKeySetting, "").IsEmpty()) SetSetting(kEncryptionKeySetting, kDefaultEncryptionKey);
    mPrefs = new TPrefs();
    mHiscores = new TQvHiscores(false);
    // Stores mode 0 for the current user, if there is one, so the SetCurrentUser call below reads
    // 0 back and the game starts in that mode.
    SetCurrentGameMode(0);
    SetCurrentUser(GetCurrentUser());
}

TGameOptions::~TGameOptions() {
    // The save needs the live store, so it comes before the delete.
    mPrefs->Save();
    delete mPrefs;
    delete mHiscores;
}

void TGameOptions::ApplyStoredDisplay() {
    mPrefs->GetInt(kFullScreenKey, 1, kGlobal);  // read, deliberately not applied
    GetGameHost()->SetDisplayMode(kGameScreenWidth, kGameScreenHeight, false);
    ApplySoundSettings();
}

void TGameOptions::ApplySoundSettings() {
    const int32_t user = GetCurrentUser();
    // Levels are stored in thousandths: the default 750 becomes a channel volume of 0.75.
    const float effects = mPrefs->GetInt(kSoundLevelKey, kDefaultLevel, user) / 1000.0f;
    const float music = mPrefs->GetInt(kMusicLevelKey, kDefaultLevel, user) / 1000.0f;
    if (TSoundManager* manager = CurrentSoundManager()) {
        manager->SetChannelVolume(kEffectsVolumeChannel, effects);
        manager->SetChannelVolume(kDefaultVolumeChannel, effects);
        manager->SetChannelVolume(kMusicVolumeChannel, music);
    }
    // Stands outside the manager check, so the mute is applied even when there is no sound
    // manager.
    SetGameMasterVolume(MasterVolumeFor(mPrefs->GetInt(kSoundOffKey, 0, user)));
}

void TGameOptions::SaveFullScreen() {
    mPrefs->SetInt(kFullScreenKey, GetGameHost()->IsFullscreen() ? 1 : 0, kGlobal, true);
}

str TGameOptions::GetCurrentUserName() {
    // The default 0 counts just when the key is missing; a stored -1 reads the global name
    // instead.
    return mPrefs->GetValue(kNameKey, str(), mPrefs->GetInt(kCurrentUserKey, 0, kGlobal));
}

str TGameOptions::BuildMedalXml(uint32_t mask) {
    str xml;
    for (int bit = 0; bit < kMedalCount; ++bit) {
        // A mask of 5 has bits 0 and 2 set and yields the elements of kMedals[0] and kMedals[2].
        // Bits from 15 up are ignored.
        if (mask & (1u << bit)) xml += str::Format("<medal name='%s' per='game'/>", kMedals[bit]);
    }
    return xml;
}

bool TGameOptions::ToggleFullScreen() {
    TGameHost* host = GetGameHost();
    const bool wanted = !host->IsFullscreen();
    // A failed switch leaves the stored preference as it was.
    if (!host->SetFullscreen(wanted)) return false;
    mPrefs->SetInt(kFullScreenKey, wanted ? 1 : 0, kGlobal, true);
    return true;
}

void TGameOptions::ToggleSoundMute() {
    const int32_t user = GetCurrentUser();
    // Flips the flag: 0 becomes 1 (muted, master volume 0) and 1 becomes 0 (master volume 1).
    const int32_t off = (mPrefs->GetInt(kSoundOffKey, 0, user) + 1) % 2;
    mPrefs->SetInt(kSoundOffKey, off, user, true);
    SetGameMasterVolume(MasterVolumeFor(off));
}

void TGameOptions::SetCurrentGameMode(int32_t mode) {
    // The unsigned comparison rejects negative modes too, since -1 turns into 4294967295. A
    // rejected mode changes nothing.
    if (static_cast<uint32_t>(mode) >= static_cast<uint32_t>(kGameModeCount)) return;
    mMode = mode;
    const int32_t user = GetCurrentUser();
    // Without a user the mode lives in mMode alone, so the global values get no mode entry from
    // here.
    if (user != kNoUser) mPrefs->SetInt(kModeKey, mode, user, true);
    mHiscores->SetPlayerInfo(kPlayerCategory, kCategories[mode]);
}

int32_t TGameOptions::GetCurrentGameMode() { return mMode; }

int32_t TGameOptions::GetNumUsers() { return mPrefs->GetUserCount(); }

void TGameOptions::CreateNewUser(str name) {
    // Users are dense, so the count is the next free index: with 3 users the new one is 3.
    const int32_t user = GetNumUsers();
    if (user >= kMaxUsers) return;
    mPrefs->SetValue(kNameKey, name, user, true);
    // Still the previous user, whose sound settings the new one inherits; with no user the global
    // values are copied.
    const int32_t current = GetCurrentUser();
    mPrefs->SetInt(kSoundLevelKey, mPrefs->GetInt(kSoundLevelKey, kDefaultLevel, current), user, true);
    mPrefs->SetInt(kMusicLevelKey, mPrefs->GetInt(kMusicLevelKey, kDefaultLevel, current), user, true);
    mPrefs->SetInt(kSoundOffKey, mPrefs->GetInt(kSoundOffKey, 0, current), user, true);
    // Comes last because SetCurrentUser ignores an index that is not below the user count, and
    // because the copied sound settings are applied there.
    SetCurrentUser(user);
}

void TGameOptions::SetCurrentUser(int32_t index) {
    // Too high an index is dropped before anything is written, whereas a negative one is stored as
    // -1 and deselects the user.
    if (index >= GetNumUsers()) return;
    if (index < 0) index = kNoUser;
    mPrefs->SetInt(kCurrentUserKey, index, kGlobal, true);
    if (index == kNoUser) return;
    // Must follow the write of the current user, because SetCurrentGameMode stores the mode under
    // whoever is current.
    SetCurrentGameMode(mPrefs->GetInt(kModeKey, 0, index));
    mHiscores->SetPlayerInfo(kPlayerName, GetCurrentUserName().CStr());
    ApplySoundSettings();
}

int32_t TGameOptions::GetCurrentUser() { return mPrefs->GetInt(kCurrentUserKey, kNoUser, kGlobal); }

str TGameOptions::GetUserName(int32_t index) {
    if (index < 0) return str();
    return mPrefs->GetValue(kNameKey, str(), index);
}

void TGameOptions::SetUserName(int32_t index, str name) {
    // An index equal to the count passes, so a name may be set one past the last user but no
    // further, which leaves no gaps.
    if (index < 0 || index > GetNumUsers() || index >= kMaxUsers) return;
    mPrefs->SetValue(kNameKey, name, index, true);
}

void TGameOptions::ChangeCurrentUserName(str name) {
    mPrefs->SetValue(kNameKey, name, mPrefs->GetInt(kCurrentUserKey, 0, kGlobal), true);
}

void TGameOptions::DeleteUser(int32_t index) {
    if (index >= 0 && index < GetNumUsers()) mPrefs->RemoveUser(index);
    // Selects the user before the deleted one, or the last one when index 0 goes. Deleting 0 of
    // three users selects 1; deleting the sole user gives -1, no user.
    SetCurrentUser(index - 1 < 0 ? GetNumUsers() - 1 : index - 1);
}

bool TGameOptions::IsNameInUse(str name) {
    const int32_t count = GetNumUsers();
    for (int32_t user = 0; user < count; ++user) {
        if (mPrefs->GetValue(kNameKey, str(), user) == name) return true;
    }
    return false;
}

void TGameOptions::QuitToMainMenu() { GetGameHost()->PopModalsToScreen(); }

void TGameOptions::LogScore(int32_t score, str data, uint32_t medals) {
    // Switching the mode sets the high-score category, so it has to happen before the score is
    // added. Afterwards the mode is 0, whatever it was before, in the user's stored settings as
    // well.
    SetCurrentGameMode(kWebStoryMode);
    mHiscores->AddLocalScore(score, true, data.CStr(), BuildMedalXml(medals).CStr());
    SetCurrentGameMode(0);
}
