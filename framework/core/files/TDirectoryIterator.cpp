#include "framework/core/files/TDirectoryIterator.h"

#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

bool IsDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

#if defined(_WIN32)

// The C library's wrapper of the system's find-first/find-next listing.
struct TDirectoryIterator::Listing {
    intptr_t handle = -1;
    _finddata_t current;  // the entry the next call reports
};

void TDirectoryIterator::Open(const char* folder) {
    Close();
    if (folder == nullptr) return;
    size_t length = std::strlen(folder);
    // A longer name would have to be cut, which names another folder.
    if (length > static_cast<size_t>(kMaxFolderName)) return;
    char pattern[kMaxFolderName + 3];
    std::memcpy(pattern, folder, length);
    bool endsInSeparator = length > 0 && (folder[length - 1] == '/' || folder[length - 1] == '\\');
    std::strcpy(pattern + length, endsInSeparator ? "*" : "/*");

    Listing* listing = new Listing;
    listing->handle = _findfirst(pattern, &listing->current);
    if (listing->handle == -1) {
        delete listing;
        return;
    }
    mListing = listing;
}

void TDirectoryIterator::Close() {
    if (mListing == nullptr) return;
    if (mListing->handle != -1) _findclose(mListing->handle);
    delete mListing;
    mListing = nullptr;
}

bool TDirectoryIterator::Next(str* name, bool* isFolder) {
    while (mListing != nullptr) {
        _finddata_t entry = mListing->current;
        // Moves on first, so the listing ends as soon as its last entry is
        // reported.
        if (_findnext(mListing->handle, &mListing->current) != 0) Close();
        if (IsDotEntry(entry.name)) continue;
        bool folder = (entry.attrib & _A_SUBDIR) != 0;
        if (folder && isFolder == nullptr) continue;
        if (name != nullptr) *name = str(entry.name);
        if (isFolder != nullptr) *isFolder = folder;
        return true;
    }
    return false;
}

#else  // !_WIN32

struct TDirectoryIterator::Listing {
    DIR* dir = nullptr;
    str folder;  // with a trailing '/', to look at the entries
};

void TDirectoryIterator::Open(const char* folder) {
    Close();
    if (folder == nullptr) return;
    size_t length = std::strlen(folder);
    // A longer name would have to be cut, which names another folder.
    if (length > static_cast<size_t>(kMaxFolderName)) return;
    // An empty name lists the root, as the pattern "/*" does on Windows.
    DIR* dir = opendir(length == 0 ? "/" : folder);
    if (dir == nullptr) return;
    mListing = new Listing;
    mListing->dir = dir;
    mListing->folder = str(folder);
    if (length == 0 || (folder[length - 1] != '/' && folder[length - 1] != '\\')) {
        mListing->folder += str("/");
    }
}

void TDirectoryIterator::Close() {
    if (mListing == nullptr) return;
    if (mListing->dir != nullptr) closedir(mListing->dir);
    delete mListing;
    mListing = nullptr;
}

bool TDirectoryIterator::Next(str* name, bool* isFolder) {
    if (mListing == nullptr) return false;
    while (dirent* entry = readdir(mListing->dir)) {
        if (IsDotEntry(entry->d_name)) continue;
        str path = mListing->folder + str(entry->d_name);
        struct stat info;
        bool folder = stat(path.CStr(), &info) == 0 && S_ISDIR(info.st_mode);
        if (folder && isFolder == nullptr) continue;
        if (name != nullptr) *name = str(entry->d_name);
        if (isFolder != nullptr) *isFolder = folder;
        return true;
    }
    Close();
    return false;
}

#endif  // _WIN32

TDirectoryIterator::TDirectoryIterator(const char* folder) : mListing(nullptr) {
    Open(folder);
}

TDirectoryIterator::~TDirectoryIterator() {
    Close();
}
