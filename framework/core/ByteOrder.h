// Little-endian words in byte buffers: the byte order of every binary format
// the program reads and writes (preferences chunks, packages, "ZXML" blocks,
// the local high-score store, script pieces). The caller makes sure the bytes
// are there.
#ifndef VELM_FRAMEWORK_CORE_BYTEORDER_H
#define VELM_FRAMEWORK_CORE_BYTEORDER_H

#include <cstdint>

inline uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8);
}

inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteLe16(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLe32(uint8_t* p, uint32_t value) {
    WriteLe16(p, value);
    WriteLe16(p + 2, value >> 16);
}

#endif  // VELM_FRAMEWORK_CORE_BYTEORDER_H
