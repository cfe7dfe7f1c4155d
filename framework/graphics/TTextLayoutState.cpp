#include "framework/graphics/TTextLayoutState.h"

#include <algorithm>
#include <cstring>

namespace {

// Values of a colour attribute with exactly this many characters (a leading
// "#" counted) carry their alpha in the low byte (font tags only).
const size_t kColourWithAlphaLength = 8;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies the tag at text into out (see ExtractTag rules in the header);
// false when text holds no complete tag.
bool ExtractTag(const char* text, char (&out)[kTextTagBufferSize + 1], uint32_t& consumed) {
    if (text[0] != '<') return false;
    bool value = false;
    bool quoted = false;
    int32_t copied = 0;
    uint32_t read = 0;
    for (;;) {
        if (copied == kTextTagBufferSize) break;  // long tag: ends here
        const char c = text[read];
        if (c == '\0') return false;
        ++read;
        if (c == '=') value = true;
        if (c == ' ') {
            value = false;
            if (!quoted) continue;
        }
        if (c == '"' || c == '\'') quoted = !quoted;
        out[copied++] = value ? c : Lower(c);
        if (c == '>') break;
    }
    out[copied] = '\0';
    consumed = read;
    return true;
}

// The quoted value of the first occurrence of name in tag, into out (at
// most size - 1 characters); false when the name is absent or the value is
// not quoted.
bool GetTagAttribute(const char* tag, const char* name, char* out, size_t size) {
    const char* at = strstr(tag, name);
    if (!at) return false;
    const char* open = strchr(at, '"');
    if (!open) open = strchr(at, '\'');
    if (!open) return false;
    const char* start = open + 1;
    const char* close = strchr(start, '"');
    if (!close) close = strchr(start, '\'');
    if (!close) return false;
    size_t n = static_cast<size_t>(close - start);
    if (n >= size) n = size - 1;
    memcpy(out, start, n);
    out[n] = '\0';
    return true;
}

// A signed decimal from the start of text (white space skipped); 0 when it
// does not start with a number. Clamped to the int32 range.
int32_t ReadDecimal(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t v = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        v = v * 10 + (*text - '0');
        if (v > INT32_MAX) v = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hexadecimal number of a colour value ("#" and "0x" allowed).
uint32_t ReadHex(const char* text) {
    if (*text == '#') ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0) text += 2;
    uint32_t v = 0;
    for (; HexDigit(*text) >= 0; ++text) v = v << 4 | static_cast<uint32_t>(HexDigit(*text));
    return v;
}

// A colour value: red in bits 16-23, green 8-15, blue 0-7; with
// withAlpha and a value of exactly 8 characters, alpha in the low byte.
TVec4 ReadColour(const char* value, bool withAlpha) {
    uint32_t n = ReadHex(value);
    uint32_t alpha = 255;
    if (withAlpha && strlen(value) == kColourWithAlphaLength) {
        alpha = n & 0xFF;
        n >>= 8;
    }
    TVec4 colour;
    ColourFromBytes(colour, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF, alpha);
    return colour;
}

}  // namespace

void ColourFromBytes(TVec4& out, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    out = TVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

uint32_t DecodeUtf8(const char* text, uint32_t& index) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text) + index;
    const uint32_t b0 = p[0];
    const int more = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    for (int k = 1; k <= more; ++k) {
        if (p[k] == 0) return b0;  // cut off by the end of the text
    }
    switch (more) {
        case 3:
            index += 3;
            return ((b0 & 7) << 18) + ((p[1] & 63u) << 12) + ((p[2] & 63u) << 6) + (p[3] & 63u);
        case 2:
            index += 2;
            return ((b0 & 15) << 12) + ((p[1] & 63u) << 6) + (p[2] & 63u);
        case 1:
            index += 1;
            return ((b0 & 31) << 6) + (p[1] & 63u);
        default:
            return b0;
    }
}

TTextLayoutState::TTextLayoutState()
    : mStyleDepth(0), mBold(false), mItalic(false), mUnderline(false), mAlignDepth(0),
      mOutlineSize(0) {
    for (int32_t& a : mAlign) a = kAlignBlock;
    Reset();
}

void TTextLayoutState::Reset() {
    mStyleDepth = 0;
    mBold = mItalic = mUnderline = false;
    mAlignDepth = 0;
    mAlign[0] = kAlignBlock;
    mLinkId = str();
    mLinkColour = TVec4();
    mOutlineSize = 0;
    mOutlineColour = TVec4();
}

