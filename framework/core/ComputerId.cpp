#include "framework/core/ComputerId.h"

namespace {

const int32_t kIdBytes = 8;
const int32_t kLetters = 26;

}  // namespace

str ComputerIdFromAddress(const uint8_t* address, int32_t length) {
    if (address == nullptr || length <= 0) return str();
    uint8_t bytes[kIdBytes];
    for (int32_t i = 0; i < kIdBytes; ++i) bytes[i] = address[i % length];

    char text[kComputerIdLength + 1];
    for (int32_t i = 0; i < kIdBytes; ++i) {
        uint32_t pair = static_cast<uint32_t>(bytes[i]) * 256u + bytes[(i + 1) % kIdBytes];
        text[2 * i] = static_cast<char>('A' + pair % kLetters);
        text[2 * i + 1] = static_cast<char>('a' + (pair / kLetters) % kLetters);
    }
    text[kComputerIdLength] = '\0';
    return str(text);
}
