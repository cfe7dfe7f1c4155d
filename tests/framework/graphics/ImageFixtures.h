// Image fixtures made in memory by the tests with libpng's and libjpeg's own
// writers, and a registry of memory files that outlives the loads of a test.
#ifndef VELM_TESTS_FRAMEWORK_GRAPHICS_IMAGEFIXTURES_H
#define VELM_TESTS_FRAMEWORK_GRAPHICS_IMAGEFIXTURES_H

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "framework/core/files/TMemoryFile.h"

namespace imagefix {

typedef std::vector<uint8_t> Bytes;

struct PngSpec {
    uint32_t width = 1, height = 1;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    // Samples of each row, packed as libpng takes them (big-endian 16-bit).
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS for palette images
    bool greyOrRgbKey = false;          // tRNS for grey / RGB images
    png_color_16 key = {};
    double gamma = 0;                   // gAMA when not 0
    bool interlaced = false;            // Adam7
};

inline void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void NoFlush(png_structp) {}

// A PNG file of spec (empty on a writer error).
inline Bytes MakePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    if (spec.greyOrRgbKey) {
        png_color_16 key = spec.key;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (spec.gamma > 0) png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    // An interlaced picture takes its rows once per pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes& row : spec.rows) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of w x h whose pixel (x, y) is (r, g, b, a) = fill(x, y).
template <class F>
inline Bytes MakeRgbaPng(uint32_t w, uint32_t h, F fill) {
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    for (uint32_t y = 0; y < h; ++y) {
        Bytes row;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = fill(x, y);  // 0xAARRGGBB
            row.push_back(static_cast<uint8_t>(c >> 16));
            row.push_back(static_cast<uint8_t>(c >> 8));
            row.push_back(static_cast<uint8_t>(c));
            row.push_back(static_cast<uint8_t>(c >> 24));
        }
        spec.rows.push_back(row);
    }
    return MakePng(spec);
}

// A JPEG of w x h (components 1 or 3) whose samples come from
// sample(x, y, component), at the given quality; baseline, or progressive
// in the encoder's usual scans.
template <class F>
inline Bytes MakeJpeg(uint32_t w, uint32_t h, int components, int quality, F sample,
                      bool progressive = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    Bytes row(static_cast<size_t>(w) * components);
    while (c.next_scanline < c.image_height) {
        for (uint32_t x = 0; x < w; ++x)
            for (int k = 0; k < components; ++k)
                row[x * components + k] = static_cast<uint8_t>(sample(x, c.next_scanline, k));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// Memory files registered under names for the life of the object.
class MemoryFiles {
public:
    ~MemoryFiles() {
        for (const std::string& n : mNames) RegisterMemoryFile(n.c_str(), nullptr, 0);
    }
    void Add(const std::string& name, const Bytes& data) {
        static const uint8_t kNothing = 0;
        mData.push_back(data);
        mNames.push_back(name);
        const uint8_t* base = mData.back().empty() ? &kNothing : mData.back().data();
        RegisterMemoryFile(name.c_str(), base, static_cast<int32_t>(mData.back().size()));
    }

private:
    std::list<Bytes> mData;
    std::vector<std::string> mNames;
};

}  // namespace imagefix

#endif  // VELM_TESTS_FRAMEWORK_GRAPHICS_IMAGEFIXTURES_H
