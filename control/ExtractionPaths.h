// Names and paths of the launcher's extraction folder and of the files it
// unpacks there. Every name that comes from the cabinet is checked before it
// becomes a path.
#ifndef VELM_CONTROL_EXTRACTIONPATHS_H
#define VELM_CONTROL_EXTRACTIONPATHS_H

#include <cstddef>
#include <cstdint>
#include <string>

// Longest path, terminating NUL included (the platform's MAX_PATH).
const size_t kMaxPathBytes = 260;
// Start of every extraction folder's name.
extern const char kExtractFolderStem[];
// File name of the cabinet written into the folder.
extern const char kCabinetFileName[];

// "qv_Velmora2Web.1.0.0.10-<pid>-<n>": the folder of one control.
std::string ExtractFolderName(uint32_t processId, uint32_t serial);

// The process number of an extraction folder's name made by
// ExtractFolderName; false for any other name (another stem, missing or
// non-decimal numbers, a number beyond 32 bits, text after the serial).
bool ParseExtractFolderName(const std::string& name, uint32_t* processId);

// True for a name stored in the archive that may be unpacked: not empty, no
// leading backslash or slash, no ':' (drive or stream), no ".." component.
bool IsSafeArchiveName(const std::string& name);

// folder (ending in a backslash) + name into *path; false when the result
// would not fit kMaxPathBytes (with its NUL).
bool JoinExtractPath(const std::string& folder, const std::string& name, std::string* path);

#endif  // VELM_CONTROL_EXTRACTIONPATHS_H
