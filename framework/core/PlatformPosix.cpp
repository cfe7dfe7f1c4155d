// Platform parts of the portable helpers on systems other than Windows (the
// native build). The Windows versions are in win32/.
#if !defined(_WIN32)

#include <random>

#include "framework/core/ComputerId.h"
#include "framework/core/Guid.h"

bool ReadFirstAdapterAddress(uint8_t out[8], int32_t* length) {
    // No adapter list here: the computer id falls back to a GUID.
    (void)out;
    if (length != nullptr) *length = 0;
    return false;
}

void NewGuidWords(uint32_t out[4]) {
    std::random_device device;
    for (int i = 0; i < 4; ++i) out[i] = device();
}

#endif  // !_WIN32
