// Writes the generated seeds of the file-reader fuzz targets:
//
//   make_seeds OUT
//
// makes OUT/<target>/<seed> for fuzz_xml, fuzz_stringtable, fuzz_prefs,
// fuzz_package and fuzz_hiscore_reply. The hand-written seeds in tests/fuzz/corpus are a few hundred
// bytes; these are the shapes that only size reaches: big, deep and
// repetitive documents and chunk files, some of them packed as "ZXML"
// blocks that stand for far more text. At full size (each at most kMaxSeed
// bytes, the targets' -max_len) one run of one of them takes up to seconds:
// those are regression inputs in OUT/regression/<target>, run once each;
// the fuzzing runs start from the same shapes in OUT/<target> at 1/256 of
// the size (the big pictures of fuzz_image too).
//
// The targets without hand-written seeds start here too: fuzz_image from
// PNG files of every colour type and depth (with and without transparency,
// gamma and interlacing) and JPEG files grey and colour, baseline and
// progressive, all written by libpng's and libjpeg's encoders as the image
// tests write theirs, plus big and repetitive ones; fuzz_launch_text from
// the page values the control passes; fuzz_game_text from the game's
// number formats and quest files.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/TBlowfish.h"
#include "framework/core/str.h"
#include "tests/framework/graphics/ImageFixtures.h"
#include "tests/fuzz/crafted/CraftedImages.h"

namespace {

const size_t kMaxSeed = 1u << 20;
// The starting inputs of a fuzzing run are the regression inputs at this
// fraction of their size.
const size_t kSeedScale = 256;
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

std::string Text(const imagefix::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A picture of w x h of the colour type and depth, samples in a pattern
// (every byte is a valid sample: a palette has an entry for every index).
imagefix::Bytes PatternPng(int colourType, int depth, uint32_t w, uint32_t h, bool transparent,
                           bool interlaced, double gamma) {
    imagefix::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colourType = colourType;
    spec.depth = depth;
    spec.interlaced = interlaced;
    spec.gamma = gamma;
    const int channels = colourType == PNG_COLOR_TYPE_RGB         ? 3
                         : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    const size_t rowBytes = (size_t(w) * channels * depth + 7) / 8;
    for (uint32_t y = 0; y < h; ++y) {
        imagefix::Bytes row(rowBytes);
        for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(i * 37 + y * 11 + (i * y) / 5);
        spec.rows.push_back(row);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < (1 << depth); ++i) {
            spec.palette.push_back(png_color{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
            if (transparent) spec.paletteAlpha.push_back(uint8_t(i * 5));
        }
    } else if (transparent && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB)) {
        spec.greyOrRgbKey = true;
        spec.key.gray = spec.key.red = spec.key.green = spec.key.blue = 1;
    }
    return imagefix::MakePng(spec);
}

// The chunks of a PNG file again, its image data cut into chunks of
// pieceBytes.
std::string RechunkedPng(const imagefix::Bytes& png, size_t pieceBytes) {
    std::string data, out(png.begin(), png.begin() + 8), tail;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const std::string body(png.begin() + at + 8, png.begin() + at + 8 + length);
        if (type == "IDAT") {
            data += body;
        } else if (data.empty()) {
            out += crafted::PngChunk(type.c_str(), body);
        } else {
            tail += crafted::PngChunk(type.c_str(), body);
        }
        at += 12 + length;
    }
    for (size_t at = 0; at < data.size(); at += pieceBytes) out += crafted::PngChunk("IDAT", data.substr(at, pieceBytes));
    return out + tail;
}

bool WriteImageSeeds(const std::filesystem::path& folder, const std::filesystem::path& regression) {
    bool ok = true;
    struct Kind {
        const char* name;
        int colourType;
        std::vector<int> depths;
    } kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                 {"rgb", PNG_COLOR_TYPE_RGB, {8, 16}},
                 {"palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                 {"greyalpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                 {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
    for (const Kind& kind : kinds) {
        for (int depth : kind.depths) {
            const std::string base = std::string(kind.name) + std::to_string(depth);
            ok &= Write(folder, (base + ".png").c_str(),
                        Text(PatternPng(kind.colourType, depth, 33, 17, false, false, 0)));
            ok &= Write(folder, (base + "_trns_adam7_gamma.png").c_str(),
                        Text(PatternPng(kind.colourType, depth, 19, 23, true, true, 0.45455)));
        }
    }
    auto sample = [](uint32_t x, uint32_t y, int k) { return int((x * 5 + y * 3 + k * 80 + (x * y) / 7) & 0xFF); };
    for (const int components : {1, 3}) {
        const std::string base = components == 1 ? "grey" : "colour";
        ok &= Write(folder, (base + "_baseline.jpg").c_str(), Text(imagefix::MakeJpeg(45, 29, components, 75, sample)));
        ok &= Write(folder, (base + "_progressive.jpg").c_str(),
                    Text(imagefix::MakeJpeg(45, 29, components, 90, sample, true)));
    }
    // Big (regression inputs; the same kinds at 1/256 of the area start the
    // fuzzing runs), and repetitive in structure.
    ok &= Write(regression, "big_rgba.png", Text(PatternPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, 1024, 1024, false, false, 0)));
    ok &= Write(regression, "big_progressive.jpg", Text(imagefix::MakeJpeg(2048, 1024, 3, 60, sample, true)));
    ok &= Write(folder, "big_rgba.png", Text(PatternPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, 64, 64, false, false, 0)));
    ok &= Write(folder, "big_progressive.jpg", Text(imagefix::MakeJpeg(128, 64, 3, 60, sample, true)));
    ok &= Write(folder, "one_byte_idats.png", RechunkedPng(PatternPng(PNG_COLOR_TYPE_RGB, 8, 64, 64, false, false, 0), 1));
    {
        const imagefix::Bytes small = PatternPng(PNG_COLOR_TYPE_PALETTE, 4, 8, 8, true, false, 0);
        std::string texts(small.begin(), small.begin() + 33);  // signature and header
        while (texts.size() < (256u << 10)) texts += crafted::PngChunk("tEXt", std::string("Comment\0", 8) + std::to_string(texts.size()));
        ok &= Write(folder, "many_texts.png", texts + std::string(small.begin() + 33, small.end()));
    }
    return ok;
}

// The six texts of a page, as fuzz_launch_text reads them: UTF-16 units,
// little-endian, each ended by a zero unit.
std::string LaunchTexts(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        for (unsigned char c : text) {
            out.push_back(char(c));
            out.push_back('\0');
        }
        out.append(2, '\0');
    }
    return out;
}

