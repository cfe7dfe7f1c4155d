// The settings: one program-wide map from str keys to str values, by which
// configuration reaches code. It exists from program start (usable before the
// framework object), a later value replaces an earlier one, and a few keys
// have side effects when set (see SetSetting). The framework's destructor
// empties it with ClearSettings.
//
// The map has no lock: settings are read and written on the main thread only.
#ifndef VELM_FRAMEWORK_CORE_SETTINGS_H
#define VELM_FRAMEWORK_CORE_SETTINGS_H

#include <map>

#include "framework/core/str.h"

// The setting keys that the program itself uses.
namespace SettingKeys {
inline constexpr char kCheatCode[] = "cheatcode";
inline constexpr char kCheatMode[] = "cheatmode";
inline constexpr char kComputerId[] = "computerid";
inline constexpr char kFirstPeek[] = "firstpeek";
inline constexpr char kInstallKey[] = "installkey";
inline constexpr char kBuildTag[] = "buildtag";
inline constexpr char kGameName[] = "gamename";
inline constexpr char kPublisher[] = "publisher";
inline constexpr char kVersion[] = "version";
inline constexpr char kEncryptionKey[] = "encryptionkey";
inline constexpr char kHiscoreLocal[] = "hiscorelocal";
inline constexpr char kHiscoreAnon[] = "hiscoreanon";
inline constexpr char kVsync[] = "vsync";
inline constexpr char kQvGameHandle[] = "qvgamehandle";
inline constexpr char kQvGameModeName[] = "qvgamemodename";
inline constexpr char kQvGameMedalName[] = "qvgamemedalname";
inline constexpr char kActiveX[] = "activex";
inline constexpr char kStartupDir[] = "startupdir";
inline constexpr char kLegacyLineWrap[] = "legacylinewrap";
}  // namespace SettingKeys

// Stores value under key, then, in this order: re-derives the cheat mode when
// key is "encryptionkey" or "cheatcode" (UpdateCheatMode); sets the legacy
// line-wrap flag when key is "legacylinewrap" (whatever the value); calls the
// setting-changed hook when one is installed (the framework's, while it
// exists).
void SetSetting(str key, str value);
// The stored value, or defaultValue when key is absent (nothing is stored).
str GetSetting(str key, str defaultValue);
// GetSetting(key, "") read as a decimal integer (0 for a text that is not a
// number) is not 0.
bool GetSettingFlag(str key);
// Empties the map (the framework's destructor). The legacy line-wrap flag
// stays as it is.
void ClearSettings();
// The map itself, for code that walks every setting (read-only).
const std::map<str, str>& GetAllSettings();

// The hidden cheat mode: when "cheatcode" and "encryptionkey" are both set,
// "cheatmode" becomes "1" when the cheat code, deciphered from base64 with the
// key "encryptionkey", equals the non-empty "computerid", else "0" (written
// straight into the map, without SetSetting's side effects). When either is
// empty, "cheatmode" keeps its value.
void UpdateCheatMode();

// Set for the rest of the run once "legacylinewrap" has been set (read by the
// text layout).
bool IsLegacyLineWrap();

// Called by SetSetting after every change, with the key and the new value.
// The framework installs its hook when it is built and removes it (null) when
// it is destroyed; until then settings only change the map.
typedef void (*TSettingChangedHook)(const str& key, const str& value);
void SetSettingChangedHook(TSettingChangedHook hook);

#endif  // VELM_FRAMEWORK_CORE_SETTINGS_H
