// Apart from ComputerId.cpp: this needs the platform's adapter list and GUIDs,
// which the Windows build defines in the Windows library.
#include "framework/core/ComputerId.h"

#include "framework/core/Guid.h"

namespace {

const int32_t kIdBytes = 8;

}  // namespace

str MakeComputerId() {
    uint8_t address[kIdBytes] = {0};
    int32_t length = 0;
    if (ReadFirstAdapterAddress(address, &length) && length > 0) {
        return ComputerIdFromAddress(address, length > kIdBytes ? kIdBytes : length);
    }
    uint32_t words[4];
    NewGuidWords(words);
    uint8_t guidBytes[kIdBytes];
    for (int32_t i = 0; i < kIdBytes; ++i) {
        // The GUID's first 8 bytes in memory order (words are little-endian).
        guidBytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    return ComputerIdFromAddress(guidBytes, kIdBytes);
}
