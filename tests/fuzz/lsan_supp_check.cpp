// Opens an Ogg Vorbis stream the way the sound code does and then clears it
// or loses it, so that ctest can show what LeakSanitizer reports under the
// fuzz targets' suppressions (lsan.supp):
//   lsan_supp_check clear     a valid file, opened and cleared: no report
//   lsan_supp_check keep      a valid file, opened and never cleared: a report
//   lsan_supp_check damaged   a chained file whose last link's headers are
//                             cut: the open fails and the library itself
//                             drops what it read the links with (the
//                             suppressed leak): no report
// Exit status 2 when the valid file does not open or the damaged one does.
#include <cstdio>
#include <cstring>
#include <string>

#include <vorbis/vorbisfile.h>

#include "tests/fuzz/crafted/CraftedOgg.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "clear" && mode != "keep" && mode != "damaged") {
        std::fprintf(stderr, "usage: %s clear|keep|damaged\n", argv[0]);
        return 2;
    }
    std::string bytes = crafted::SilentVorbis(4);
    if (mode == "damaged") bytes = crafted::ChainedWithCutLastLink();
    // A seekable stdio stream over the bytes, read with the default
    // callbacks (ov_clear closes it).
    FILE* file = fmemopen(&bytes[0], bytes.size(), "rb");
    if (file == nullptr) return 2;
    OggVorbis_File* stream = new OggVorbis_File;
    const int result = ov_open_callbacks(file, stream, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (mode == "damaged") {
        std::fclose(file);
        delete stream;
        if (result == 0) std::fprintf(stderr, "the damaged file opened\n");
        return result == 0 ? 2 : 0;
    }
    if (result != 0) {
        std::fprintf(stderr, "the valid file does not open (%d)\n", result);
        return 2;
    }
    std::printf("opened: %ld Hz\n", ov_info(stream, -1)->rate);
    if (mode == "keep") {
        // Lost without ov_clear: the file and the struct are released, so
        // only the reader's own buffers and headers are left to leak.
        std::fclose(file);
        delete stream;
        return 0;
    }
    ov_clear(stream);
    delete stream;
    return 0;
}
