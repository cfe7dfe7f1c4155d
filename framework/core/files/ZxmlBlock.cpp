/*
 * Checks a block's header and inflates its packed bytes in one zlib call into a private buffer,
 * which reaches the caller only by a swap once the checks have passed.
 */
#include "framework/core/files/ZxmlBlock.h"

#include <zlib.h>

#include <cstring>

#include "framework/core/ByteOrder.h"

const char kZxmlMagic[4] = {'Z', 'X', 'M', 'L'};

bool IsZxmlBlock(const void* data, size_t size) {
    return data && size >= sizeof kZxmlMagic &&
           std::memcmp(data, kZxmlMagic, sizeof kZxmlMagic) == 0;
}

bool InflateZxmlBlock(const void* data, size_t size, std::vector<char>& out) {
    out.clear();
    if (!IsZxmlBlock(data, size) || size < kZxmlHeaderSize) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t packed = ReadLe32(bytes + 4);
    uint32_t unpacked = ReadLe32(bytes + 8);
    // The short-header return above keeps this subtraction from wrapping; for a 20-byte block,
    // packed may be at most 8.
    if (packed > size - kZxmlHeaderSize || unpacked > kZxmlMaxUnpackedSize) return false;

    // One spare byte: a stream that would grow past the stated size is caught
    // instead of being cut.
    std::vector<char> buffer(size_t(unpacked) + 1);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(bytes + kZxmlHeaderSize);
    z.avail_in = packed;
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    int rc = inflate(&z, Z_FINISH);
    size_t produced = z.total_out;
    inflateEnd(&z);
    // With unpacked 100 the buffer has 101 bytes, so a stream of 101 bytes can end properly and is
    // still refused here.
    if (rc != Z_STREAM_END || produced > unpacked) return false;
    buffer.resize(produced);
    out.swap(buffer);
    return true;
}
