// Writes the generated seeds of the file-reader fuzz targets:
//
//   make_seeds OUT
//
// makes OUT/<target>/<seed> for fuzz_xml, fuzz_stringtable, fuzz_prefs,
// fuzz_package and fuzz_hiscore_reply. The hand-written seeds in tests/fuzz/corpus are a few hundred
// bytes; these are the shapes that only size reaches: big, deep and
// repetitive documents and chunk files, each at most kMaxSeed bytes (the
// targets' -max_len), some of them packed as "ZXML" blocks that stand for
// far more text.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/TBlowfish.h"
#include "framework/core/str.h"

namespace {

const size_t kMaxSeed = 1u << 20;
// The key fuzz_prefs sets before it reads.
const char kPrefsKey[] = "Kq3vTz8Lm2Wx";

std::string Repeat(const std::string& unit, size_t bytes) {
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() + unit.size() <= bytes) out += unit;
    return out;
}

void PutU16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

std::string Zxml(const std::string& text) {
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), 9);
    std::string out = "ZXML";
    PutU32(out, uint32_t(packedSize));
    PutU32(out, uint32_t(text.size()));
    out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    return out;
}

std::string Chunk(const char* tag, const std::string& payload) {
    std::string out(tag, 4);
    PutU32(out, uint32_t(payload.size()));
    return out + payload;
}

std::string Enciphered(const std::string& plain) {
    TBlowfish cipher{str(kPrefsKey)};
    std::vector<uint8_t> c =
        cipher.EncryptBuffer(reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()));
    return std::string(c.begin(), c.end());
}

std::string IKey(const std::string& key) { return Chunk("IKEY", Enciphered(key + '\0')); }

std::string User(uint32_t index) {
    std::string payload;
    PutU16(payload, index);
    return Chunk("USER", payload);
}

std::string KeyValue(const std::string& key, const std::string& value) {
    std::string plain;
    PutU16(plain, uint32_t(key.size() + 1));
    plain += key + '\0' + value + '\0';
    return Chunk("KVPR", Enciphered(plain));
}

bool Write(const std::filesystem::path& folder, const char* name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::string data = bytes.size() > kMaxSeed ? bytes.substr(0, kMaxSeed) : bytes;
    std::FILE* file = std::fopen((folder / name).string().c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && ok;
}

std::string BigDocument(size_t bytes) {
    std::string out = "<?xml version=\"1.0\"?>\n<settings>\n";
    for (int i = 0; out.size() + 200 < bytes; ++i) {
        out += "  <item key=\"k" + std::to_string(i) + "\" value=\"a &amp; b &#65;\">text " +
               std::to_string(i) + "<sub x=1/></item>\n";
    }
    return out + "</settings>\n";
}

std::string Workbook(size_t bytes) {
    std::string out = "<Workbook><Table>\n";
    for (int i = 0; out.size() + 200 < bytes; ++i) {
        out += "<Row><Cell><Data ss:Type=\"String\">L" + std::to_string(i) +
               "</Data></Cell><Cell><Data>%1 and %L" + std::to_string(i / 2) + "% &amp;</Data></Cell></Row>\n";
    }
    return out + "</Table></Workbook>\n";
}

std::string Package(int count, size_t nameLength) {
    std::string out = "QVPK";
    PutU32(out, uint32_t(count));
    std::string directory;
    for (int i = 0; i < count; ++i) {
        std::string name = "f/" + std::to_string(i);
        name.resize(nameLength, 'n');
        directory.push_back(char(name.size()));
        directory += name;
        PutU32(directory, 0);
        PutU32(directory, uint32_t(i % 7));
    }
    return out + directory;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    bool ok = true;

    const std::filesystem::path xml = out / "fuzz_xml";
    // Sizes keep one run of each seed within a few seconds under the
    // sanitizers; the fuzzer grows and repeats from there.
    ok &= Write(xml, "big.xml", BigDocument(256u << 10));
    ok &= Write(xml, "deep.xml", Repeat("<a x=1>", 4000) + "text" + Repeat("</a>", 4000));
    ok &= Write(xml, "flat.zxml", Zxml(Repeat("<a/>", 400u << 10)));
    ok &= Write(xml, "attributes.zxml", Zxml("<a " + Repeat("b=c ", 800u << 10) + "/>"));
    ok &= Write(xml, "entities.xml", "<a>" + Repeat("&#", 300000) + ";" + Repeat("&amp;&#6", 20000) + "</a>");
    ok &= Write(xml, "text.zxml", Zxml("<a>" + Repeat("word ", 1u << 20) + "</a>"));

    const std::filesystem::path table = out / "fuzz_stringtable";
    ok &= Write(table, "big.xml", Workbook(kMaxSeed - 1024));
    ok &= Write(table, "rows.xml", Repeat("<Row>", kMaxSeed - 16));
    ok &= Write(table, "rows.zxml", Zxml(Repeat("<Row>", 16u << 20)));
    ok &= Write(table, "opencells.zxml", Zxml(Repeat("<Row><Data ", 2u << 20)));
    ok &= Write(table, "big.zxml", Zxml(Workbook(4u << 20)));

    const std::filesystem::path prefs = out / "fuzz_prefs";
    {
        std::string sections = IKey("c:\\game\\");
        for (int i = 0; sections.size() + 64 < kMaxSeed / 4; ++i) sections += IKey("s" + std::to_string(i)) + User(1024);
        ok &= Write(prefs, "sections.dat", sections);
        std::string values = IKey("c:\\game\\") + IKey("c:\\game\\");
        for (uint32_t u = 0; values.size() + 4096 < kMaxSeed; ++u) {
            values += User(u % 1025);
            for (int k = 0; k < 8; ++k) values += KeyValue("key" + std::to_string(k), std::string(400, 'v'));
        }
        ok &= Write(prefs, "values.dat", values);
        std::string legacy = "<>\n<install qvinstallkey=\"c:\\game\\\">\n";
        while (legacy.size() + 128 < kMaxSeed) legacy += "<e name=\"n\" level=\"3\" volume=\"7\"/>\n";
        ok &= Write(prefs, "legacy.xml", legacy + "</install>\n</>\n");
    }

    const std::filesystem::path package = out / "fuzz_package";
    ok &= Write(package, "many.qvp", Package(8000, 20));
    ok &= Write(package, "long.qvp", Package(2000, 255));

    // High-score replies go through the same XML reader: long score and
    // table lists, and a reply nested deep.
    const std::filesystem::path reply = out / "fuzz_hiscore_reply";
    std::string scores = "<hiscore><scores>";
    for (int i = 0; scores.size() + 200 < kMaxSeed; ++i) {
        scores += "<score rank=\"" + std::to_string(i + 1) + "\" score=\"" + std::to_string(100000 - i) +
                  "\" name=\"P" + std::to_string(i) + "\" anonymous=\"false\" data=\"&#65;\"/>";
    }
    ok &= Write(reply, "scores.xml", scores + "</scores></hiscore>");
    std::string tables = "<hiscore><tables>";
    for (int i = 0; tables.size() + 100 < (256u << 10); ++i) {
        tables += "<table table=\"t" + std::to_string(i) + "\" name=\"Table " + std::to_string(i) + "\"/>";
    }
    ok &= Write(reply, "tables.xml", tables + "</tables></hiscore>");
    ok &= Write(reply, "deep.xml", "<hiscore>" + Repeat("<message>", 64u << 10) + "m");

    if (!ok) std::fprintf(stderr, "make_seeds: could not write every seed below %s\n", argv[1]);
    return ok ? 0 : 1;
}
