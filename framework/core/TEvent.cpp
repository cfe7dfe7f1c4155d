/*
 * Fills event records and translates the key-state word of mouse messages into modifier bits.
 */
#include "framework/core/TEvent.h"

namespace {
// Key-state bits of mouse messages, as Windows defines them.
const uint16_t kKeyStateShift = 0x0004;
const uint16_t kKeyStateControl = 0x0008;

int32_t WidenLow16(int32_t value) {
    // Passing through int16 keeps positions left of or above the play area negative: 0xFFFF
    // becomes -1, not 65535.
    return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)));
}
}  // namespace

void MakeEvent(TEvent& event, int32_t type, int32_t x, int32_t y, int32_t param, int32_t extra) {
    event.type = type;
    event.param = param;
    event.x = WidenLow16(x);
    event.y = WidenLow16(y);
    event.extra = extra;
    event.time = 0;
}

int32_t GetModifierBits(uint16_t keyState) {
    return ((keyState & kKeyStateShift) ? kModShift : 0) |
           ((keyState & kKeyStateControl) ? kModControl : 0);
}
