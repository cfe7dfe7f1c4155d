#include "framework/core/WebAddress.h"

#include <cstring>

namespace {
bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}
}  // namespace

bool IsOpenableWebAddress(const char* url) {
    if (url == nullptr) return false;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(url); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '"') return false;
    }
    return true;
}

str QuoteArgument(const char* url) {
    return str("\"") + str(url) + str("\"");
}
