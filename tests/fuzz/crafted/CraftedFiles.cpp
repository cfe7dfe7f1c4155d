#include "tests/fuzz/crafted/CraftedFiles.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace crafted {

namespace {

void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string PackageOfWholeEntries(size_t bytes) {
    std::string out = "QVPK";
    PutLe32(out, 0);  // the count, once known
    uint32_t count = 0;
    for (;;) {
        const std::string name = std::to_string(count);
        if (out.size() + 1 + name.size() + 8 > bytes) break;
        out.push_back(char(name.size()));
        out += name;
        PutLe32(out, 0);
        PutLe32(out, uint32_t(bytes));  // patched below to the real size
        ++count;
    }
    for (int i = 0; i < 4; ++i) out[4 + i] = char((count >> (8 * i)) & 0xFF);
    // Every entry's size is the package's size as written.
    const uint32_t size = uint32_t(out.size());
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        at += 1 + size_t(uint8_t(out[at])) + 4;
        for (int k = 0; k < 4; ++k) out[at + k] = char((size >> (8 * k)) & 0xFF);
        at += 4;
    }
    return out;
}

std::string DeepZxml(int depth, int leaves) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < leaves; ++i) text += "<b/>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return Zxml(text);
}

std::string RepeatedZxml(const std::string& unit, size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + unit.size() <= bytes) text += unit;
    return Zxml(text);
}

std::string Zxml(const std::string& text) {
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
    std::string out = "ZXML";
    PutLe32(out, uint32_t(packedSize));
    PutLe32(out, uint32_t(text.size()));
    out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    return out;
}

}  // namespace crafted
