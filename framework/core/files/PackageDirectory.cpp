/*
 * Walks a package's directory with one cursor, checking the bytes left before each read, and
 * formats and bounds-checks slices. Entry offsets and sizes are passed on as stored, even when
 * negative or past the end; IsSliceWithin is a separate test.
 */
#include "framework/core/files/PackageDirectory.h"

#include <cstring>

#include "framework/core/ByteOrder.h"

const char kPackageMagic[4] = {'Q', 'V', 'P', 'K'};

namespace {

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(ReadLe32(p));
}

}  // namespace

bool ReadPackageDirectory(const uint8_t* data, size_t size, std::vector<TPackageEntry>& entries) {
    if (!data || size < sizeof kPackageMagic ||
        std::memcmp(data, kPackageMagic, sizeof kPackageMagic) != 0) {
        return false;
    }
    size_t at = sizeof kPackageMagic;
    if (size - at < 4) return true;
    int32_t count = ReadInt32(data + at);
    at += 4;
    for (int32_t i = 0; i < count; ++i) {
        if (size - at < 1) break;
        size_t nameLength = data[at];
        // The cursor never passes size, so the subtraction cannot wrap. A 5-byte name needs 13
        // bytes after its length byte: 5 + 4 + 4.
        if (size - at - 1 < nameLength + 8) break;
        TPackageEntry entry;
        entry.name = str(reinterpret_cast<const char*>(data + at + 1), static_cast<int32_t>(nameLength));
        at += 1 + nameLength;
        entry.offset = ReadInt32(data + at);
        entry.size = ReadInt32(data + at + 4);
        at += 8;
        entries.push_back(entry);
    }
    return true;
}

str MakePackageSliceName(int32_t index, int32_t offset, int32_t size) {
    return str::Format("@%d:%ld,%ld", index, static_cast<long>(offset), static_cast<long>(size));
}

bool IsSliceWithin(uint64_t offset, uint64_t size, uint64_t viewSize) {
    // Subtracting avoids the overflow of offset + size: 90 and 20 in a view of 100 compare 20 with
    // 10 and fail.
    return offset <= viewSize && size <= viewSize - offset;
}
