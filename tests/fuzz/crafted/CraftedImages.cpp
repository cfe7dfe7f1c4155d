#include "tests/fuzz/crafted/CraftedImages.h"

#include <zlib.h>

#include <vector>

namespace crafted {

namespace {

void PutBe16(std::string& out, uint32_t v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

void PutBe32(std::string& out, uint32_t v) {
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}

std::string Segment(uint8_t marker, const std::string& body) {
    std::string out;
    out.push_back(char(0xFF));
    out.push_back(char(marker));
    PutBe16(out, uint32_t(body.size() + 2));
    return out + body;
}

std::string Deflated(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 9);
    return std::string(reinterpret_cast<const char*>(packed.data()), size);
}

}  // namespace

std::string ProgressiveJpegOfEmptyScans(uint32_t side, uint32_t scans) {
    std::string out("\xFF\xD8", 2);
    // One quantisation table of ones.
    out += Segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    // Progressive frame: 8-bit, side x side, one component, no subsampling.
    std::string frame(1, '\x08');
    PutBe16(frame, side);
    PutBe16(frame, side);
    frame += std::string("\x01\x01\x11\x00", 4);
    out += Segment(0xC2, frame);
    // A DC and an AC table, each of the one code '0' for symbol 0.
    std::string tables;
    for (const char tableClass : {'\x00', '\x10'}) {
        tables.push_back(tableClass);
        tables.push_back('\x01');
        tables += std::string(15, '\0');
        tables.push_back('\0');
    }
    out += Segment(0xC4, tables);
    // Component 1 with tables 0, spectral range, no successive approximation.
    const std::string dcScan("\x01\x01\x00\x00\x00\x00", 6);
    const std::string acScan("\x01\x01\x00\x01\x3F\x00", 6);
    out += Segment(0xDA, dcScan);
    const std::string ac = Segment(0xDA, acScan);
    out.reserve(out.size() + ac.size() * scans + 2);
    for (uint32_t i = 1; i < scans; ++i) out += ac;
    return out + std::string("\xFF\xD9", 2);
}

std::string PngChunk(const char type[4], const std::string& data) {
    std::string out;
    PutBe32(out, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()),
                            uInt(typed.size()));
    out += typed;
    PutBe32(out, uint32_t(crc));
    return out;
}

std::string PngWithTextBombs(TextChunk kind, uint32_t chunks, uint32_t inflatedBytes) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    PutBe32(header, 1);
    PutBe32(header, 1);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, not interlaced
    out += PngChunk("IHDR", header);
    const std::string packed = Deflated(std::string(inflatedBytes, '\0'));
    std::string text;
    if (kind == kCompressedText) {
        text = std::string("Comment\0\0", 9) + packed;
    } else {
        // Keyword, compressed, method 0, empty language and translation.
        text = std::string("Comment\0\x01\x00\0\0", 12) + packed;
    }
    const std::string chunk = PngChunk(kind == kCompressedText ? "zTXt" : "iTXt", text);
    for (uint32_t i = 0; i < chunks; ++i) out += chunk;
    // One row: filter 0, then red, green, blue, alpha.
    out += PngChunk("IDAT", Deflated(std::string("\x00\x40\x20\x10\x80", 5)));
    return out + PngChunk("IEND", std::string());
}

}  // namespace crafted
