// Folder helpers over the Windows shell: full and short paths, the desktop
// folder and the game's application-data folders. Paths are single-byte texts
// of at most MAX_PATH (260) characters. Failures are reported only through
// the results; nothing is logged.
#ifndef VELM_FRAMEWORK_APP_WIN32_FOLDERS_H
#define VELM_FRAMEWORK_APP_WIN32_FOLDERS_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/core/files/win32/FullPath.h"

// Publisher folder used when the setting "publisher" is absent or is not a
// plain folder name.
extern const char kDefaultPublisher[];

// Replaces path (a buffer of size bytes) by its short (8.3) form; leaves it
// unchanged when there is none or it does not fit.
void GetShortPath(char* path, int32_t size);

// The desktop folder (created when missing), as a full path without a
// trailing backslash, copied into out (cut to size - 1 characters and a NUL).
// Returns 0 when the folder plus a trailing backslash and a NUL fits into
// size bytes, the size it needs when it does not, and -1 when out is null or
// there is no desktop folder.
int32_t GetSpecialFolder(char* out, int32_t size);

// The game's application-data folder "<base>\<publisher>\<gameFolder>\",
// created when missing: base is the all-users (allUsers) or the current
// user's application-data folder; publisher is the setting "publisher", or
// kDefaultPublisher. Returns 0 when done; the size it needs (with the NUL)
// when out is too small, creating nothing; -1 when gameFolder or out is null,
// gameFolder is not a plain folder name, or the base folder cannot be found.
int32_t GetAppDataFolder(bool allUsers, const char* gameFolder, char* out, int32_t size);

// folderId 0: GetSpecialFolder; otherwise GetAppDataFolder for all users when
// folderId is CSIDL_COMMON_APPDATA (0x23), else for the current user. True
// when that returned 0.
bool GetFolder(int32_t folderId, char* out, const char* gameName, int32_t size);

// True for a name that stands for exactly one folder inside another: not
// empty, not "." or "..", and without '\', '/' or ':'.
bool IsPlainFolderName(const char* name);

#endif  // VELM_FRAMEWORK_APP_WIN32_FOLDERS_H
