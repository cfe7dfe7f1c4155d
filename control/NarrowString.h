// The launcher's single-byte copy of a page property.
#ifndef VELM_CONTROL_NARROWSTRING_H
#define VELM_CONTROL_NARROWSTRING_H

#include <cstddef>
#include <string>

// Units from which a page text counts as absent (1,048,576).
const size_t kNarrowStringMaxUnits = 0x100000;

// Made from a NUL-terminated UTF-16 text by keeping the low byte of each
// 16-bit unit, up to the first NUL. A null text, or one of
// kNarrowStringMaxUnits units or more, gives the empty text.
class NarrowString {
public:
    NarrowString() {}
    explicit NarrowString(const char16_t* text);

    const std::string& Get() const { return mText; }
    const char* c_str() const { return mText.c_str(); }
    bool IsEmpty() const { return mText.empty(); }

private:
    std::string mText;
};

#endif  // VELM_CONTROL_NARROWSTRING_H
