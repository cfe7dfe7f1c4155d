// Reading what the web client sent: a form-encoded value back to its text.
// Shared by the web tests and the tests of the game's high-score screen on
// the loopback server.
#ifndef VELM_TESTS_WEB_FORMDECODE_H
#define VELM_TESTS_WEB_FORMDECODE_H

#include <string>

namespace webtest {

inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A form-encoded value decoded: "+" a space, "%XX" a byte; a "%" without two
// hexadecimal digits stays as it is.
inline std::string FormDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
                   HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace webtest

#endif  // VELM_TESTS_WEB_FORMDECODE_H
