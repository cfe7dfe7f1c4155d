/*
 * Reads a package slice directly from mapped memory. Open splits the location into index, offset
 * and size, checks them against the mounted package and then takes a share of its mapping. From
 * there Read and Seek move mPosition within 0..mSize, while mEnd is a separate flag, set by a read
 * that asks for more than is left.
 */
#include "framework/core/files/TFlatFileMap.h"

#include <cstring>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/PackageDirectory.h"
#include "framework/core/files/TFileMapHandler.h"
#include "framework/core/TraceLog.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

TFlatFileMap::TFlatFileMap()
    : mMode(0), mData(nullptr), mSize(0), mPosition(0), mEnd(false) {}

bool TFlatFileMap::Open(str name, int32_t mode) {
    Close();
    const char* text = name.CStr();
    const char* mark = std::strchr(text, kPackageSliceMark);
    uint64_t index = mark ? ReadLocationNumber(mark + 1) : 0;
    std::vector<TFileMapHandler>& packages = GetPackageList();
    if (index >= packages.size()) return false;
    const TFileMapHandler& package = packages[static_cast<size_t>(index)];
    const uint8_t* view = package.GetData();
    if (!view) {
        TraceLog("error reading %s from flat file", text);
        return false;
    }
    // Offsets and sizes are written unsigned; a sign means a damaged entry.
    const char* colon = std::strchr(text, ':');
    if (!colon || !IsDigit(colon[1])) return false;
    uint64_t offset = ReadLocationNumber(colon + 1);
    mMode = mode;
    const char* comma = std::strchr(text, ',');
    if (!comma || !IsDigit(comma[1])) return false;
    uint64_t size = ReadLocationNumber(comma + 1);
    // This check comes before the pointer is formed, since Read later tests positions against the
    // slice alone.
    if (!IsSliceWithin(offset, size, package.GetSize())) {
        TraceLog("error reading %s from flat file", text);
        return false;
    }
    // Remounting the package or clearing the list drops the handler's share; this one keeps mData
    // valid.
    mMapping = package.GetMapping();
    mData = view + offset;
    mSize = static_cast<int32_t>(size);
    mPosition = 0;
    mEnd = false;
    return true;
}

void TFlatFileMap::Close() {
    mData = nullptr;
    mSize = 0;
    mPosition = 0;
    mEnd = true;
    mMapping.reset();
}

void TFlatFileMap::UngetLastChar() {
    Seek(-1, kSeekCurrent);
    mEnd = false;
}

void TFlatFileMap::Seek(int32_t offset, int32_t origin) {
    int64_t position;
    if (!SeekTarget(mPosition, mSize, offset, origin, &position)) return;
    if (position < 0 || position > mSize) {
        mPosition = mSize;
        return;
    }
    mPosition = static_cast<int32_t>(position);
    mEnd = false;
}

int32_t TFlatFileMap::Length() {
    return mSize;
}

int32_t TFlatFileMap::Tell() {
    return mPosition;
}

int32_t TFlatFileMap::Read(void* buffer, int32_t count) {
    if (!mData || !buffer || count <= 0) return 0;
    // With 10 bytes, position 8 and count 5, the sum 13 exceeds 10, so 2 bytes remain to read and
    // mEnd is set; asking for exactly 2 leaves it clear. The 64-bit sum cannot overflow.
    if (int64_t(mPosition) + count > mSize) {
        count = mSize - mPosition;
        mEnd = true;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (mMode != kFileReadText) {
        std::memcpy(out, mData + mPosition, static_cast<size_t>(count));
        mPosition += count;
        return count;
    }
    int32_t stored = 0;
    // Carriage returns use up positions but not count: asking for 2 from "a\r\nb" stores 'a' and
    // the line feed and stops at position 3.
    while (stored < count && mPosition < mSize) {
        uint8_t c = mData[mPosition++];
        if (c != '\r') out[stored++] = c;
    }
    return stored;
}

int32_t TFlatFileMap::Write(const void*, int32_t) {
    return 0;
}

bool TFlatFileMap::Eof() {
    return mEnd;
}
