// GUIDs in the framework's portable form: four 32-bit words, the GUID's 16
// bytes read as four little-endian words in memory order (word 0 is the
// GUID's first field, word 1 its second and third fields, words 2 and 3 its
// last eight bytes). The Windows form, NewGuid(GUID*), is in
// framework/core/win32/Guid.h.
#ifndef VELM_FRAMEWORK_CORE_GUID_H
#define VELM_FRAMEWORK_CORE_GUID_H

#include <cstdint>

#include "framework/core/str.h"

// A new GUID as four words. Windows: CoCreateGuid (all zero if that fails);
// defined in the Windows library (velm_core_win32), so portable code that
// calls it links that library in the Windows build.
void NewGuidWords(uint32_t out[4]);

// "%08x%08x%08x%08x" of the four words: 32 lower-case hexadecimal digits.
str FormatGuidWords(const uint32_t words[4]);

// FormatGuidWords of a new GUID.
str NewGuidString();

#endif  // VELM_FRAMEWORK_CORE_GUID_H
