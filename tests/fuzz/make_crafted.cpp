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

#include "tests/fuzz/crafted/CraftedFiles.h"
#include "tests/fuzz/crafted/CraftedImages.h"
#include "tests/fuzz/crafted/CraftedLuaChunks.h"
#include "tests/fuzz/crafted/CraftedLuaSources.h"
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

// Codebooks whose decoding tables overflow a thread's stack; a chained file
// whose last link is cut.
bool WriteSoundInputs(const std::filesystem::path& out) {
    const std::filesystem::path folder = out / "fuzz_sound_data";
    bool ok = Write(folder, "codebook_2p21.ogg", crafted::SilentVorbis(1u << 21));
    ok &= Write(folder, "codebook_2p18.ogg", crafted::SilentVorbis(1u << 18));
    // The reader's own leak on a damaged chain (lsan.supp).
    ok &= Write(folder, "chained_cut_link.ogg", crafted::ChainedWithCutLastLink());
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

// Chains of nested function prototypes 16,000 and 20,000 deep (the reader
// once recursed once per level): one cut off before any code, one complete
// (each function returning).
bool WriteLuaChunkInputs(const std::filesystem::path& out) {
    const std::filesystem::path folder = out / "fuzz_lua_chunk";
    bool ok = Write(folder, "nested_16000_cut.luac", crafted::NestedFunctionChunk(16000, 0));
    ok &= Write(folder, "nested_20000.luac", crafted::NestedFunctionChunk(20000, crafted::kLuaReturnNothing));
    return ok;
}

// Valid sources of the target's largest size that the compiler once took a
// minute or more over: a string, long string, long comment and name of
// nearly 1 MiB (the token buffer grew 32 bytes at a time), and 1 MiB chains
// of and and of or (each jump list was walked again at every step).
bool WriteLuaSourceInputs(const std::filesystem::path& out) {
    const std::filesystem::path folder = out / "fuzz_lua_source";
    const size_t size = 1u << 20;
    bool ok = Write(folder, "string_1mib.lua", crafted::LongTokenSource(crafted::LuaToken::kString, size));
    ok &= Write(folder, "long_string_1mib.lua", crafted::LongTokenSource(crafted::LuaToken::kLongString, size));
    ok &= Write(folder, "long_comment_1mib.lua", crafted::LongTokenSource(crafted::LuaToken::kLongComment, size));
    ok &= Write(folder, "name_1mib.lua", crafted::LongTokenSource(crafted::LuaToken::kName, size));
    ok &= Write(folder, "and_chain_1mib.lua", crafted::LogicChainSource("and", size));
    ok &= Write(folder, "or_chain_1mib.lua", crafted::LogicChainSource("or", size));
    return ok;
}

// Inputs whose harness work (not the reader's) once ran for minutes or
// gigabytes: a 1 MiB package of whole-package entries (read whole, each
// twice: 140 GB); 2 KB of ZXML, a tree 250 deep whose 450,000 leaves take
// 0.9 GB of indentation when written back; 64 KB of ZXML holding the most
// text a block may (64 MiB of "=" tokens, of words), which the reader took
// 20 to 70 s over.
bool WriteFileInputs(const std::filesystem::path& out) {
    bool ok = Write(out / "fuzz_package", "whole_entries.qvp", crafted::PackageOfWholeEntries(1u << 20));
    ok &= Write(out / "fuzz_xml", "deep_leaves.zxml", crafted::DeepZxml(250, 450000));
    ok &= Write(out / "fuzz_xml", "equals_64mib.zxml", crafted::RepeatedZxml("=", 64u << 20));
    ok &= Write(out / "fuzz_xml", "words_64mib.zxml", crafted::RepeatedZxml("a ", 64u << 20));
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
    ok &= WriteLuaChunkInputs(out);
    ok &= WriteLuaSourceInputs(out);
    ok &= WriteFileInputs(out);
    ok &= WriteTextInputs(out);
    if (!ok) std::fprintf(stderr, "make_crafted: could not write every file below %s\n", argv[1]);
    return ok ? 0 : 1;
}
