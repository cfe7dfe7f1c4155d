#include "framework/core/files/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "framework/core/files/FilePlatform.h"
#include "framework/core/Settings.h"
#include "framework/core/files/TDiskFileData.h"
#include "framework/core/files/TDirectoryIterator.h"
#include "framework/core/files/TFileMapHandler.h"

const char kExclusionListFile[] = "final.txt";
const char kFirstPeekExclusionListFile[] = "firstpeek.txt";

namespace {

const char kUserPrefix[] = "user:";
const char kCommonPrefix[] = "common:";
const char kDesktopPrefix[] = "desktop:";
const char kDiskPrefix[] = "::";
// A package found in any scanned folder is mounted from the asset folder.
const char kPackageMountFolder[] = "::assets/";
const char kPackageExtension[] = ".qvp";
const char kAssetFolder[] = "assets";
// The token of an exclusion list that empties the set read so far.
const char kClearExclusions[] = "-*";

struct FileSystemState {
    std::map<str, str> names;
    std::set<str> excluded;
    str userFolder;
    str commonFolder;
    str desktopFolder;
    bool firstPeek = false;
};

FileSystemState& State() {
    static FileSystemState state;
    return state;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The rest of a folder-prefixed name must stay inside its folder: no absolute
// path (leading separator, which also covers UNC names), no colon (drive
// letters and alternate data streams) and no segment that climbs out. Windows
// drops trailing dots and spaces from a segment, so ". ." and "..." count as
// "..", too.
bool IsSafeFolderRelativeName(const str& rest) {
    const char* p = rest.CStr();
    if (IsSeparator(p[0])) return false;
    if (std::strchr(p, ':')) return false;
    while (*p) {
        const char* end = p;
        int dots = 0;
        bool onlyDotsAndSpaces = true;
        while (*end && !IsSeparator(*end)) {
            if (*end == '.') {
                ++dots;
            } else if (*end != ' ') {
                onlyDotsAndSpaces = false;
            }
            ++end;
        }
        if (onlyDotsAndSpaces && dots >= 2) return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

// Resolves "user:", "common:" and "desktop:" names; handled is false for any
// other name.
str ResolveFolderName(const str& key, bool mustExist, bool* handled) {
    FileSystemState& fs = State();
    struct Prefix {
        const char* text;
        const str* folder;
    };
    const Prefix prefixes[] = {{kUserPrefix, &fs.userFolder},
                               {kCommonPrefix, &fs.commonFolder},
                               {kDesktopPrefix, &fs.desktopFolder}};
    for (const Prefix& prefix : prefixes) {
        if (!StartsWith(key, prefix.text)) continue;
        *handled = true;
        str rest = key.Substring(static_cast<int32_t>(std::strlen(prefix.text)), -1);
        if (prefix.folder->IsEmpty() || !IsSafeFolderRelativeName(rest)) return str();
        str path = *prefix.folder + '/' + rest;
        if (mustExist &&
            (GetPathKind(path.CStr()) == kPathMissing || !IsPathWritable(path.CStr()))) {
            return str();
        }
        fs.names[key] = path;
        return path;
    }
    *handled = false;
    return str();
}

void ReadExclusionList(const char* fileName) {
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f) return;
    std::vector<char> text;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    bool whole = false;
    if (size >= 0 && size < kExclusionListMaxSize && std::fseek(f, 0, SEEK_SET) == 0) {
        text.resize(static_cast<size_t>(size));
        whole = std::fread(text.data(), 1, text.size(), f) == text.size();
    }
    std::fclose(f);
    if (!whole) return;

    std::set<str>& excluded = State().excluded;
    size_t i = 0;
    while (i < text.size()) {
        auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i == start) break;
        str token(text.data() + start, static_cast<int32_t>(i - start));
        token.ToLower();
        if (token == str(kClearExclusions)) {
            excluded.clear();
        } else {
            excluded.insert(token);
        }
    }
}

}  // namespace

std::map<str, str>& GetFileNameMap() {
    return State().names;
}

// In this order:
// 1. the lower-cased name as a key of the map gives its value;
// 2. "::" gives the rest when such a file or folder exists (relative to the
//    working folder);
// 3. for reading, a name in the exclusion set gives nothing;
// 4. "user:", "common:", "desktop:" give folder + "/" + rest (for reading the
//    path must exist and be writable); the result is cached in the map;
// 5. "assets/" or "assets\" is dropped and the rest resolved again;
// 6. anything else gives nothing: new files can only be made under a prefix.
str ResolveFileName(str name, bool mustExist) {
    FileSystemState& fs = State();
    str key = name;
    key.ToLower();

    auto found = fs.names.find(key);
    if (found != fs.names.end()) return found->second;

    if (StartsWith(key, kDiskPrefix)) {
        str rest = key.Substring(2, -1);
        if (GetPathKind(rest.CStr()) == kPathMissing) return str();
        // A disk path must never be taken for a slice or memory location.
        char first = rest.CharAt(0);
        if (first == kPackageSliceMark || first == kMemoryBlockMark) return str("./") + rest;
        return rest;
    }

    if (mustExist && fs.excluded.count(key)) return str();

    bool handled = false;
    str folderPath = ResolveFolderName(key, mustExist, &handled);
    if (handled) return folderPath;

    if (StartsWith(key, "assets/") || StartsWith(key, "assets\\")) {
        return ResolveFileName(key.Substring(7, -1), mustExist);
    }
    return str();
}

bool FileExists(str name) {
    return !ResolveFileName(name, true).IsEmpty();
}

str GetFileSource(str name) {
    str location = ResolveFileName(name, true);
    if (location.IsEmpty()) return str();
    if (location.CharAt(0) == kPackageSliceMark) return GetPackagePath(location);
    if (location.CharAt(0) == kMemoryBlockMark) return str("memoryfile");
    return str("filesystem");
}

bool FindNextFileName(str prefix, str& name, bool recursive) {
    std::map<str, str>& names = State().names;
    str lowerPrefix = prefix;
    lowerPrefix.ToLower();
    int32_t prefixLength = lowerPrefix.Length();

    auto it = names.upper_bound(name.IsEmpty() ? lowerPrefix : name);
    for (; it != names.end(); ++it) {
        const str& key = it->first;
        if (!StartsWith(key, lowerPrefix.CStr())) return false;
        // Files of deeper folders hold a "/" after the character that follows
        // the prefix.
        if (!recursive && key.FindChar('/', 0, prefixLength + 1) >= 0) continue;
        name = key;
        return true;
    }
    return false;
}

// 1. Mount every file of the folder whose name holds ".qvp", from "::assets/"
//    and its name (so only packages in the asset folder itself are found).
// 2. Lower-case the folder path.
// 3. Without a target the virtual folder comes from the path ("assets/ui" ->
//    "ui/"); with a target it is empty, and a target of "." counts as empty.
// 4. Each entry's key is target + virtual folder + lower-case name; a key in
//    the exclusion set is skipped with everything below it; subfolders are
//    scanned in turn; files are entered (replacing package entries).
void ScanFolder(str folder, str target) {
    FileSystemState& fs = State();
    struct Entry {
        str name;
        bool isFolder;
    };
    std::vector<Entry> entries;
    TDirectoryIterator listing(folder.CStr());
    Entry next;
    while (listing.Next(&next.name, &next.isFolder)) entries.push_back(next);

    for (const Entry& entry : entries) {
        if (!entry.isFolder && entry.name.Find(str(kPackageExtension), 0, 0) >= 0) {
            MountPackage(fs.names, str(kPackageMountFolder) + entry.name);
        }
    }

    str lowerFolder = folder;
    lowerFolder.ToLower();
    str lowerTarget = target;
    lowerTarget.ToLower();
    str virtualFolder;
    if (lowerTarget.IsEmpty()) {
        virtualFolder = StartsWith(lowerFolder, kAssetFolder)
                            ? lowerFolder.Substring(static_cast<int32_t>(sizeof kAssetFolder), -1)
                            : lowerFolder;
        if (!virtualFolder.IsEmpty()) virtualFolder += str("/");
    } else if (lowerTarget == str(".")) {
        lowerTarget = str();
    }

    for (const Entry& entry : entries) {
        str name = entry.name;
        name.ToLower();
        str key = lowerTarget + virtualFolder + name;
        if (fs.excluded.count(key)) continue;
        str path = lowerFolder + '/' + name;
        if (entry.isFolder) {
            ScanFolder(path, lowerTarget.IsEmpty() ? str() : lowerTarget + name + '/');
        } else {
            fs.names[key] = path;
        }
    }
}

void InitFileSystem() {
    FileSystemState& fs = State();
    ReadExclusionList(fs.firstPeek ? kFirstPeekExclusionListFile : kExclusionListFile);
    ScanFolder(str(kAssetFolder), str());
    if (GetSetting(str(SettingKeys::kActiveX), str()) == str("1")) return;
    if (!fs.userFolder.IsEmpty()) ScanFolder(fs.userFolder, str(kUserPrefix));
    if (!fs.commonFolder.IsEmpty()) ScanFolder(fs.commonFolder, str(kCommonPrefix));
}

void ClearFileNameMap() {
    State().names.clear();
}

void SetFileFolders(str user, str common, str desktop) {
    FileSystemState& fs = State();
    fs.userFolder = user;
    fs.commonFolder = common;
    fs.desktopFolder = desktop;
}

str GetUserFolder() {
    return State().userFolder;
}

str GetCommonFolder() {
    return State().commonFolder;
}

str GetDesktopFolder() {
    return State().desktopFolder;
}

void SetFirstPeekFlag(bool on) {
    State().firstPeek = on;
}

bool IsExcludedFileName(str name) {
    str key = name;
    key.ToLower();
    return State().excluded.count(key) != 0;
}

void ResetFileSystem() {
    FileSystemState& fs = State();
    fs.names.clear();
    fs.excluded.clear();
    fs.userFolder = str();
    fs.commonFolder = str();
    fs.desktopFolder = str();
    fs.firstPeek = false;
    ClearPackageList();
}

void CreateFoldersFor(str location) {
    FileSystemState& fs = State();
    for (const str* folder : {&fs.userFolder, &fs.commonFolder}) {
        int32_t n = folder->Length();
        if (n == 0 || location.Length() <= n || !IsSeparator(location.CharAt(n)) ||
            !StartsWith(location, folder->CStr(), str::kIgnoreCase)) {
            continue;
        }
        // Every separator after the folder ends one folder to make.
        for (int32_t i = n + 1; i < location.Length(); ++i) {
            if (!IsSeparator(location.CharAt(i))) continue;
            str path = location.Substring(0, i);
            if (GetPathKind(path.CStr()) != kPathFolder || !IsPathWritable(path.CStr())) {
                MakeFolder(path.CStr());
            }
        }
        return;
    }
}

bool WriteFileReplacing(str name, const void* data, int32_t size) {
    if (size < 0 || (size > 0 && !data)) return false;
    str location = ResolveFileName(name, false);
    if (location.IsEmpty()) return false;
    char first = location.CharAt(0);
    if (first == kPackageSliceMark || first == kMemoryBlockMark) return false;
    CreateFoldersFor(location);

    str temp = location + str(".tmp");
    TDiskFileData file;
    if (!file.Open(temp, kFileWriteBinary)) return false;
    bool written = file.Write(data, size) == size && file.Commit();
    file.Close();
    if (written && GetFilePlatform().replaceFile(temp.CStr(), location.CStr())) return true;
    DeleteDiskFile(temp.CStr());
    return false;
}

uint64_t ReadLocationNumber(const char* text) {
    uint64_t value = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text) {
        unsigned digit = static_cast<unsigned>(*text - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}