void TTextLayoutState::PushAlignment(int32_t alignment) {
    ++mAlignDepth;
    if (mAlignDepth < kTextStackSize) mAlign[mAlignDepth] = alignment;
}

void TTextLayoutState::PopAlignment() {
    if (mAlignDepth > 0) --mAlignDepth;
}

void TTextLayoutState::PushFont(const char* tag) {
    ++mStyleDepth;
    if (mStyleDepth >= kTextStackSize) return;
    TFontStyle& style = mStyles[mStyleDepth];
    style = mStyles[mStyleDepth - 1];
    char value[kTextTagBufferSize + 1];
    if (GetTagAttribute(tag, "size", value, sizeof(value))) style.size = ReadDecimal(value);
    if (GetTagAttribute(tag, "color", value, sizeof(value))) style.colour = ReadColour(value, true);
    if (GetTagAttribute(tag, "face", value, sizeof(value))) style.face = str(value);
}

bool TTextLayoutState::ParseTag(const char* text, uint32_t& consumed, bool& lineBreak,
                                uint32_t& pad, bool& cursor, bool& alignChanged, int32_t& tabPos) {
    tabPos = 0;
    char tag[kTextTagBufferSize + 1];
    uint32_t length = 0;
    if (!text || !ExtractTag(text, tag, length)) return false;
    consumed = length;
    const char* name = tag + 1;
    char value[kTextTagBufferSize + 1];
    if (StartsWith(name, "br")) {
        lineBreak = true;
        if (GetTagAttribute(tag, "pad", value, sizeof(value))) {
            // A negative pad adds nothing (it never pulls lines together).
            pad = static_cast<uint32_t>(std::max(ReadDecimal(value), 0));
        }
    } else if (StartsWith(name, "/p")) {
        lineBreak = true;
    } else if (StartsWith(name, "a")) {
        if (GetTagAttribute(tag, "id", value, sizeof(value))) mLinkId = str(value);
        if (GetTagAttribute(tag, "color", value, sizeof(value))) {
            mLinkColour = ReadColour(value, false);
        } else {
            mLinkColour = GetStyle().colour;
        }
    } else if (StartsWith(name, "/a")) {
        mLinkId = str();
        mLinkColour = GetStyle().colour;
    } else if (StartsWith(name, "b")) {
        mBold = true;
    } else if (StartsWith(name, "/b")) {
        mBold = false;
    } else if (StartsWith(name, "i")) {
        mItalic = true;
    } else if (StartsWith(name, "/i")) {
        mItalic = false;
    } else if (StartsWith(name, "u")) {
        mUnderline = true;
    } else if (StartsWith(name, "/u")) {
        mUnderline = false;
    } else if (StartsWith(name, "cursor")) {
        cursor = true;
    } else if (StartsWith(name, "center")) {
        PushAlignment(kAlignCentre);
        alignChanged = true;
    } else if (StartsWith(name, "/center") || StartsWith(name, "/left") ||
               StartsWith(name, "/right")) {
        PopAlignment();
        alignChanged = true;
    } else if (StartsWith(name, "left")) {
        PushAlignment(kAlignLeft);
        alignChanged = true;
    } else if (StartsWith(name, "right")) {
        PushAlignment(kAlignRight);
        alignChanged = true;
    } else if (StartsWith(name, "font")) {
        PushFont(tag);
    } else if (StartsWith(name, "/font")) {
        if (mStyleDepth > 0) --mStyleDepth;
    } else if (StartsWith(name, "outline")) {
        if (GetTagAttribute(tag, "color", value, sizeof(value))) {
            mOutlineColour = ReadColour(value, false);
        }
        mOutlineSize = GetTagAttribute(tag, "size", value, sizeof(value))
                           ? static_cast<float>(ReadDecimal(value))
                           : kTextDefaultOutline;
    } else if (StartsWith(name, "/outline")) {
        mOutlineSize = 0;
        mOutlineColour = TVec4();
    } else if (StartsWith(name, "tab")) {
        if (GetTagAttribute(tag, "pos", value, sizeof(value))) {
            const int64_t quarters = static_cast<int64_t>(ReadDecimal(value)) * 4;
            tabPos = static_cast<int32_t>(quarters > INT32_MAX   ? INT32_MAX
                                          : quarters < INT32_MIN ? INT32_MIN
                                                                 : quarters);
        }
    }
    return true;
}
