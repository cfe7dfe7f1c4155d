// The full form of a path, as the system resolves it against the current
// folder. Paths are single-byte texts of at most MAX_PATH (260) characters.
#ifndef VELM_FRAMEWORK_CORE_FILES_WIN32_FULLPATH_H
#define VELM_FRAMEWORK_CORE_FILES_WIN32_FULLPATH_H

#include "framework/core/str.h"

// The full path of name (GetFullPathNameA); "" when name is null, or the
// system cannot resolve it or its full form does not fit.
str GetFullPath(const char* name);

#endif  // VELM_FRAMEWORK_CORE_FILES_WIN32_FULLPATH_H
