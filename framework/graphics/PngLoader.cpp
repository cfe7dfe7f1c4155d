// LoadPngImage over libpng 1.6. The decoder's state lives in one process-wide
// record (one PNG at a time, main thread only) so that it stays valid across
// the error callback's longjmp.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "framework/core/files/TFile.h"
#include "framework/graphics/ImageLoaders.h"

namespace {

const int kPngSignatureBytes = 8;
const double kScreenGamma = 2.2;
// The text chunks are never read: skipped unread, so a compressed one is
// never inflated.
const png_byte kIgnoredChunks[] = "tEXt\0zTXt\0iTXt";
const int kIgnoredChunkCount = 3;
// Of the ancillary chunks kept, at most this many are stored, and none may
// need more memory than this (a colour profile or palette suggestion of a
// real picture is a few kilobytes).
const png_uint_32 kMaxStoredChunks = 64;
const png_alloc_size_t kMaxChunkBytes = 1024 * 1024;

struct TPngDecode {
    TFile* file;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    void* pixels;
};

TPngDecode gPng;

// Frees everything the decode holds; safe at any stage.
void EndPngDecode() {
    if (gPng.png) png_destroy_read_struct(&gPng.png, gPng.info ? &gPng.info : nullptr, nullptr);
    std::free(gPng.rows);
    FreeImageBuffer(gPng.pixels);
    FileClose(gPng.file);
    std::memset(&gPng, 0, sizeof gPng);
}

// libpng must not return from its error callback: the decode is abandoned
// at the setjmp in LoadPngImage.
void PngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    TFile* file = static_cast<TFile*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF ||
        FileRead(file, data, static_cast<int32_t>(length)) != static_cast<int32_t>(length))
        png_error(png, "Read Error");
}

}  // namespace

bool LoadPngImage(const char* name, void** pixels, int* width, int* height, int* side,
                  int* hasAlpha) {
    if (!name) return false;
    std::memset(&gPng, 0, sizeof gPng);
    gPng.file = FileOpen(name, kFileReadBinary);
    if (!gPng.file) return false;

    png_byte signature[kPngSignatureBytes];
    if (FileRead(gPng.file, signature, kPngSignatureBytes) != kPngSignatureBytes ||
        png_sig_cmp(signature, 0, kPngSignatureBytes) != 0) {
        EndPngDecode();
        return false;
    }
    gPng.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, nullptr);
    if (gPng.png) gPng.info = png_create_info_struct(gPng.png);
    if (!gPng.png || !gPng.info) {
        EndPngDecode();
        return false;
    }
    if (setjmp(png_jmpbuf(gPng.png))) {
        EndPngDecode();
        return false;
    }
    // A header claiming more than the largest side is refused by libpng
    // itself before any row memory exists.
    png_set_user_limits(gPng.png, kMaxImageSide, kMaxImageSide);
    png_set_keep_unknown_chunks(gPng.png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                kIgnoredChunkCount);
    png_set_chunk_cache_max(gPng.png, kMaxStoredChunks);
    png_set_chunk_malloc_max(gPng.png, kMaxChunkBytes);
    png_set_read_fn(gPng.png, gPng.file, PngRead);
    png_set_sig_bytes(gPng.png, kPngSignatureBytes);
    png_read_info(gPng.png, gPng.info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(gPng.png, gPng.info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);

    if (depth == 16) png_set_strip_16(gPng.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || depth < 8 ||
        png_get_valid(gPng.png, gPng.info, PNG_INFO_tRNS))
        png_set_expand(gPng.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(gPng.png);
    int alpha = (colourType & PNG_COLOR_MASK_ALPHA) ? 1 : 0;
    png_set_filler(gPng.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(gPng.png);
    double fileGamma = 0;
    if (png_get_gAMA(gPng.png, gPng.info, &fileGamma))
        png_set_gamma(gPng.png, kScreenGamma, fileGamma);
    png_set_interlace_handling(gPng.png);
    png_read_update_info(gPng.png, gPng.info);

    int updatedType = 0;
    png_get_IHDR(gPng.png, gPng.info, &w, &h, &depth, &updatedType, nullptr, nullptr, nullptr);
    // A palette with a transparent entry has become RGBA by now.
    if (colourType == PNG_COLOR_TYPE_PALETTE) alpha = (updatedType & PNG_COLOR_MASK_ALPHA) ? 1 : 0;

    int s = ImageSideFor(w, h);
    if (s == 0) png_error(gPng.png, "image too large");
    // Every transformation above ends in 4 bytes a pixel; anything else would
    // overrun the rows.
    if (png_get_rowbytes(gPng.png, gPng.info) != static_cast<png_size_t>(w) * 4)
        png_error(gPng.png, "unexpected row size");
    size_t stride = static_cast<size_t>(s) * 4;

    gPng.pixels = AllocImageBuffer(s);
    gPng.rows = static_cast<png_bytep*>(std::calloc(h, sizeof(png_bytep)));
    if (!gPng.pixels || !gPng.rows) png_error(gPng.png, "Visual PNG: out of memory");
    for (png_uint_32 i = 0; i < h; ++i)
        gPng.rows[i] = static_cast<png_bytep>(gPng.pixels) + i * stride;
    png_read_image(gPng.png, gPng.rows);
    png_read_end(gPng.png, nullptr);

    *pixels = gPng.pixels;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *side = s;
    *hasAlpha = alpha;
    gPng.pixels = nullptr;  // the caller owns it now
    EndPngDecode();
    return true;
}
