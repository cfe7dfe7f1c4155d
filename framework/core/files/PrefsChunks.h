// The chunk format of the preferences file "user:prefs.dat": nothing but
// chunks, without a header. All numbers little-endian.
//
//   4 bytes tag | uint32 length | length bytes payload
//
//   "IKEY"  an installation key text and its NUL, enciphered
//   "USER"  uint16 element index (0 = global values, u + 1 = user u), plain
//   "KVPR"  uint16 (key length + 1) | key text | NUL | value text | NUL,
//           enciphered
//
// Enciphered payloads are TBlowfish cipher text without base64 (a multiple of
// 8 bytes, padding included).
#ifndef VELM_FRAMEWORK_CORE_FILES_PREFSCHUNKS_H
#define VELM_FRAMEWORK_CORE_FILES_PREFSCHUNKS_H

#include <cstddef>
#include <cstdint>
#include <vector>

extern const char kPrefsTagInstallKey[4];  // "IKEY"
extern const char kPrefsTagUser[4];        // "USER"
extern const char kPrefsTagKeyValue[4];    // "KVPR"
const size_t kPrefsChunkHeaderSize = 8;
// Payloads of 0 bytes or above this length end the reading.
const uint32_t kPrefsMaxChunkLength = 4194304;
// "USER" chunks above this element index end the reading.
const int32_t kPrefsMaxElementIndex = 1024;
// What one preferences file may make in memory. A real profile holds one or
// two sections of a few dozen elements and some kilobytes; these bounds are
// far above that and keep a crafted or damaged file from taking the program
// down. Reading stops (with a log line) at the first chunk that would pass
// one of them.
const int32_t kPrefsMaxSections = 64;        // installation sections
const int32_t kPrefsMaxElements = 4096;      // elements of all sections together
const size_t kPrefsMaxStoredBytes = 16u * 1024 * 1024;  // key and value bytes of all elements
// Only this much of a preferences file is read.
const size_t kPrefsMaxFileSize = 32u * 1024 * 1024;

struct TPrefsChunk {
    char tag[4];
    const uint8_t* payload;  // inside the bytes read
    uint32_t length;
};

// Reads the chunk at *offset and moves *offset past it. False (offset
// unchanged) when fewer than 8 header bytes remain, the length is 0 or above
// kPrefsMaxChunkLength, or fewer than length bytes remain.
bool ReadPrefsChunk(const uint8_t* data, size_t size, size_t* offset, TPrefsChunk* chunk);
// Appends one chunk; the payload must not exceed kPrefsMaxChunkLength.
void AppendPrefsChunk(std::vector<uint8_t>& out, const char tag[4], const uint8_t* payload,
                      size_t length);

#endif  // VELM_FRAMEWORK_CORE_FILES_PREFSCHUNKS_H
