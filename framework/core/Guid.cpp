#include "framework/core/Guid.h"

str FormatGuidWords(const uint32_t words[4]) {
    return str::Format("%08x%08x%08x%08x", static_cast<unsigned>(words[0]),
                       static_cast<unsigned>(words[1]), static_cast<unsigned>(words[2]),
                       static_cast<unsigned>(words[3]));
}
