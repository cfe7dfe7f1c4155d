/*
 * Reads and appends tagged, length-prefixed chunks in byte buffers. Repeated ReadPrefsChunk calls
 * with the same offset variable walk a buffer until one returns false; each payload points into
 * that buffer, which must outlive the chunk.
 */
#include "framework/core/files/PrefsChunks.h"

#include <cstring>

#include "framework/core/ByteOrder.h"

const char kPrefsTagInstallKey[4] = {'I', 'K', 'E', 'Y'};
const char kPrefsTagUser[4] = {'U', 'S', 'E', 'R'};
const char kPrefsTagKeyValue[4] = {'K', 'V', 'P', 'R'};

bool ReadPrefsChunk(const uint8_t* data, size_t size, size_t* offset, TPrefsChunk* chunk) {
    size_t at = *offset;
    if (!data || at > size || size - at < kPrefsChunkHeaderSize) return false;
    const uint8_t* p = data + at;
    uint32_t length = ReadLe32(p + 4);
    if (length == 0 || length > kPrefsMaxChunkLength) return false;
    // The header check above keeps this from wrapping: with 20 bytes left, 12 follow the header,
    // so a length of 13 fails.
    if (size - at - kPrefsChunkHeaderSize < length) return false;
    std::memcpy(chunk->tag, p, 4);
    chunk->payload = p + kPrefsChunkHeaderSize;
    chunk->length = length;
    *offset = at + kPrefsChunkHeaderSize + length;
    return true;
}

void AppendPrefsChunk(std::vector<uint8_t>& out, const char tag[4], const uint8_t* payload,
                      size_t length) {
    uint32_t n = static_cast<uint32_t>(length);
    out.insert(out.end(), tag, tag + 4);
    uint8_t header[4];
    WriteLe32(header, n);
    out.insert(out.end(), header, header + 4);
    // An empty payload leaves a bare header, at which ReadPrefsChunk returns false.
    if (length) out.insert(out.end(), payload, payload + length);
}
