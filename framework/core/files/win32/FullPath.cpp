/*
 * Resolves a path through a fixed stack buffer.
 */
#include "framework/core/files/win32/FullPath.h"

#include <windows.h>

str GetFullPath(const char* name) {
    if (name == nullptr) return str();
    char full[MAX_PATH + 1];
    DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
    // When the buffer is too small, the call returns the size needed.
    if (length == 0 || length >= sizeof full) return str();
    return str(full);
}
