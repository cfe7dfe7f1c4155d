// Fonts and mark-up made to cost their drawer the most, for the graphics
// tests and the font and text fuzz targets.
#ifndef VELM_TESTS_FUZZ_CRAFTED_CRAFTEDTEXT_H
#define VELM_TESTS_FUZZ_CRAFTED_CRAFTEDTEXT_H

#include <cstddef>
#include <string>

namespace crafted {

// An MVC4 font of glyphs glyphs ('A' onwards), each its own shape of the
// same lines lines from the bottom to the top of the i16 range, side by
// side; its header bytes make the font fuzz target draw at 33 quarter
// pixels per unit (4,224 pixels tall). With 64 glyphs of 980 lines it is
// 11 KB; drawn whole, each glyph is some 30 MB of span records.
std::string HeavyVecFont(int glyphs, int lines);

// Input of the text fuzz target (width 100, left-aligned, size 17): an
// outline of the smallest int size, then repeated until the input is bytes
// long.
std::string OutlinedMarkup(size_t bytes, const std::string& repeated);

}  // namespace crafted

#endif  // VELM_TESTS_FUZZ_CRAFTED_CRAFTEDTEXT_H
