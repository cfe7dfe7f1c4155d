#include "framework/core/Settings.h"

#include "framework/core/TBlowfish.h"

namespace {

// Made on first use, so settings can be read and written from any point of
// start-up, before the framework and before other files' static objects.
std::map<str, str>& SettingsMap() {
    static std::map<str, str> settings;
    return settings;
}

bool gLegacyLineWrap = false;
TSettingChangedHook gSettingChangedHook = nullptr;

}  // namespace

void SetSetting(str key, str value) {
    SettingsMap()[key] = value;
    if (key == str(SettingKeys::kEncryptionKey) || key == str(SettingKeys::kCheatCode)) {
        UpdateCheatMode();
    }
    if (key == str(SettingKeys::kLegacyLineWrap)) {
        gLegacyLineWrap = true;
    }
    if (gSettingChangedHook != nullptr) {
        gSettingChangedHook(key, value);
    }
}

str GetSetting(str key, str defaultValue) {
    const std::map<str, str>& settings = SettingsMap();
    std::map<str, str>::const_iterator it = settings.find(key);
    return it == settings.end() ? defaultValue : it->second;
}

bool GetSettingFlag(str key) {
    return GetSetting(key, str()).ToInt() != 0;
}

void ClearSettings() {
    SettingsMap().clear();
}

const std::map<str, str>& GetAllSettings() {
    return SettingsMap();
}

void UpdateCheatMode() {
    str cheatCode = GetSetting(str(SettingKeys::kCheatCode), str());
    str key = GetSetting(str(SettingKeys::kEncryptionKey), str());
    if (cheatCode.IsEmpty() || key.IsEmpty()) return;
    TBlowfish cipher(key);
    str deciphered = cipher.DecryptText(cheatCode);
    str computerId = GetSetting(str(SettingKeys::kComputerId), str());
    // A cheat code that deciphers to nothing is no match, even when no
    // computer id has been stored.
    bool match = !deciphered.IsEmpty() && deciphered == computerId;
    SettingsMap()[str(SettingKeys::kCheatMode)] = str(match ? "1" : "0");
}

bool IsLegacyLineWrap() {
    return gLegacyLineWrap;
}

void SetSettingChangedHook(TSettingChangedHook hook) {
    gSettingChangedHook = hook;
}
