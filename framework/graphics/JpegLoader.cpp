// LoadJpegImage over the IJG JPEG library (6b interface), reading through the
// framework's file handles.
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h expects size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "framework/core/files/TFile.h"
#include "framework/graphics/ImageLoaders.h"

namespace {

const size_t kJpegInputBufferSize = 4096;
const long kJpegMemoryLimit = 0x1000000;  // 16 MiB for the decoder's work memory
// A progressive picture takes every scan through every block of the picture,
// so the scans bound the work. Encoders write about ten (one per spectral
// band and refinement of each colour); a file beyond this is refused.
const int kMaxJpegScans = 500;

// The source manager: the library's record first, so the library's pointer
// to it is also a pointer to this.
struct TJpegSource {
    jpeg_source_mgr pub;
    TFile* file;
    JOCTET* buffer;
    boolean startOfFile;
};

// The error manager with the place to jump back to: the library's default
// error exit would end the process.
struct TJpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->jump, 1);
}

// Warnings and errors are reported by the result alone.
void JpegSilentMessage(j_common_ptr) {}

// Called as the decoder goes through the file: stops a picture whose scans
// pass kMaxJpegScans.
void JpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

void SourceInit(j_decompress_ptr cinfo) {
    reinterpret_cast<TJpegSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean SourceFill(j_decompress_ptr cinfo) {
    TJpegSource* src = reinterpret_cast<TJpegSource*>(cinfo->src);
    int32_t got = FileRead(src->file, src->buffer, static_cast<int32_t>(kJpegInputBufferSize));
    if (got <= 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Data ended early: warn and hand the decoder an end-of-image marker
        // so that what was decoded so far is kept.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(got);
    src->startOfFile = FALSE;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        SourceFill(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void SourceTerm(j_decompress_ptr) {}

// Installs the source manager; its record and buffer come from the
// decompressor's permanent pool and go with it.
void SetJpegSource(j_decompress_ptr cinfo, TFile* file) {
    if (!cinfo->src) {
        TJpegSource* src = static_cast<TJpegSource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(TJpegSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegInputBufferSize));
        cinfo->src = &src->pub;
    }
    TJpegSource* src = reinterpret_cast<TJpegSource*>(cinfo->src);
    src->pub.init_source = SourceInit;
    src->pub.fill_input_buffer = SourceFill;
    src->pub.skip_input_data = SourceSkip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = SourceTerm;
    src->file = file;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

// Everything one decode holds, process-wide so that it survives the error
// exit's longjmp (one image at a time, main thread only).
struct TJpegDecode {
    jpeg_decompress_struct cinfo;
    TJpegError error;
    jpeg_progress_mgr progress;
    TFile* file;
    void* pixels;
    bool created;
};

TJpegDecode gJpeg;

void EndJpegDecode() {
    if (gJpeg.created) jpeg_destroy_decompress(&gJpeg.cinfo);
    FreeImageBuffer(gJpeg.pixels);
    FileClose(gJpeg.file);
    gJpeg.pixels = nullptr;
    gJpeg.file = nullptr;
    gJpeg.created = false;
}

}  // namespace

bool LoadJpegImage(const char* name, void** pixels, int* width, int* height, int* side) {
    if (!name) return false;
    std::memset(&gJpeg, 0, sizeof gJpeg);
    gJpeg.file = FileOpen(name, kFileReadBinary);
    if (!gJpeg.file) return false;

    jpeg_decompress_struct* cinfo = &gJpeg.cinfo;
    cinfo->err = jpeg_std_error(&gJpeg.error.pub);
    gJpeg.error.pub.error_exit = JpegErrorExit;
    gJpeg.error.pub.output_message = JpegSilentMessage;
    if (setjmp(gJpeg.error.jump)) {
        EndJpegDecode();
        return false;
    }
    jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    gJpeg.created = true;
    cinfo->mem->max_memory_to_use = kJpegMemoryLimit;
    gJpeg.progress.progress_monitor = JpegProgress;
    cinfo->progress = &gJpeg.progress;
    SetJpegSource(cinfo, gJpeg.file);
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;

    int s = ImageSideFor(cinfo->image_width, cinfo->image_height);
    if (s == 0) ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    gJpeg.pixels = AllocImageBuffer(s);
    if (!gJpeg.pixels) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    size_t stride = static_cast<size_t>(s) * 4;

    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3 || cinfo->output_width != cinfo->image_width ||
        cinfo->output_height != cinfo->image_height)
        ERREXIT(cinfo, JERR_BAD_LIB_VERSION);
    while (cinfo->output_scanline < cinfo->output_height) {
        JOCTET* row = static_cast<JOCTET*>(gJpeg.pixels) + cinfo->output_scanline * stride;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(cinfo, rows, 1);
        // The line arrives as red, green, blue at the row's start; spread it
        // to blue, green, red, 255 from the last pixel down, so no byte is
        // overwritten before it is read.
        for (JDIMENSION x = cinfo->output_width; x-- > 0;) {
            JOCTET r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
            row[x * 4] = b;
            row[x * 4 + 1] = g;
            row[x * 4 + 2] = r;
            row[x * 4 + 3] = 0xFF;
        }
    }
    jpeg_finish_decompress(cinfo);

    *pixels = gJpeg.pixels;
    *width = static_cast<int>(cinfo->image_width);
    *height = static_cast<int>(cinfo->image_height);
    *side = s;
    gJpeg.pixels = nullptr;
    EndJpegDecode();
    return true;
}
