// The launcher's single-byte copy of a page property.
#ifndef VELM_CONTROL_NARROWSTRING_H
#define VELM_CONTROL_NARROWSTRING_H

#include <cstddef>
#include <string>

// Units from which a page text counts as absent (1,048,576).
const size_t kNarrowStringMaxUnits = 0x100000;

// Made from a NUL-terminated UTF-16 text by keeping the low byte of each
// 16-bit unit, up to the first NUL. A null text, or one of
// kNarrowStringMaxUnits units or more, gives the empty text. The copy is a C
// string: a unit whose low byte is 0 (U+0100, U+3000, U+4E00, ...) ends it
// there, so no 0x00 byte ever sits inside the text a command line is made
// of.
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
