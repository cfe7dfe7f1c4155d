// Writes the crafted hostile files, each a regression input of the fuzz
// target that reads its kind:
//
//   make_crafted OUT
//
// makes OUT/<target>/<file>. Every file here once hung, crashed or
// exhausted memory in its reader; the target starts from it on every run,
// so the bound that mends it stays tested. The generators live in
// tests/fuzz/crafted, one file per kind of input, shared with the unit
// tests that show each bound; one Write<Kind>Inputs below per kind.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fuzz/crafted/CraftedImages.h"
#include "tests/fuzz/crafted/CraftedOgg.h"
#include "tests/fuzz/crafted/CraftedText.h"

namespace {

bool Write(const std::filesystem::path& folder, const char* name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::FILE* file = std::fopen((folder / name).string().c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Codebooks whose decoding tables overflow a thread's stack.
bool WriteSoundInputs(const std::filesystem::path& out) {
    const std::filesystem::path folder = out / "fuzz_sound_data";
    bool ok = Write(folder, "codebook_2p21.ogg", crafted::SilentVorbis(1u << 21));
    ok &= Write(folder, "codebook_2p18.ogg", crafted::SilentVorbis(1u << 18));
    return ok;
}

// 100k empty progressive scans of 2048 x 2048; text chunks inflating to 1 GB.
bool WriteImageInputs(const std::filesystem::path& out) {
    const std::filesystem::path folder = out / "fuzz_image";
    bool ok = Write(folder, "scans_100k.jpg", crafted::ProgressiveJpegOfEmptyScans(2048, 100000));
    ok &= Write(folder, "ztxt_133x8mb.png", crafted::PngWithTextBombs(crafted::kCompressedText, 133, 7900000));
    ok &= Write(folder, "itxt_133x8mb.png", crafted::PngWithTextBombs(crafted::kInternationalText, 133, 7900000));
    return ok;
}

// 64 glyphs of 980 lines across the whole row range, each its own cache
// entry; 64 KB of text under the smallest outline, as glyphs and as carets.
bool WriteTextInputs(const std::filesystem::path& out) {
    bool ok = Write(out / "fuzz_vecfont", "heavy_64x980.mvc4", crafted::HeavyVecFont(64, 980));
    const std::filesystem::path folder = out / "fuzz_textlayout";
    ok &= Write(folder, "outline_min_64k.txt", crafted::OutlinedMarkup(65536, "W"));
    ok &= Write(folder, "outline_min_carets_64k.txt", crafted::OutlinedMarkup(65536, "<cursor>"));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_crafted OUT\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    bool ok = WriteSoundInputs(out);
    ok &= WriteImageInputs(out);
    ok &= WriteTextInputs(out);
    if (!ok) std::fprintf(stderr, "make_crafted: could not write every file below %s\n", argv[1]);
    return ok ? 0 : 1;
}
