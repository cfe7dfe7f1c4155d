// Preferences files: the input is read as the bytes of "user:prefs.dat"
// (chunks, or the older XML form) into a read-only store, which is then
// queried.
#include <cstddef>
#include <cstdint>

#include "framework/core/files/FileSystem.h"
#include "framework/core/Settings.h"
#include "framework/core/files/TPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (8u << 20)) return 0;
    static bool keyed = false;
    if (!keyed) {
        SetSetting(str("encryptionkey"), str("Kq3vTz8Lm2Wx"));
        SetSetting(str("installkey"), str("c:\\game\\"));
        keyed = true;
    }
    ResetFileSystem();
    TPrefs prefs("nosuchfile.dat", false);
    prefs.LoadFromBytes(data, static_cast<int32_t>(size));
    int32_t users = prefs.GetUserCount();
    for (int32_t user = -1; user < users && user < 4; ++user) {
        prefs.GetValue(str("name"), str("d"), user);
        prefs.GetInt(str("level"), 1, user);
    }
    for (const auto& section : prefs.GetSections()) {
        for (const auto& element : section.second) {
            for (const auto& pair : element) pair.second.Length();
        }
    }
    prefs.RemoveUser(0);
    return 0;
}
