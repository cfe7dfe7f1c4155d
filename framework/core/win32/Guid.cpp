#include "framework/core/win32/Guid.h"

#include <objbase.h>

#include <cstring>

#include "framework/core/Guid.h"

void NewGuid(GUID* out) {
    if (out == nullptr) return;
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK) std::memset(&guid, 0, sizeof guid);
    std::memcpy(out, &guid, sizeof guid);
}

void NewGuidWords(uint32_t out[4]) {
    static_assert(sizeof(GUID) == 4 * sizeof(uint32_t), "a GUID is four words");
    GUID guid;
    NewGuid(&guid);
    // On this little-endian system each word reads the bytes as stored.
    std::memcpy(out, &guid, sizeof guid);
}
