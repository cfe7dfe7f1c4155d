/*
 * Publishes blocks of memory as read-only files. RegisterMemoryFile enters a lower-cased name
 * whose location spells out the address and size in decimal, and TMemoryFile::Open parses that
 * text back into a pointer. The bytes are not copied, so the block must stay valid while its name
 * is registered or a file on it is open.
 */
#include "framework/core/files/TMemoryFile.h"

#include <cstring>

#include "framework/core/files/FileSystem.h"

// "&address,size" in decimal, as "&%lu,%lu" prints them on the 32-bit
// program; written out by hand so that wider pointers print the same way
// with any runtime's formatter.
str MakeMemoryBlockName(const void* data, uint32_t size) {
    // Filled from the back, as digits come out lowest first; hence the size is written before the
    // address. The longest text needs 20 + 10 digits, two marks and the final zero, 33 bytes.
    char text[48];
    char* p = text + sizeof text;
    *--p = 0;
    for (uint64_t n = size;; n /= 10) {
        *--p = static_cast<char>('0' + n % 10);
        // Tested after the digit is written, so a size of 0 still prints as "0".
        if (n < 10) break;
    }
    *--p = ',';
    for (uint64_t n = reinterpret_cast<uintptr_t>(data);; n /= 10) {
        *--p = static_cast<char>('0' + n % 10);
        if (n < 10) break;
    }
    *--p = kMemoryBlockMark;
    return str(p);
}

void RegisterMemoryFile(str name, const void* data, int32_t size) {
    str key = name;
    key.ToLower();
    std::map<str, str>& names = GetFileNameMap();
    if (!data || size < 0) {
        names.erase(key);
        return;
    }
    names[key] = MakeMemoryBlockName(data, static_cast<uint32_t>(size));
}

TMemoryFile::TMemoryFile() : mBase(nullptr), mPosition(0), mSize(0), mMode(0) {}

bool TMemoryFile::Open(str name, int32_t mode) {
    Close();
    mMode = mode;
    if (IsWriteMode(mode)) return false;
    const char* text = name.CStr();
    const char* mark = std::strchr(text, kMemoryBlockMark);
    uint64_t base = mark ? ReadLocationNumber(mark + 1) : 0;
    // A base of 0 covers a missing mark too; the upper bound matters where pointers are narrower
    // than 64 bits.
    if (base == 0 || base > UINTPTR_MAX) return false;
    const char* comma = std::strchr(text, ',');
    if (!comma) {
        Close();
        return false;
    }
    uint64_t size = ReadLocationNumber(comma + 1);
    if (size > UINT32_MAX) return false;
    mBase = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(base));
    mSize = static_cast<uint32_t>(size);
    mPosition = 0;
    return true;
}

void TMemoryFile::Close() {
    mBase = nullptr;
    mPosition = 0;
    mSize = 0;
}

void TMemoryFile::UngetLastChar() {
    Seek(-1, kSeekCurrent);
}

void TMemoryFile::Seek(int32_t offset, int32_t origin) {
    int64_t position;
    if (!SeekTarget(mPosition, mSize, offset, origin, &position)) return;
    // Keeping the position at or below mSize is what stops the subtraction in Read from wrapping.
    mPosition = (position < 0 || position > int64_t(mSize)) ? mSize : uint32_t(position);
}

int32_t TMemoryFile::Length() {
    return static_cast<int32_t>(mSize);
}

int32_t TMemoryFile::Tell() {
    return static_cast<int32_t>(mPosition);
}

int32_t TMemoryFile::Read(void* buffer, int32_t count) {
    if (!mBase || !buffer || count <= 0) return 0;
    uint32_t left = mSize - mPosition;
    uint32_t n = uint32_t(count) > left ? left : uint32_t(count);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (mMode != kFileReadText) {
        std::memcpy(out, mBase + mPosition, n);
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    uint32_t stored = 0;
    while (stored < n && mPosition < mSize) {
        uint8_t c = mBase[mPosition++];
        if (c != '\r') out[stored++] = c;
    }
    return static_cast<int32_t>(stored);
}

int32_t TMemoryFile::Write(const void*, int32_t) {
    return 0;
}

bool TMemoryFile::Eof() {
    // True as soon as the last byte is read, without the further read a disk stream needs;
    // stepping back makes it false again.
    return mPosition == mSize;
}
