/*
 * Keeps one save string per player and mode in the preference store that the options object owns.
 * Loading takes the mode from the store and makes it current; saving uses whichever mode is
 * current at that moment.
 */
#include "game/program/SaveGameStrings.h"

#include "framework/core/files/TPrefs.h"
#include "game/program/TGameOptions.h"

namespace {
const char kModeKey[] = "mode";
const char kSaveKeyFormat[] = "save_%d";
}  // namespace

str LoadGameString() {
    TGameOptions* options = TGameOptions::Instance();
    if (options == nullptr) return str();
    const int32_t user = options->GetCurrentUser();
    const int32_t mode = options->GetPrefs()->GetInt(kModeKey, 0, user);
    options->SetCurrentGameMode(mode);
    // The key follows the mode just read, so a stored mode of 2 reads "save_2".
    return options->GetPrefs()->GetValue(str::Format(kSaveKeyFormat, mode), str(), user);
}

void SaveGameString(str text) {
    TGameOptions* options = TGameOptions::Instance();
    if (options == nullptr) return;
    const int32_t user = options->GetCurrentUser();
    options->GetPrefs()->SetValue(str::Format(kSaveKeyFormat, options->GetCurrentGameMode()), text, user, true);
}
