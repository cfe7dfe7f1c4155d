// The MVC4 reader on any bytes, then every glyph (up to 64) drawn by the
// vector drawer, on a small screen (line lists recorded and dropped) and in
// software into a small memory texture, with parameters taken from the
// first bytes. One drawer serves every input, as in the program, so its
// shape cache holds what the inputs left within its budget.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TVecFont.h"
#include "tests/framework/graphics/TextTestSupport.h"

namespace {
// Scales (quarter pixels per unit) a glyph may be drawn with; large ones
// stay within what text of a few hundred pixels needs.
const float kScales[8] = {0.5f, 1.0f, 2.0f, 4.5f, 8.0f, 16.0f, 33.0f, -3.0f};
const int kMaxGlyphs = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // Kept to the end of the process.
    static textfix::MemoryTextures* textures = new textfix::MemoryTextures();
    static textfix::TestTextHost* host = new textfix::TestTextHost();
    static TQvMiniVecDraw* shared = new TQvMiniVecDraw();
    (void)textures;
    host->screen = TRect(0, 0, 64, 48);
    const uint8_t p = size > 12 ? data[6] : 0;  // a byte of the unread header
    const uint8_t q = size > 12 ? data[7] : 0;
    TVecFont font(std::vector<uint8_t>(data, data + size));
    TQvMiniVecDraw& drawer = *shared;
    drawer.SetScale(kScales[p & 7], kScales[(p >> 3) & 7]);
    drawer.SetItalic(p & 0x40);
    drawer.SetStrokeWidths((q & 3) * 0.75f, ((q >> 2) & 3) * 0.5f);
    if (q & 0x10) drawer.SetRotation(0.6f, 0.8f);
    std::shared_ptr<TTexture> target = textfix::MemoryTextures::Make(32, 32, 0xFF000000u);
    for (int pass = 0; pass < 2; ++pass) {
        drawer.Begin(3.25f, 20.5f, pass ? target : nullptr);
        drawer.SetStyleColor(kVecSlotText, TVec4(1, 1, 1, 1), 1.0f);
        for (int32_t i = 0; i < font.GetGlyphCount() && i < kMaxGlyphs; ++i) {
            // Twice: the second time from the cache.
            drawer.DrawShape(font.GetGlyphPath(i), font.GetDataEnd(), i, -i);
            drawer.DrawShape(font.GetGlyphPath(i), font.GetDataEnd(), i + 4, -i);
            (void)font.GetFitFactor(i);
        }
        drawer.End();
        host->segments.clear();
    }
    return 0;
}
