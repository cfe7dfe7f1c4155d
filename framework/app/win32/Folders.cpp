#include "framework/app/win32/Folders.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "framework/core/Settings.h"
#include "framework/core/files/win32/FullPath.h"

const char kDefaultPublisher[] = "Quorvane";

namespace {

const int32_t kCommonAppDataId = 0x23;  // CSIDL_COMMON_APPDATA

// The full path of a shell folder, created when missing; "" when not found.
str ShellFolder(int csidl) {
    char path[MAX_PATH + 1];
    path[0] = '\0';
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE) || path[0] == '\0') return str();
    return GetFullPath(path);
}

}  // namespace

bool IsPlainFolderName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

void GetShortPath(char* path, int32_t size) {
    if (path == nullptr || size <= 0) return;
    char shortPath[MAX_PATH + 1];
    DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
    if (length == 0 || length >= sizeof shortPath) return;
    if (length >= static_cast<DWORD>(size)) return;
    std::memcpy(path, shortPath, length + 1);
}

int32_t GetSpecialFolder(char* out, int32_t size) {
    if (out == nullptr) return -1;
    str folder = ShellFolder(CSIDL_DESKTOP);
    if (folder.IsEmpty()) return -1;
    int32_t length = folder.Length();
    if (length > 1 && folder.CharAt(length - 1) == '\\') folder.Erase(--length, 1);
    CopyBounded(out, size, folder.CStr());
    int32_t needed = length + 2;  // the folder, a trailing backslash and the NUL
    return needed <= size ? 0 : needed;
}

int32_t GetAppDataFolder(bool allUsers, const char* gameFolder, char* out, int32_t size) {
    // The publisher folder comes from the settings, which the command line can
    // set: only a plain name may take the folders elsewhere.
    str publisher = GetSetting(str(SettingKeys::kPublisher), str());
    if (!IsPlainFolderName(publisher.CStr())) publisher = str(kDefaultPublisher);
    publisher += str("\\");

    if (gameFolder == nullptr || out == nullptr) return -1;
    if (!IsPlainFolderName(gameFolder)) return -1;

    str base = ShellFolder(allUsers ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA);
    if (base.IsEmpty()) return -1;
    CopyBounded(out, size, base.CStr());
    if (base.CharAt(base.Length() - 1) != '\\') base += str("\\");

    str publisherFolder = base + publisher;
    str gameFolderPath = publisherFolder + str(gameFolder) + str("\\");
    int32_t needed = gameFolderPath.Length() + 1;
    if (needed > size) return needed;

    // An existing folder is fine; one that cannot be made shows up when the
    // file layer uses it.
    CreateDirectoryA(publisherFolder.CStr(), nullptr);
    CreateDirectoryA(gameFolderPath.CStr(), nullptr);
    CopyBounded(out, size, gameFolderPath.CStr());
    return 0;
}

bool GetFolder(int32_t folderId, char* out, const char* gameName, int32_t size) {
    if (folderId == 0) return GetSpecialFolder(out, size) == 0;
    return GetAppDataFolder(folderId == kCommonAppDataId, gameName, out, size) == 0;
}
