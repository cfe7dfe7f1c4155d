// Loading the high-score server library from the game program's folder.
#include <windows.h>

#include <string>

#include "web/HiscoreServerAbi.h"

namespace {
std::string gLibraryFolder;  // empty: the program's own folder

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) return std::string();
    std::string folder(path, length);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}
}  // namespace

void* LoadHiscoreServerModule(const char* fileName) {
    std::string folder = gLibraryFolder.empty() ? ProgramFolder() : gLibraryFolder;
    if (folder.empty()) return nullptr;
    // By full path only: never a library of that name found along the search path.
    std::string path = folder + "\\" + fileName;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    return LoadLibraryA(path.c_str());
}

void* FindHiscoreServerExport(void* module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeHiscoreServerModule(void* module) {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}

void SetHiscoreLibraryFolder(const char* folder) { gLibraryFolder = folder ? folder : ""; }
