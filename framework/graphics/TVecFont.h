// TVecFont: one MVC4 vector font held in memory, with the metrics the text
// layout derives from it.
//
// MVC4 (all numbers little-endian):
//   0   "MVC4"
//   4   u16 glyph count n
//   6   6 bytes not read
//   12  n table entries of 18 bytes, sorted by code point:
//       u32 code, i16 left extent, right extent, top (negative above the
//       baseline), bottom, advance, u32 offset of the glyph's path from the
//       start of the file
//   ... the glyph paths (vector byte code of TQvMiniVecDraw)
// Metrics are stored in 1/128 of a glyph unit; the getters answer in glyph
// units.
//
// Only entries that lie wholly inside the data and whose path offset lies
// inside it are used: a short or damaged file gives a font with fewer (or
// no) glyphs, never a read outside the data.
#ifndef VELM_FRAMEWORK_GRAPHICS_TVECFONT_H
#define VELM_FRAMEWORK_GRAPHICS_TVECFONT_H

#include <cstdint>
#include <vector>

// Glyph units per stored step.
const float kVecFontUnit = 0.0078125f;
// The part of a line's height that ascent plus descent fill, and the
// margins above and below them (fractions of the line height).
const float kVecFontGlyphFraction = 0.8f;
const float kVecFontTopMargin = 0.15f;
const float kVecFontBottomMargin = 0.05f;
// Sizes of the MVC4 header and of one glyph table entry.
const uint32_t kMvc4HeaderSize = 12;
const uint32_t kMvc4EntrySize = 18;

class TVecFont {
public:
    // Reads the font from the whole file; the font keeps the bytes.
    explicit TVecFont(std::vector<uint8_t> data);
    TVecFont(const TVecFont&) = delete;
    TVecFont& operator=(const TVecFont&) = delete;

    // Usable glyphs (0 when the magic is wrong).
    int32_t GetGlyphCount() const { return static_cast<int32_t>(mCodes.size()); }
    // Index of the glyph for code, or -1 (binary search over the table).
    int32_t FindGlyph(uint32_t code) const;

    // Glyph units; 0 for an index outside 0..n - 1.
    float GetAdvance(int32_t index) const;
    float GetLeftExtent(int32_t index) const;
    float GetRightExtent(int32_t index) const;
    float GetTop(int32_t index) const;
    float GetBottom(int32_t index) const;
    // The glyph's byte code (null for an index outside 0..n - 1); it runs at
    // most to GetDataEnd().
    const uint8_t* GetGlyphPath(int32_t index) const;
    const uint8_t* GetDataEnd() const { return mData.data() + mData.size(); }
    // The factor that squeezes the glyph's height into the line box; 1.0 for
    // an index outside 0..n - 1.
    float GetFitFactor(int32_t index) const;

    float GetAscent() const { return mAscent; }
    float GetDescent() const { return mDescent; }
    // Above the ascent (top) or below the descent, in glyph units.
    float GetMargin(bool top) const;
    static float GetGlyphFraction() { return kVecFontGlyphFraction; }

    // The whole file as read.
    const std::vector<uint8_t>& GetData() const { return mData; }

private:
    struct Glyph {
        int16_t left, right, top, bottom, advance;
        uint32_t pathOffset;
    };

    bool IsIndex(int32_t index) const { return index >= 0 && index < GetGlyphCount(); }
    void ReadTable();
    void DeriveMetrics();

    std::vector<uint8_t> mData;
    std::vector<uint32_t> mCodes;
    std::vector<Glyph> mGlyphs;
    std::vector<float> mFitFactors;
    float mAscent;
    float mDescent;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TVECFONT_H
