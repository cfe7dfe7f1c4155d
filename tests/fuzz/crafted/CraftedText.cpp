#include "tests/fuzz/crafted/CraftedText.h"

#include <cstdint>

namespace crafted {

namespace {

void PutU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

std::string HeavyVecFont(int glyphs, int lines) {
    // Header: magic, glyph count, the byte the fuzz target reads its scales
    // from (6 and 6: 33 quarter pixels per unit), five more header bytes.
    std::string font = "MVC4";
    PutU16(font, static_cast<uint32_t>(glyphs));
    font += '\x36';
    font += std::string(5, '\0');
    // Entries of 18 bytes: code, advance, extents, margin, path offset. The
    // path of glyph c starts c bytes into the run of "new layer" bytes before
    // the shared lines: every glyph has its own code, the same drawing.
    const uint32_t path = 12 + 18 * static_cast<uint32_t>(glyphs);
    for (int c = 0; c < glyphs; ++c) {
        PutU32(font, 0x41 + static_cast<uint32_t>(c));
        PutU16(font, 0);
        PutU16(font, 100);
        PutU16(font, static_cast<uint32_t>(-100) & 0xFFFF);
        PutU16(font, 20);
        PutU16(font, 100);
        PutU32(font, path + static_cast<uint32_t>(c));
    }
    font += std::string(static_cast<size_t>(glyphs), '\x01');
    font += "\x02\x01";
    for (int k = 0; k < lines; ++k) {
        font += '\x04';
        PutU16(font, static_cast<uint32_t>(-24000 + 49 * k) & 0xFFFF);
        PutU16(font, 0x8000);  // -32768
        font += '\x05';
        PutU16(font, static_cast<uint32_t>(-23993 + 49 * k) & 0xFFFF);
        PutU16(font, 0x7FFF);
    }
    font += '\x08';
    return font;
}

std::string OutlinedMarkup(size_t bytes, const std::string& repeated) {
    std::string text = "\x64";
    text += '\0';
    text += "\x10<outline size=\"-2147483648\">";
    while (text.size() < bytes) text += repeated;
    text.resize(bytes);
    return text;
}

}  // namespace crafted
