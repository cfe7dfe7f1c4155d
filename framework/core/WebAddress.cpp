/*
 * Vets a web address and wraps it in quotes; the check must come first, because quoting escapes
 * nothing.
 */
#include "framework/core/WebAddress.h"

#include <cstring>

bool IsOpenableWebAddress(const char* url) {
    if (url == nullptr) return false;
    if (!StartsWith(url, "http://", str::kIgnoreCase) && !StartsWith(url, "https://", str::kIgnoreCase)) {
        return false;
    }
    // Read as signed char, UTF-8 bytes from 0x80 up would compare below 0x20.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(url); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '"') return false;
    }
    return true;
}

str QuoteArgument(const char* url) {
    return str("\"") + str(url) + str("\"");
}