bool WriteLaunchSeeds(const std::filesystem::path& folder) {
    bool ok = true;
    ok &= Write(folder, "page.txt", LaunchTexts({"http://example.test/get/velmora.qvp", "music=0&sound=1", "1", "yes", "-okr", ""}));
    ok &= Write(folder, "tpz.txt", LaunchTexts({"https://a.test/", "o=1", "2", "h", "extra", "1"}));
    ok &= Write(folder, "archive_name.txt", LaunchTexts({"", "data\\levels\\one.qvp", "", "", "", ""}));
    ok &= Write(folder, "reserved.txt", LaunchTexts({"x -host=y", "-wnd=1 --cheat x", "activex=1", "--axtest", "CheatCode=7", ""}));
    ok &= Write(folder, "words.txt", LaunchTexts({"http://a.test/?q=-tpz", "title=my-anonymous&x=a-okr", "1 -tpz", "a\t-url=x", "-vantro url=http://b.test/", ""}));
    ok &= Write(folder, "long.txt", LaunchTexts({Repeat("http://a.test/", 60000), Repeat("a=b&", 60000), "", "", Repeat("-x ", 60000), ""}));
    ok &= Write(folder, "dots.txt", LaunchTexts({"", Repeat("..\\", 40000) + "x", "", "", "", ""}));
    return ok;
}

bool WriteGameTextSeeds(const std::filesystem::path& folder) {
    bool ok = true;
    // First byte odd: a number format for (byte >> 1) % 5 numbers.
    ok &= Write(folder, "billions.txt", std::string("\x09") + "$%%d,%%03d,%%03d,%%03d");
    ok &= Write(folder, "millions.txt", std::string("\x07") + "$%%d,%%03d,%%03d");
    ok &= Write(folder, "thousands.txt", std::string("\x05") + "$%%d,%%03d");
    ok &= Write(folder, "percent.txt", std::string("\x05") + "%d k (100%%)");
    ok &= Write(folder, "many_percent.txt", std::string("\x09") + Repeat("%%", 200000) + "%d");
    // First byte even: a quest file of the common folder.
    const std::string quest = "<?xml version=\"1.0\"?>\n<questfile game=\"'velmora2'\" file=\"'quests/a.lua'\"/>\n";
    ok &= Write(folder, "quest.keq", std::string(1, '\0') + quest);
    ok &= Write(folder, "quest_bare_id.keq", std::string(1, '\0') + "<questfile game=\"velmora2\" file=\"'quests/d.lua'\"/>");
    ok &= Write(folder, "quest_attributes.keq",
                std::string(1, '\0') + "<questfile game=\"'velmora2'\" " + Repeat("file=\"'q.lua'\" ", 30000) + "/>");
    ok &= Write(folder, "quest_deep.keq", std::string(1, '\0') + Repeat("<questfile>", 20000));
    return ok;
}

