#include "control/NarrowString.h"

NarrowString::NarrowString(const char16_t* text) {
    if (text == nullptr) return;
    size_t length = 0;
    while (text[length] != u'\0') {
        if (++length >= kNarrowStringMaxUnits) return;  // too long: absent
    }
    mText.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char byte = static_cast<char>(static_cast<unsigned char>(text[i] & 0xFFu));
        if (byte == '\0') break;  // the narrowed text ends here
        mText += byte;
    }
}
