// The virtual file system: one file-name map from lower-case virtual names to
// physical locations, built at start-up by scanning the asset folder (and the
// user and common folders) and mounting flat-file packages, plus the name
// prefixes that reach folders directly:
//
//   "user:", "common:", "desktop:"  the user's folders (set by the framework)
//   "::"                            a disk path relative to the working folder
//   "assets/" or "assets\"          the same as the name without it
//
// A location is a disk path, a package slice "@index:offset,size" or a memory
// block "&address,size". Main thread only; nothing here is locked.
#ifndef VELM_FRAMEWORK_CORE_FILES_FILESYSTEM_H
#define VELM_FRAMEWORK_CORE_FILES_FILESYSTEM_H

#include <cstdint>
#include <map>

#include "framework/core/str.h"

// First character of a package slice location and of a memory block location.
const char kPackageSliceMark = '@';
const char kMemoryBlockMark = '&';

// Exclusion lists, read from the working folder by InitFileSystem. Files of
// this size or more are ignored.
extern const char kExclusionListFile[];           // "final.txt"
extern const char kFirstPeekExclusionListFile[];  // "firstpeek.txt"
const int32_t kExclusionListMaxSize = 100000;

// The file-name map (key order of str).
std::map<str, str>& GetFileNameMap();

// The physical location of a virtual name, or "" (see FileSystem.cpp for the
// order of the rules). Read modes pass mustExist = true. A folder-prefixed
// name resolves to nothing while its folder is unset, or when the rest of the
// name is absolute or climbs out of the folder ("..", a drive, a colon).
str ResolveFileName(str name, bool mustExist);
// ResolveFileName(name, true) is not empty.
bool FileExists(str name);
// "" when name does not resolve; the mount path of its package for a package
// slice ("" when no mounted package has its index); "memoryfile" for a memory
// block; "filesystem" for a disk file.
str GetFileSource(str name);
// Iterates over the map: the next key after name (after prefix when name is
// empty) that begins with prefix is stored in name (true); without recursive,
// keys in deeper folders are skipped. False at the end, name unchanged.
bool FindNextFileName(str prefix, str& name, bool recursive);

// The start-up scan: exclusion list, the asset folder with its packages, and
// (unless the setting "activex" is "1") the user and common folders.
void InitFileSystem();
// Registers a folder's files (and its subfolders') in the map, after
// mounting the packages that lie in it; see FileSystem.cpp.
void ScanFolder(str folder, str target);
// Empties the file-name map (the framework's shut-down).
void ClearFileNameMap();

// The folders behind "user:", "common:" and "desktop:", without a trailing
// separator (TFramework::SetFolders).
void SetFileFolders(str user, str common, str desktop);
str GetUserFolder();
str GetCommonFolder();
str GetDesktopFolder();
// Set from the setting "firstpeek" before InitFileSystem.
void SetFirstPeekFlag(bool on);
bool IsExcludedFileName(str name);

// Back to the state at program start: empty map, exclusion set and package
// list (unmapping the packages), no folders, firstpeek off.
void ResetFileSystem();

// Creates every missing folder between the user or common folder and the
// file at a disk location below one of them (outermost first). Locations
// elsewhere are left alone.
void CreateFoldersFor(str location);

// Writes a whole file so that a crash never leaves it half written: the bytes
// go to "<location>.tmp" in the same folder, are committed to the device, and
// the temporary file then replaces the old one in one step. False (and the
// old file untouched) when any step fails. Only disk locations can be written.
bool WriteFileReplacing(str name, const void* data, int32_t size);

// The decimal digits at text, read up to the first non-digit (saturating at
// UINT64_MAX); 0 when there are none. For the numbers of locations.
uint64_t ReadLocationNumber(const char* text);

#endif  // VELM_FRAMEWORK_CORE_FILES_FILESYSTEM_H
