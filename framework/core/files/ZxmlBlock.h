// "ZXML" blocks: XML text (or a string-table workbook) stored compressed.
//
//   magic "ZXML" | uint32 packed size | uint32 unpacked size | packed bytes
//
// (sizes little-endian; the packed bytes are one zlib stream, RFC 1950).
// The program only reads this format; tools/zxml.py writes it.
#ifndef VELM_FRAMEWORK_CORE_FILES_ZXMLBLOCK_H
#define VELM_FRAMEWORK_CORE_FILES_ZXMLBLOCK_H

#include <cstddef>
#include <cstdint>
#include <vector>

extern const char kZxmlMagic[4];  // "ZXML", not NUL-terminated
const size_t kZxmlHeaderSize = 12;
// Larger unpacked sizes are refused: no file of the program comes near it.
const uint32_t kZxmlMaxUnpackedSize = 64u * 1024 * 1024;

// True when data begins with the magic.
bool IsZxmlBlock(const void* data, size_t size);
// Inflates the block held in data[0..size) into out. False, with out empty,
// when the header is short, the packed bytes run past size, the unpacked size
// is above kZxmlMaxUnpackedSize, or the stream is damaged, does not end, or
// would inflate to more than the stated size. A stream that ends early gives
// the bytes it holds.
bool InflateZxmlBlock(const void* data, size_t size, std::vector<char>& out);

#endif  // VELM_FRAMEWORK_CORE_FILES_ZXMLBLOCK_H