// The shapes that only size reaches, at full size (scale 1: what once made
// a reader slow or unsafe; regression inputs, run once each) or at
// 1/scale of it (the starting inputs of a fuzzing run, each run in a few
// milliseconds under the sanitizers, so that the fuzzer's time goes to
// mutating them rather than to re-reading a megabyte).
bool WriteSizedSeeds(const std::filesystem::path& out, size_t scale) {
    bool ok = true;
    const std::filesystem::path xml = out / "fuzz_xml";
    ok &= Write(xml, "big.xml", BigDocument((256u << 10) / scale));
    ok &= Write(xml, "deep.xml", Repeat("<a x=1>", 4000 / scale) + "text" + Repeat("</a>", 4000 / scale));
    ok &= Write(xml, "flat.zxml", Zxml(Repeat("<a/>", (400u << 10) / scale)));
    ok &= Write(xml, "attributes.zxml", Zxml("<a " + Repeat("b=c ", (800u << 10) / scale) + "/>"));
    ok &= Write(xml, "entities.xml", "<a>" + Repeat("&#", 300000 / scale) + ";" + Repeat("&amp;&#6", 20000 / scale) + "</a>");
    // 800K words: a text the XML target reads whole (at most 4 MiB).
    ok &= Write(xml, "text.zxml", Zxml("<a>" + Repeat("word ", (800u << 10) / scale) + "</a>"));

    const std::filesystem::path table = out / "fuzz_stringtable";
    ok &= Write(table, "big.xml", Workbook((kMaxSeed - 1024) / scale));
    ok &= Write(table, "rows.xml", Repeat("<Row>", (kMaxSeed - 16) / scale));
    ok &= Write(table, "rows.zxml", Zxml(Repeat("<Row>", (16u << 20) / scale)));
    ok &= Write(table, "opencells.zxml", Zxml(Repeat("<Row><Data ", (2u << 20) / scale)));
    ok &= Write(table, "big.zxml", Zxml(Workbook((4u << 20) / scale)));

    const std::filesystem::path prefs = out / "fuzz_prefs";
    {
        std::string sections = IKey("c:\\game\\");
        for (int i = 0; sections.size() + 64 < kMaxSeed / 4 / scale; ++i) sections += IKey("s" + std::to_string(i)) + User(1024);
        ok &= Write(prefs, "sections.dat", sections);
        std::string values = IKey("c:\\game\\") + IKey("c:\\game\\");
        for (uint32_t u = 0; values.size() + 4096 < kMaxSeed / scale; ++u) {
            values += User(u % 1025);
            for (int k = 0; k < 8; ++k) values += KeyValue("key" + std::to_string(k), std::string(400, 'v'));
        }
        ok &= Write(prefs, "values.dat", values);
        std::string legacy = "<>\n<install qvinstallkey=\"c:\\game\\\">\n";
        while (legacy.size() + 128 < kMaxSeed / scale) legacy += "<e name=\"n\" level=\"3\" volume=\"7\"/>\n";
        ok &= Write(prefs, "legacy.xml", legacy + "</install>\n</>\n");
    }

    const std::filesystem::path package = out / "fuzz_package";
    ok &= Write(package, "many.qvp", Package(int(8000 / scale), 20));
    ok &= Write(package, "long.qvp", Package(int(2000 / scale), 255));

    // High-score replies go through the same XML reader: long score and
    // table lists, and a reply nested deep.
    const std::filesystem::path reply = out / "fuzz_hiscore_reply";
    std::string scores = "<hiscore><scores>";
    for (int i = 0; scores.size() + 200 < kMaxSeed / scale; ++i) {
        scores += "<score rank=\"" + std::to_string(i + 1) + "\" score=\"" + std::to_string(100000 - i) +
                  "\" name=\"P" + std::to_string(i) + "\" anonymous=\"false\" data=\"&#65;\"/>";
    }
    ok &= Write(reply, "scores.xml", scores + "</scores></hiscore>");
    std::string tables = "<hiscore><tables>";
    for (int i = 0; tables.size() + 100 < (256u << 10) / scale; ++i) {
        tables += "<table table=\"t" + std::to_string(i) + "\" name=\"Table " + std::to_string(i) + "\"/>";
    }
    ok &= Write(reply, "tables.xml", tables + "</tables></hiscore>");
    ok &= Write(reply, "deep.xml", "<hiscore>" + Repeat("<message>", (64u << 10) / scale) + "m");

    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    bool ok = true;

    ok &= WriteSizedSeeds(out, kSeedScale);
    ok &= WriteSizedSeeds(out / "regression", 1);

    ok &= WriteImageSeeds(out / "fuzz_image", out / "regression" / "fuzz_image");
    ok &= WriteLaunchSeeds(out / "fuzz_launch_text");
    ok &= WriteGameTextSeeds(out / "fuzz_game_text");

    if (!ok) std::fprintf(stderr, "make_seeds: could not write every seed below %s\n", argv[1]);
    return ok ? 0 : 1;
}
