// Mark-up and layout over any bytes: the text (up to its first zero byte)
// laid out with the test font and the built-in fallback in a box whose
// width and options come from the first bytes, then measured, hit-tested
// and drawn on a small screen (recorded) and into a small memory texture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTextBlock.h"
#include "tests/framework/graphics/TextTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 65536) return 0;
    // Made once and kept to the end of the process (the file-name map they
    // register in may go first at exit).
    static textfix::MemoryFiles* files = new textfix::MemoryFiles();
    static textfix::MemoryTextures* textures = new textfix::MemoryTextures();
    static textfix::TestTextHost* textHost = new textfix::TestTextHost();
    static TQvMiniVecDraw* drawer = new TQvMiniVecDraw();
    static bool ready = false;
    if (!ready) {
        files->Add("fonts/test.mvec", textfix::TestFontBytes());
        textHost->drawer = drawer;
        textHost->screen = TRect(0, 0, 320, 240);  // what the screen draw can reach
        (void)textures;
        ready = true;
    }
    textfix::TestTextHost& host = *textHost;
    const int32_t width = data[0] % 4 == 0 ? 0 : data[0];
    const int32_t option = data[1] & 15;
    host.legacyLineWrap = data[1] & 16;
    const str face(data[1] & 32 ? "fonts/test.mvec" : "");
    const int32_t fontSize = 1 + data[2] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    TTextBlock* block = TTextBlock::Create(str(text.c_str()), width, 80, option, face, fontSize,
                                           TVec4(1, 1, 1, 1));
    TRect bounds;
    block->GetTightBounds(bounds);
    (void)block->GetScrollLimit(1.0f, 2);
    const TPoint point(width / 2, 10);
    block->SetHoverLink(&point, 1);
    block->SetScroll(data[2] % 3 * 0.5f);
    if (data[1] & 64) block->SetRotation(data[0] * 1.5f, 20, 20);
    block->Draw(TRect(0, 0, width, 80), 1.0f, 1, 1.0f, nullptr);
    host.segments.clear();
    std::shared_ptr<TTexture> target = textfix::MemoryTextures::Make(48, 48, 0);
    block->Draw(TRect(0, 0, 48, 48), 0.5f, 0, 0.5f, target);
    TTextBlock::Delete(block);
    host.traces.clear();
    return 0;
}
