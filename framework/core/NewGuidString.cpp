// Apart from Guid.cpp: this needs the platform's NewGuidWords, which the
// Windows build defines in the Windows library.
#include "framework/core/Guid.h"

str NewGuidString() {
    uint32_t words[4];
    NewGuidWords(words);
    return FormatGuidWords(words);
}
