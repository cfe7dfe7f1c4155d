// The PNG and JPEG loaders on any bytes, served as a memory file.
#include <cstddef>
#include <cstdint>

#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/ImageLoaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const uint8_t kNothing = 0;
    RegisterMemoryFile("fuzz.img", size ? data : &kNothing, static_cast<int32_t>(size));
    void* pixels = nullptr;
    int width = 0, height = 0, side = 0, alpha = 0;
    if (LoadPngImage("fuzz.img", &pixels, &width, &height, &side, &alpha)) {
        // Touch the last byte of the buffer the loader claims to have made.
        volatile uint8_t last = static_cast<uint8_t*>(pixels)[static_cast<size_t>(side) * side * 4 - 1];
        (void)last;
        FreeImageBuffer(pixels);
    }
    if (LoadJpegImage("fuzz.img", &pixels, &width, &height, &side)) {
        volatile uint8_t last = static_cast<uint8_t*>(pixels)[static_cast<size_t>(side) * side * 4 - 1];
        (void)last;
        FreeImageBuffer(pixels);
    }
    RegisterMemoryFile("fuzz.img", nullptr, 0);
    return 0;
}
