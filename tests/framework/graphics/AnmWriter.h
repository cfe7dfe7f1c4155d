// Writes ".anm" animation files for the tests, in version 1 (four unused
// floats in the image block, no frame alpha) or a later version (frame
// alpha), with or without a script block. Byte-level helpers let a test
// damage a file on purpose.
#ifndef VELM_TESTS_FRAMEWORK_GRAPHICS_ANMWRITER_H
#define VELM_TESTS_FRAMEWORK_GRAPHICS_ANMWRITER_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace anmtest {

typedef std::vector<uint8_t> Bytes;

struct Anchor {
    std::string name;
    int32_t x, y;
};

struct Frame {
    int32_t regX = 0, regY = 0, x = 0, y = 0, w = 0, h = 0;
    float alpha = 1.0f;
    float transform[6] = {-10000000.0f, 0, 0, 0, 0, 0};
    std::string name;
    std::vector<Anchor> anchors;
};

struct Anim {
    int32_t version = 2;
    std::string sequence = "seq", source = "src/*.png";
    int32_t regX = 0, regY = 0, width = 0, height = 0;
    std::string image = "sheet.png", mask;
    std::vector<Frame> frames;
    bool hasScript = false;
    std::string script;
};

inline void PutInt(Bytes& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

inline void PutFloat(Bytes& out, float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutInt(out, bits);
}

inline void PutTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

inline void PutString(Bytes& out, const std::string& s) {
    PutInt(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

inline Bytes Write(const Anim& a) {
    Bytes out;
    PutTag(out, "ANIM");
    PutInt(out, 0x1234);
    PutInt(out, a.version);
    PutString(out, a.sequence);
    PutString(out, a.source);
    PutTag(out, "IMGN");
    PutInt(out, a.regX);
    PutInt(out, a.regY);
    PutInt(out, a.width);
    PutInt(out, a.height);
    if (a.version == 1)
        for (int i = 0; i < 4; ++i) PutFloat(out, 99.0f);
    PutString(out, a.image);
    PutString(out, a.mask);
    PutTag(out, "FRMS");
    PutInt(out, static_cast<int32_t>(a.frames.size()));
    for (const Frame& f : a.frames) {
        PutInt(out, f.regX);
        PutInt(out, f.regY);
        PutInt(out, f.x);
        PutInt(out, f.y);
        PutInt(out, f.w);
        PutInt(out, f.h);
        if (a.version > 1) PutFloat(out, f.alpha);
        for (float t : f.transform) PutFloat(out, t);
        PutString(out, f.name);
        PutInt(out, static_cast<int32_t>(f.anchors.size()));
        for (const Anchor& an : f.anchors) {
            PutInt(out, an.x);
            PutInt(out, an.y);
            PutString(out, an.name);
        }
    }
    if (a.hasScript) {
        PutTag(out, "SCRP");
        PutString(out, a.script);
    }
    return out;
}

// Overwrites the int32 at offset.
inline void PatchInt(Bytes& bytes, size_t offset, int32_t v) {
    Bytes four;
    PutInt(four, v);
    std::memcpy(&bytes[offset], four.data(), 4);
}

// Offset of the first occurrence of tag.
inline size_t Find(const Bytes& bytes, const char* tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], tag, 4) == 0) return i;
    return bytes.size();
}

}  // namespace anmtest

#endif  // VELM_TESTS_FRAMEWORK_GRAPHICS_ANMWRITER_H
