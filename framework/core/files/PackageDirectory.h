// The flat-file package format "QVPK" at the byte level (all integers
// little-endian, offsets from the start of the file):
//
//   magic "QVPK" | int32 count | count entries
//   entry: uint8 name length | name bytes (no terminator, "/" between
//          folders) | int32 offset | int32 size
//
// The directory follows the count directly; the reader needs no order and no
// alignment. A package slice location names one entry of a mounted package:
// "@index:offset,size", all decimal.
#ifndef VELM_FRAMEWORK_CORE_FILES_PACKAGEDIRECTORY_H
#define VELM_FRAMEWORK_CORE_FILES_PACKAGEDIRECTORY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/str.h"

extern const char kPackageMagic[4];  // "QVPK", not NUL-terminated

struct TPackageEntry {
    str name;  // as stored (not lower-cased)
    int32_t offset;
    int32_t size;
};

// Reads the directory of the package held in data[0..size). False, with no
// entries, when the magic is not there (a short file included). A count of 0
// or less gives no entries; an entry that runs past the end ends the
// directory, and the entries before it are kept.
bool ReadPackageDirectory(const uint8_t* data, size_t size, std::vector<TPackageEntry>& entries);

// "@index:offset,size".
str MakePackageSliceName(int32_t index, int32_t offset, int32_t size);

// True when the bytes [offset, offset + size) lie wholly inside a view of
// viewSize bytes (no arithmetic overflow for any input).
bool IsSliceWithin(uint64_t offset, uint64_t size, uint64_t viewSize);

#endif  // VELM_FRAMEWORK_CORE_FILES_PACKAGEDIRECTORY_H
